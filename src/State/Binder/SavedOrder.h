#pragma once

#include "Platform/UuidKey.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>

namespace SavedOrder {

// The records named by the saved list, in its order, then the unnamed ones
// in the fallback order (stable). Ids without a record here are skipped.
template <typename Record, typename Less>
QList<const Record *> inSavedOrder(const QList<const Record *> &records, const QList<QUuid> &saved, Less restBefore)
{
    QList<const Record *> ordered;
    ordered.reserve(records.size());
    if (!saved.isEmpty()) {
        QHash<UuidKey, const Record *> byID;
        byID.reserve(records.size());
        for (const Record *record : records)
            byID.insert(record->id, record); // A repeated id resolves to the last record.
        for (const QUuid &id : saved) {
            if (const Record *record = byID.value(id))
                ordered.append(record);
        }
    }
    const QSet<UuidKey> named(saved.cbegin(), saved.cend());
    QList<const Record *> rest;
    for (const Record *record : records) {
        if (!named.contains(record->id))
            rest.append(record);
    }
    std::stable_sort(rest.begin(), rest.end(), restBefore);
    ordered.append(rest);
    return ordered;
}

} // namespace SavedOrder
