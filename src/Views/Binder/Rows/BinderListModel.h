#pragma once

#include "BinderListRow.h"
#include "BinderTitleCache.h"

#include "Views/Outline/StreamedListModel.h"

#include <QList>
#include <QPointer>

class AppState;

// The binder as one flat list: the project root and the outline in the
// chosen sort order (or the tag-filtered notes), the Tags section and the
// Trash group. Rebuilt from AppState and the binder preferences whenever
// either changes; changes arriving together are gathered into one rebuild,
// and a long list's rows come in a slice per turn of the event loop.
class BinderListModel final : public StreamedListModel<BinderListRow> {
    Q_OBJECT
public:
    explicit BinderListModel(AppState *appState, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const BinderListRow &row(int index) const { return m_rows.at(index); }
    const QList<BinderListRow> &rows() const { return m_rows; }
    // The row showing what `row` showed; an invalid index when there is none.
    QModelIndex indexOfSameRow(const BinderListRow &row) const;
    AppState *appState() const;

    bool trashExpanded() const { return m_trashExpanded; }
    void setTrashExpanded(bool expanded);

signals:
    // The last part of a rebuild that came a part at a time is in.
    void rowsArrived();

private:
    class RowWalk;

    void scheduleWholeRebuild();
    // Brings the rows' selected flags up to date, the rows otherwise as they are.
    void markSelection();
    void rebuild(bool whole) override;
    QList<BinderListRow> buildRows();
    RowStream rowStream();
    QList<BinderListRow> &streamedRows() override { return m_rows; }
    bool sameRow(const BinderListRow &held, const BinderListRow &fresh) const override { return held.sameRowAs(fresh); }
    void streamFinished() override { emit rowsArrived(); }

    QPointer<AppState> m_appState;
    QList<BinderListRow> m_rows;
    bool m_trashExpanded = false;
    // The rebuild due is for a selection change alone.
    bool m_onlySelectionMoved = false;
    BinderTitleCache m_titleCache;
};
