/*
 * Sorts the binder's note rows inside their runs with a bottom-up merge sort that can stop after a
 * given amount of work. The rows themselves stay put: m_order holds their indexes, and row() reads
 * the sorted list through it. Each call of step resumes where the last one stopped: first makeKey
 * gives every row a run number and a sort key, then short blocks are sorted, then mergeStep joins
 * them in passes. All comparisons go through before, which reads only the run numbers and keys, so
 * the keys must be complete before any block is sorted. sortedBinderRows drives the same Sorter to
 * its end in one go.
 */
#include "BinderRowOrdering.h"

#include <algorithm>
#include <limits>

namespace BinderRowOrdering {

namespace {

// Sorted stretches the merge starts from.
constexpr qsizetype blockLength = 32;

// An unknown time sorts before every known one, as QDateTime compares them.
qint64 timeKey(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

void sortByLatestUpdate(QList<NoteRecord> &notes)
{
    std::stable_sort(notes.begin(), notes.end(),
                     [](const NoteRecord &a, const NoteRecord &b) { return a.updatedAt > b.updatedAt; });
}

QList<BinderDisplayRow> sortedBinderRows(const QList<BinderDisplayRow> &rows, BinderSortOrder order)
{
    if (order == BinderSortOrder::custom)
        return rows;
    // With the largest count one call normally finishes; the loop covers a call that reports the
    // end only on the next one.
    Sorter sorter(rows, order);
    while (!sorter.step(std::numeric_limits<qsizetype>::max()))
        ;
    QList<BinderDisplayRow> output;
    output.reserve(rows.size());
    for (qsizetype i = 0; i < sorter.size(); ++i)
        output.append(sorter.row(i));
    return output;
}

// The body must read the size from m_rows, as rows has been moved from. m_byTitle is declared
// before m_collator, so it is already set when the collator is chosen.
Sorter::Sorter(QList<BinderDisplayRow> rows, BinderSortOrder order)
    : m_rows(std::move(rows))
    , m_sortOrder(order)
    , m_byTitle(order == BinderSortOrder::alphabeticalAZ || order == BinderSortOrder::alphabeticalZA)
    , m_collator(m_byTitle ? BinderSortOrders::titleCollator() : QCollator())
{
    const auto length = size_t(m_rows.size());
    m_run.reserve(length);
    if (m_byTitle)
        m_titleKeys.reserve(length);
    else
        m_timeKeys.reserve(length);
    m_order.resize(length);
    // The indexes start in outline order. For the custom order that is already the result, so the
    // sorter begins as done and makes no keys.
    for (size_t i = 0; i < length; ++i)
        m_order[i] = qint32(i);
    m_merged.resize(length);
    if (order == BinderSortOrder::custom)
        m_phase = Phase::done;
}

// Must run once for each row in outline order, since a row's run number follows from the row
// before it and the keys are found by row index.
void Sorter::makeKey(qsizetype index)
{
    const NoteRecord *note = m_rows.at(index).noteRecord();
    // Pinned notes show only in the pinned block.
    std::optional<RunKey> runKey;
    // Pinned notes all get the same key whatever their folder and depth, so the pinned block sorts
    // as one run.
    if (note)
        runKey = RunKey{note->isPinned, note->isPinned ? QUuid() : note->folderID, note->isPinned ? 0 : m_rows.at(index).depth()};
    const qint32 previous = m_run.empty() ? 0 : m_run.back();
    // Numbers only grow along the outline: folder, two of its notes, another folder, one note
    // there gives 1, 2, 2, 3, 4. The test for a run key keeps two folders in a row apart, because
    // two empty optionals would compare equal.
    m_run.push_back(runKey && runKey == m_lastRunKey ? previous : previous + 1);
    m_lastRunKey = runKey;
    if (m_byTitle) {
        // Keys do not ignore case by themselves, so they are made from lower case.
        m_titleKeys.push_back(note ? std::optional(m_collator.sortKey(note->title.toLower())) : std::nullopt);
        return;
    }
    const bool byUpdate = m_sortOrder == BinderSortOrder::recentModified || m_sortOrder == BinderSortOrder::oldestModified;
    // A folder's key is only a filler that keeps the indexes aligned. It is alone in its run, so
    // before settles its place by run number.
    m_timeKeys.push_back(note ? timeKey(byUpdate ? note->updatedAt : note->createdAt) : 0);
}

bool Sorter::before(qint32 first, qint32 second) const
{
    // Different runs keep their outline order, which holds folders in place. Past this test two
    // different rows are both notes, so their title keys can be dereferenced.
    if (m_run[size_t(first)] != m_run[size_t(second)])
        return m_run[size_t(first)] < m_run[size_t(second)];
    switch (m_sortOrder) {
    case BinderSortOrder::alphabeticalAZ:
        return m_titleKeys[size_t(first)]->compare(*m_titleKeys[size_t(second)]) < 0;
    case BinderSortOrder::alphabeticalZA:
        // Descending orders turn the comparison round instead of reversing an ascending result, so
        // equal notes still keep their outline order.
        return m_titleKeys[size_t(first)]->compare(*m_titleKeys[size_t(second)]) > 0;
    case BinderSortOrder::recentModified:
    case BinderSortOrder::createdNewest:
        return m_timeKeys[size_t(first)] > m_timeKeys[size_t(second)];
    case BinderSortOrder::oldestModified:
    case BinderSortOrder::createdOldest:
        return m_timeKeys[size_t(first)] < m_timeKeys[size_t(second)];
    case BinderSortOrder::custom:
        return false;
    }
    return false;
}

bool Sorter::step(qsizetype count)
{
    const qsizetype length = m_rows.size();
    const auto less = [this](qint32 first, qint32 second) { return before(first, second); };
    while (count > 0) {
        switch (m_phase) {
        case Phase::keys: {
            // The smaller of the two is taken before adding, since m_next plus the largest count
            // would overflow.
            const qsizetype end = m_next + std::min(count, length - m_next);
            count -= end - m_next;
            for (; m_next < end; ++m_next)
                makeKey(m_next);
            if (m_next < length)
                return false;
            m_next = 0;
            m_phase = Phase::blocks;
            break;
        }
        case Phase::blocks: {
            // A block is sorted whole, so count may drop below zero: a count of 10 still sorts 32
            // rows and then the loop ends.
            const qsizetype end = std::min(length, m_next + blockLength);
            std::stable_sort(m_order.begin() + m_next, m_order.begin() + end, less);
            count -= end - m_next;
            m_next = end;
            if (m_next < length)
                break;
            m_width = blockLength;
            m_out = 0;
            // A list of at most 32 rows, an empty one included, is a single sorted block and needs
            // no merge.
            m_phase = m_width < length ? Phase::merge : Phase::done;
            break;
        }
        case Phase::merge:
            if (!mergeStep(count))
                return false;
            count = 0;
            break;
        case Phase::done:
            return true;
        }
    }
    return m_phase == Phase::done;
}

// Returns true only after the last pass has been swapped into m_order. When count runs out on the
// very last row, that swap waits for the next call.
bool Sorter::mergeStep(qsizetype count)
{
    const qsizetype length = m_rows.size();
    while (count > 0) {
        if (m_left == m_leftEnd && m_right == m_rightEnd) {
            // The next pair of stretches, or the next pass.
            if (m_out == length) {
                // The finished pass becomes the input of the next. With 70 rows, width 32 merges
                // 0-32 with 32-64 and copies 64-70, width 64 merges 0-64 with 64-70, and width 128
                // ends the sort.
                std::swap(m_order, m_merged);
                m_width *= 2;
                m_out = 0;
                if (m_width >= length) {
                    m_phase = Phase::done;
                    return true;
                }
            }
            // A finished pair has filled the output up to its right end, so m_out is also where
            // the next pair starts.
            m_left = m_out;
            m_leftEnd = std::min(length, m_left + m_width);
            m_right = m_leftEnd;
            m_rightEnd = std::min(length, m_right + m_width);
        }
        for (; count > 0 && m_left < m_leftEnd && m_right < m_rightEnd; --count) {
            // The left one first when the two are equal: the sort is stable.
            if (before(m_order[size_t(m_right)], m_order[size_t(m_left)]))
                m_merged[size_t(m_out++)] = m_order[size_t(m_right++)];
            else
                m_merged[size_t(m_out++)] = m_order[size_t(m_left++)];
        }
        // One side is used up, so the other is copied as it is. A last stretch without a partner
        // comes this way too: it must reach m_merged, because the swap replaces the whole buffer.
        for (; count > 0 && m_left < m_leftEnd && m_right == m_rightEnd; --count)
            m_merged[size_t(m_out++)] = m_order[size_t(m_left++)];
        for (; count > 0 && m_right < m_rightEnd && m_left == m_leftEnd; --count)
            m_merged[size_t(m_out++)] = m_order[size_t(m_right++)];
    }
    return false;
}

} // namespace BinderRowOrdering
