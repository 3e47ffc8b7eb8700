#pragma once

#include "Models/Records/NoteRecord.h"

#include <QCollator>
#include <QList>
#include <QString>

#include <optional>

// The binder's note orders. A sort order only ever reorders notes that stand
// together in the outline; folders keep their places.
enum class BinderSortOrder {
    custom,
    recentModified,
    oldestModified,
    alphabeticalAZ,
    alphabeticalZA,
    createdNewest,
    createdOldest,
};

namespace BinderSortOrders {

inline const QString preferenceKey = QStringLiteral("settings.binder.sortOrder");

// Declaration order, which is also the order of the sort menu.
QList<BinderSortOrder> allCases();
// The stored value and menu label ("A → Z" carries U+2192).
QString rawValue(BinderSortOrder order);
QString symbolName(BinderSortOrder order);
// Exact match only, letter case included.
std::optional<BinderSortOrder> fromRawValue(const QString &raw);
// What the binder uses: an unknown stored string counts as custom.
BinderSortOrder fromStoredValue(const QString &raw);

// Whether `first` goes before `second` under `order`; false for custom.
bool comesBefore(BinderSortOrder order, const NoteRecord &first, const NoteRecord &second);

// Locale-aware, case-insensitive, digits compared as characters ("Note 10" < "Note 2").
int localizedCaseInsensitiveCompare(const QString &a, const QString &b);
// The collator of that comparison, for callers that sort by precomputed keys.
QCollator titleCollator();

} // namespace BinderSortOrders
