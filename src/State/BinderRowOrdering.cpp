#include "BinderRowOrdering.h"

#include <algorithm>

namespace BinderRowOrdering {

namespace {

// The container a note row belongs to as shown: the pinned block, or its
// folder at its depth.
struct RunKey {
    bool pinnedBlock = false;
    QUuid folderID;
    int depth = 0;
    bool operator==(const RunKey &other) const = default;
};

} // namespace

QList<BinderDisplayRow> sortedBinderRows(const QList<BinderDisplayRow> &rows, BinderSortOrder order)
{
    if (order == BinderSortOrder::custom)
        return rows;
    QList<BinderDisplayRow> output;
    output.reserve(rows.size());
    QList<BinderDisplayRow> pending;
    std::optional<RunKey> pendingKey;
    auto flush = [&] {
        std::stable_sort(pending.begin(), pending.end(), [order](const BinderDisplayRow &a, const BinderDisplayRow &b) {
            return BinderSortOrders::comesBefore(order, *a.noteRecord(), *b.noteRecord());
        });
        output.append(pending);
        pending.clear();
        pendingKey.reset();
    };
    for (const BinderDisplayRow &row : rows) {
        if (const NoteRecord *note = row.noteRecord()) {
            // Pinned notes show only in the pinned block.
            const bool pinned = note->isPinned;
            const RunKey key{pinned, pinned ? QUuid() : note->folderID, pinned ? 0 : row.depth()};
            if (pendingKey && *pendingKey != key)
                flush();
            pendingKey = key;
            pending.append(row);
        } else {
            flush();
            output.append(row);
        }
    }
    flush();
    return output;
}

} // namespace BinderRowOrdering
