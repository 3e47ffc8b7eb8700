#pragma once

#include "OutlineRow.h"
#include "StreamedListModel.h"

#include "Utilities/Process/SliceTurn.h"

#include <QList>
#include <QPointer>

#include <functional>

class AppState;

// The rows of an outline page as one flat list, built by the page's builder
// from AppState and built again whenever the folders, the notes or the
// stored binder order change; changes arriving together make one rebuild.
class OutlineListModel final : public StreamedListModel<OutlineRow> {
    Q_OBJECT
public:
    using RowBuilder = std::function<QList<OutlineRow>()>;
    // Fills in what the builder left pending in a row (the row and its place
    // in the list): with `withTitle` its title, with `withDetail` its detail,
    // a note's preview from the store's body starts. While AppState still
    // reads those beside the main thread, the rows are laid out without
    // either; a row's title is worked out when the row is asked for, its
    // detail when it comes into view (each read on its own), and every row's
    // detail once the read is in: a long list's in slices, between which the
    // event loop turns. A title takes no part in a row's height.
    // A completer that cannot give a detail yet sets it pending again.
    using RowCompleter = std::function<void(OutlineRow &row, qsizetype index, bool withTitle, bool withDetail)>;

    using RowStreamMaker = std::function<RowStream()>;

    OutlineListModel(AppState *appState, RowBuilder builder, RowCompleter completer = {}, QObject *parent = nullptr);

    // Rebuilds of a list longer than a slice then take its rows a slice per
    // turn of the event loop, inserting the new ones where they belong;
    // `rowsAtMost`, when given, bounds how long the list can grow.
    void setRowStreams(RowStreamMaker maker, std::function<qsizetype()> rowsAtMost = {});

    int rowCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The row with its title; its detail may still be pending.
    const OutlineRow &row(int index) const;
    // The row as far as its height goes, for laying the list out.
    const OutlineRow &rowForLayout(int index) const;
    // Every row as far as its height goes.
    const QList<OutlineRow> &rowsForLayout() const;
    // Every row with its title.
    const QList<OutlineRow> &rows() const;
    // The same folder or note (or heading) at the same place in the tree as
    // `row`; an invalid index when there is none. No title is worked out.
    QModelIndex indexOfSameRow(const OutlineRow &row) const;
    // How many folder or note rows a section holds.
    int itemCount(int section) const;
    // Whether a row's detail is still to come.
    bool hasPendingRows() const { return m_pendingRows > 0; }
    // Completes the pending rows from `first` to `last`, about to be shown;
    // true when one of them lost its detail line, and so its height.
    bool completeRows(int first, int last);

signals:
    // After every rebuild, whether or not the rows changed.
    void rebuilt();
    // A part of a long rebuild's rows was inserted in a turn of its own.
    void partTaken();

private:
    void rebuild(bool whole) override;
    QList<OutlineRow> &streamedRows() override { return m_rows; }
    qsizetype rowsAtMost() const override;
    bool sameRow(const OutlineRow &held, const OutlineRow &fresh) const override;
    void replacingRow(const OutlineRow &held, const OutlineRow &fresh) override;
    void rowsTaken(qsizetype first, qsizetype count) override;
    void droppingRows(qsizetype first, qsizetype count) override;
    void tookPart() override { emit partTaken(); }
    void streamFinished() override;
    bool detailsArriving() const;
    // Completes every pending detail once nothing waits on the read any
    // more; the list is told of the rows that changed.
    void completeArrivedRows();
    // Completes every row's detail on first use once nothing waits on the
    // read; a long list's first rows, and the rest in slices.
    void completeOnFirstUse() const;
    // Completes the details of a long list's rows after its first ones, a
    // slice per turn of the event loop, and lays the list out again at the
    // end if a row lost its detail line.
    void completeRestInSlices() const;
    void completeSlice();
    bool completeRow(qsizetype index, bool withTitle, bool withDetail) const;
    bool completeDetails(int first, int last) const;
    // The rows still waiting for their detail line, of `count` from `first` (all to the end when negative).
    static qsizetype countPending(const QList<OutlineRow> &rows, qsizetype first = 0, qsizetype count = -1);

    QPointer<AppState> m_appState;
    RowBuilder m_builder;
    RowCompleter m_completer;
    // Completed in place.
    mutable QList<OutlineRow> m_rows;
    // The rows whose detail is pending.
    mutable qsizetype m_pendingRows = 0;
    // The list has laid the pending rows out, so completing them changes
    // what it shows: that is left to completeArrivedRows().
    mutable bool m_pendingRowsShown = false;
    // The slices' place in the list, and whether a row they completed lost
    // its detail line.
    mutable SliceTurn m_sliceTurn{[this] { completeSlice(); }};
    mutable qsizetype m_nextSliceRow = 0;
    mutable bool m_sliceHeightsChanged = false;
    // Rebuilds a slice at a time, and whether a row one brought up to date
    // changed height.
    RowStreamMaker m_streamMaker;
    std::function<qsizetype()> m_rowsAtMost;
    bool m_streamHeightsChanged = false;
};
