#pragma once

#include "BinderListRow.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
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
    struct TitleInfo {
        std::optional<QString> plain;
        QColor color;
    };

    void rebuild();
    QList<BinderListRow> buildRows();
    const TitleInfo &titleInfo(const std::optional<QByteArray> &titleRTF);

    QPointer<AppState> m_appState;
    QList<BinderListRow> m_rows;
    bool m_trashExpanded = false;
    bool m_rebuildPending = false;
    // Rich titles parse once per distinct RTF; the cache is cleared when large.
    QHash<QByteArray, TitleInfo> m_titleCache;
};
