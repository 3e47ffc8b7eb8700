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
    // Fills in what the builder left out of its rows because it may wait on
    // a read still running elsewhere. The first build is completed when its
    // rows are first asked for, so a page built while the read runs waits
    // for it only once it is laid out; later builds are completed at once.
    using RowCompleter = std::function<void(QList<OutlineRow> &)>;

    OutlineListModel(AppState *appState, RowBuilder builder, RowCompleter completer = {}, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const OutlineRow &row(int index) const { return rows().at(index); }
    const QList<OutlineRow> &rows() const;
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
    RowCompleter m_completer;
    // Completed in place on first use.
    mutable QList<OutlineRow> m_rows;
    mutable bool m_incomplete = false;
    bool m_rebuildPending = false;
};
