#pragma once

#include "BinderListRow.h"
#include "BinderTitleCache.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

class AppState;

// The binder as one flat list: the project root and the outline in the
// chosen sort order (or the tag-filtered notes), the Tags section and the
// Trash group. Rebuilt from AppState and the binder preferences whenever
// either changes; changes arriving together are gathered into one rebuild.
class BinderListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit BinderListModel(AppState *appState, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const BinderListRow &row(int index) const { return m_rows.at(index); }
    const QList<BinderListRow> &rows() const { return m_rows; }
    AppState *appState() const;

    bool trashExpanded() const { return m_trashExpanded; }
    void setTrashExpanded(bool expanded);

    // Runs a pending rebuild now.
    void ensureCurrent();

public slots:
    void scheduleRebuild();

private:
    void rebuild();
    QList<BinderListRow> buildRows();

    QPointer<AppState> m_appState;
    QList<BinderListRow> m_rows;
    bool m_trashExpanded = false;
    bool m_rebuildPending = false;
    BinderTitleCache m_titleCache;
};
