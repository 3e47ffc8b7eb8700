#pragma once

#include "Models/Binder/BinderSortOrder.h"
#include "BinderDisplayRow.h"

#include <QCollatorSortKey>
#include <QList>

#include <optional>
#include <vector>

// Turns the outline's visible rows into the order the binder shows.
namespace BinderRowOrdering {

// Folders keep their places; each run of note rows is sorted on its own.
// A run is split where the notes' parent or depth changes and where the
// pinned block ends, so notes of different containers never interleave.
// Stable: notes the order cannot tell apart keep their outline order.
QList<BinderDisplayRow> sortedBinderRows(const QList<BinderDisplayRow> &rows, BinderSortOrder order);

// Latest update first, as the Trash lists its notes; equal times keep record order.
void sortByLatestUpdate(QList<NoteRecord> &notes);

// The same order made a part at a time, so a long list's sort never holds
// the event loop whole: each note's sort key first, then a merge sort whose
// passes can stop anywhere.
class Sorter {
public:
    Sorter(QList<BinderDisplayRow> rows, BinderSortOrder order);

    // Does about `count` rows' worth of the work; true once the rows are in order.
    bool step(qsizetype count);
    qsizetype size() const { return m_rows.size(); }
    // Once in order: the row at `index` of the sorted list.
    const BinderDisplayRow &row(qsizetype index) const { return m_rows.at(m_order.at(size_t(index))); }

private:
    enum class Phase { keys, blocks, merge, done };
    // The container a note row belongs to as shown: the pinned block, or
    // its folder at its depth.
    struct RunKey {
        bool pinnedBlock = false;
        QUuid folderID;
        int depth = 0;
        bool operator==(const RunKey &other) const = default;
    };

    void makeKey(qsizetype index);
    bool before(qint32 first, qint32 second) const;
    // Merges at most `count` rows of the current pass; true once the pass is done.
    bool mergeStep(qsizetype count);

    const QList<BinderDisplayRow> m_rows;
    const BinderSortOrder m_sortOrder;
    const bool m_byTitle;
    const QCollator m_collator;
    Phase m_phase = Phase::keys;
    qsizetype m_next = 0;
    // Rows of one run share its number: a folder row is a run alone.
    std::vector<qint32> m_run;
    std::optional<RunKey> m_lastRunKey;
    std::vector<std::optional<QCollatorSortKey>> m_titleKeys;
    std::vector<qint64> m_timeKeys;
    // The rows' places in sorted order so far, and the merge's other buffer.
    std::vector<qint32> m_order;
    std::vector<qint32> m_merged;
    // The merge pass: its sorted stretches' length, and where its pair stands.
    qsizetype m_width = 0;
    qsizetype m_left = 0;
    qsizetype m_leftEnd = 0;
    qsizetype m_right = 0;
    qsizetype m_rightEnd = 0;
    qsizetype m_out = 0;
};

} // namespace BinderRowOrdering
