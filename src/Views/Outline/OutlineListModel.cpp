#include "OutlineListModel.h"

#include "State/Workspace/AppState.h"

#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace {

// Completed at once: a list this long fills a few screens and completes in
// a few milliseconds. Beyond it, the rows complete in slices.
constexpr qsizetype rowsCompletedAtOnce = 1024;

// The same folder or note (or heading) at the same place in the tree.
bool sameRowAs(const OutlineRow &a, const OutlineRow &b)
{
    return a.kind == b.kind && a.id == b.id && a.depth == b.depth && a.section == b.section;
}

} // namespace

OutlineListModel::OutlineListModel(AppState *appState, RowBuilder builder, RowCompleter completer, QObject *parent)
    : StreamedListModel(parent)
    , m_appState(appState)
    , m_builder(std::move(builder))
    , m_completer(std::move(completer))
{
    const auto signalsToFollow = {
        &AppState::foldersChanged,         &AppState::notesChanged,          &AppState::currentProjectChanged,
        &AppState::rootFolderOrderChanged, &AppState::childFolderOrderChanged, &AppState::noteOrderByFolderChanged,
    };
    for (auto signal : signalsToFollow)
        connect(appState, signal, this, &OutlineListModel::scheduleRebuild);
    connect(appState, &AppState::bodyPrefixesArrived, this, &OutlineListModel::completeArrivedRows);
    m_rows = m_builder();
    m_pendingRows = countPending(m_rows);
}

qsizetype OutlineListModel::countPending(const QList<OutlineRow> &rows, qsizetype first, qsizetype count)
{
    const auto begin = rows.cbegin() + first;
    const auto end = count < 0 ? rows.cend() : begin + count;
    return std::count_if(begin, end, [](const OutlineRow &row) { return row.detailPending; });
}

bool OutlineListModel::detailsArriving() const
{
    return m_appState && m_appState->bodyPrefixesPending();
}

void OutlineListModel::completeOnFirstUse() const
{
    // Rows first asked for once the read is in are completed at once, before
    // anything is laid out; otherwise they are laid out pending.
    if (m_pendingRows == 0 || m_pendingRowsShown)
        return;
    if (detailsArriving()) {
        m_pendingRowsShown = true;
        return;
    }
    completeDetails(0, int(std::min(m_rows.size(), rowsCompletedAtOnce)) - 1);
    if (m_pendingRows > 0) {
        m_pendingRowsShown = true;
        completeRestInSlices();
    }
}

void OutlineListModel::completeRestInSlices() const
{
    if (m_pendingRows == 0 || detailsArriving())
        return;
    m_nextSliceRow = 0;
    m_sliceTurn.start();
}

void OutlineListModel::completeSlice()
{
    // A rebuild or a read under way starts the slices again when it is done.
    if (rebuildPending() || rowsArriving() || detailsArriving())
        return;
    QElapsedTimer clock;
    clock.start();
    while (m_nextSliceRow < m_rows.size() && m_pendingRows > 0) {
        m_sliceHeightsChanged = completeRow(m_nextSliceRow++, false, true) || m_sliceHeightsChanged;
        if (m_nextSliceRow % 64 == 0 && clock.nsecsElapsed() > sliceNanoseconds) {
            m_sliceTurn.start();
            return;
        }
    }
    if (std::exchange(m_sliceHeightsChanged, false)) {
        emit layoutAboutToBeChanged();
        emit layoutChanged();
    }
}

const OutlineRow &OutlineListModel::rowForLayout(int index) const
{
    completeOnFirstUse();
    return m_rows.at(index);
}

const QList<OutlineRow> &OutlineListModel::rowsForLayout() const
{
    completeOnFirstUse();
    return m_rows;
}

const OutlineRow &OutlineListModel::row(int index) const
{
    completeOnFirstUse();
    completeRow(index, true, false);
    return m_rows.at(index);
}

const QList<OutlineRow> &OutlineListModel::rows() const
{
    completeOnFirstUse();
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        completeRow(i, true, false);
    return m_rows;
}

QModelIndex OutlineListModel::indexOfSameRow(const OutlineRow &row) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [&row](const OutlineRow &other) { return sameRowAs(row, other); });
    return found == m_rows.cend() ? QModelIndex() : index(int(found - m_rows.cbegin()));
}

bool OutlineListModel::completeRow(qsizetype index, bool withTitle, bool withDetail) const
{
    OutlineRow &row = m_rows[index];
    const bool title = withTitle && row.titlePending;
    const bool detail = withDetail && row.detailPending;
    if (!title && !detail)
        return false;
    if (title)
        row.titlePending = false;
    if (detail)
        row.detailPending = false;
    if (m_appState && m_completer)
        m_completer(row, index, title, detail);
    // A detail the completer cannot give yet stays pending.
    if (!detail || row.detailPending)
        return false;
    --m_pendingRows;
    return row.detail.isEmpty();
}

bool OutlineListModel::completeRows(int first, int last)
{
    bool heightsChanged = false;
    for (qsizetype i = std::max(first, 0); i <= last && i < m_rows.size(); ++i)
        heightsChanged = completeRow(i, true, true) || heightsChanged;
    return heightsChanged;
}

// Details only: the rows out of view get their titles when asked for.
bool OutlineListModel::completeDetails(int first, int last) const
{
    bool heightsChanged = false;
    for (qsizetype i = std::max(first, 0); i <= last && i < m_rows.size() && m_pendingRows > 0; ++i)
        heightsChanged = completeRow(i, false, true) || heightsChanged;
    return heightsChanged;
}

void OutlineListModel::completeArrivedRows()
{
    if (m_pendingRows == 0 || detailsArriving())
        return;
    if (!m_pendingRowsShown) {
        // Not laid out yet: the first use completes them.
        return;
    }
    if (m_rows.size() > rowsCompletedAtOnce) {
        // The rows in view complete as they are painted again.
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        completeRestInSlices();
        return;
    }
    m_pendingRowsShown = false;
    if (completeDetails(0, int(m_rows.size()) - 1)) {
        emit layoutAboutToBeChanged();
        emit layoutChanged();
    } else if (!m_rows.isEmpty()) {
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
}

QModelIndex OutlineListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Asked for twice a row each time the list lays its rows out again, which
    // it does for every part of a long project's rows: checked here without
    // the base class's two virtual calls.
    if (parent.isValid() || column != 0 || row < 0 || row >= m_rows.size())
        return {};
    return createIndex(row, 0);
}

int OutlineListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OutlineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const OutlineRow &row = this->row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::AccessibleDescriptionRole: {
        QStringList parts;
        if (!row.detail.isEmpty())
            parts.append(row.detail);
        if (row.badgeCount > 0)
            parts.append(tr("%n note(s)", nullptr, row.badgeCount));
        if (row.isPinned)
            parts.append(tr("Pinned"));
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

int OutlineListModel::itemCount(int section) const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(),
                             [section](const OutlineRow &row) { return row.isItem() && row.section == section; }));
}

void OutlineListModel::setRowStreams(RowStreamMaker maker, std::function<qsizetype()> rowsAtMost)
{
    m_streamMaker = std::move(maker);
    m_rowsAtMost = std::move(rowsAtMost);
}

qsizetype OutlineListModel::rowsAtMost() const
{
    return m_appState && m_rowsAtMost ? m_rowsAtMost() : 0;
}

void OutlineListModel::rebuild(bool whole)
{
    stopStream();
    QList<OutlineRow> rows;
    if (m_appState && m_streamMaker && !whole) {
        // A list whole within a slice is taken at once, as below.
        std::optional<QList<OutlineRow>> built = startStream(m_streamMaker());
        if (!built) {
            m_streamHeightsChanged = false;
            return;
        }
        rows = std::move(*built);
    } else if (m_appState) {
        rows = m_builder();
    }
    // A page shown while the read is on its way completes its rows in view
    // as it paints them, and the rest when the read is in.
    const bool arriving = detailsArriving();
    if (!arriving && m_appState && m_completer) {
        for (qsizetype i = 0; i < std::min(rows.size(), rowsCompletedAtOnce); ++i) {
            OutlineRow &row = rows[i];
            if (row.isPending()) {
                const bool title = std::exchange(row.titlePending, false);
                const bool detail = std::exchange(row.detailPending, false);
                m_completer(row, i, title, detail);
            }
        }
    }
    const bool sameShape = rows.size() == m_rows.size()
                           && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), [](const OutlineRow &a, const OutlineRow &b) {
                                  // A line appearing or going changes the row's height.
                                  return sameRowAs(a, b) && a.hasDetailLine() == b.hasDetailLine();
                              });
    if (!sameShape) {
        beginResetModel();
        m_rows = std::move(rows);
        m_pendingRows = countPending(m_rows);
        m_pendingRowsShown = m_pendingRows > 0;
        endResetModel();
    } else if (rows != m_rows) {
        m_rows = std::move(rows);
        m_pendingRows = countPending(m_rows);
        m_pendingRowsShown = m_pendingRows > 0;
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
    m_sliceHeightsChanged = false;
    completeRestInSlices();
    emit rebuilt();
}

bool OutlineListModel::sameRow(const OutlineRow &held, const OutlineRow &fresh) const
{
    return sameRowAs(held, fresh);
}

void OutlineListModel::replacingRow(const OutlineRow &held, const OutlineRow &fresh)
{
    m_streamHeightsChanged = m_streamHeightsChanged || held.hasDetailLine() != fresh.hasDetailLine();
    m_pendingRows += int(fresh.detailPending) - int(held.detailPending);
    // The rows taken are laid out as they are: those still pending complete as they are painted.
    m_pendingRowsShown = m_pendingRows > 0;
}

void OutlineListModel::rowsTaken(qsizetype first, qsizetype count)
{
    m_pendingRows += countPending(m_rows, first, count);
    m_pendingRowsShown = m_pendingRows > 0;
}

void OutlineListModel::droppingRows(qsizetype first, qsizetype count)
{
    m_pendingRows -= countPending(m_rows, first, count);
    m_pendingRowsShown = m_pendingRows > 0;
}

void OutlineListModel::streamFinished()
{
    m_pendingRows = countPending(m_rows);
    m_pendingRowsShown = m_pendingRows > 0;
    if (std::exchange(m_streamHeightsChanged, false)) {
        emit layoutAboutToBeChanged();
        emit layoutChanged();
    }
    m_sliceHeightsChanged = false;
    completeRestInSlices();
    emit rebuilt();
}
