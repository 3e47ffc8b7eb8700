#include "BinderRowOrdering.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <vector>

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
    const bool byTitle = order == BinderSortOrder::alphabeticalAZ || order == BinderSortOrder::alphabeticalZA;
    const QCollator collator = byTitle ? BinderSortOrders::titleCollator() : QCollator();
    auto flush = [&] {
        if (byTitle) {
            // One collation key per title instead of one collation per comparison.
            // Keys do not ignore case by themselves, so they are made from lower case.
            std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
            keys.reserve(size_t(pending.size()));
            for (qsizetype i = 0; i < pending.size(); ++i)
                keys.emplace_back(collator.sortKey(pending.at(i).noteRecord()->title.toLower()), i);
            const bool ascending = order == BinderSortOrder::alphabeticalAZ;
            std::stable_sort(keys.begin(), keys.end(), [ascending](const auto &a, const auto &b) {
                const int result = a.first.compare(b.first);
                return ascending ? result < 0 : result > 0;
            });
            for (const auto &key : keys)
                output.append(pending.at(key.second));
        } else {
            std::stable_sort(pending.begin(), pending.end(), [order](const BinderDisplayRow &a, const BinderDisplayRow &b) {
                return BinderSortOrders::comesBefore(order, *a.noteRecord(), *b.noteRecord());
            });
            output.append(pending);
        }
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
