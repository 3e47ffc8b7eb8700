#pragma once

#include "OutlineRow.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include <functional>

class AppState;

// The rows of an outline page as one flat list, built by the page's builder
// from AppState and built again whenever the folders, the notes or the
// stored binder order change; changes arriving together make one rebuild.
class OutlineListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using RowBuilder = std::function<QList<OutlineRow>()>;

    OutlineListModel(AppState *appState, RowBuilder builder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const OutlineRow &row(int index) const { return m_rows.at(index); }
    const QList<OutlineRow> &rows() const { return m_rows; }
    // How many folder or note rows a section holds.
    int itemCount(int section) const;

    // Runs a pending rebuild now.
    void ensureCurrent();

public slots:
    void scheduleRebuild();

signals:
    // After every rebuild, whether or not the rows changed.
    void rebuilt();

private:
    void rebuild();

    QPointer<AppState> m_appState;
    RowBuilder m_builder;
    QList<OutlineRow> m_rows;
    bool m_rebuildPending = false;
};
