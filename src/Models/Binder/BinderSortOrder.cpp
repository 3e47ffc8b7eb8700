/*
 * Maps each sort order to its stored text and symbol, and compares two notes under it. A stored
 * string goes through fromStoredValue(), which looks it up by way of allCases() and rawValue(),
 * and the resulting order picks the branch in comesBefore(). Title orders share one cached
 * collator, so single comparisons and callers with their own sort keys agree.
 */
#include "BinderSortOrder.h"

#include <QCollator>

namespace BinderSortOrders {

QList<BinderSortOrder> allCases()
{
    return {BinderSortOrder::custom,         BinderSortOrder::recentModified, BinderSortOrder::oldestModified,
            BinderSortOrder::alphabeticalAZ, BinderSortOrder::alphabeticalZA, BinderSortOrder::createdNewest,
            BinderSortOrder::createdOldest};
}

// These texts are matched again on reading, so changing one makes values already stored under it
// fall back to custom.
QString rawValue(BinderSortOrder order)
{
    switch (order) {
    case BinderSortOrder::custom:
        return QStringLiteral("Custom");
    case BinderSortOrder::recentModified:
        return QStringLiteral("Recent");
    case BinderSortOrder::oldestModified:
        return QStringLiteral("Oldest");
    case BinderSortOrder::alphabeticalAZ:
        return QStringLiteral("A \u2192 Z");
    case BinderSortOrder::alphabeticalZA:
        return QStringLiteral("Z \u2192 A");
    case BinderSortOrder::createdNewest:
        return QStringLiteral("Created (Newest)");
    case BinderSortOrder::createdOldest:
        return QStringLiteral("Created (Oldest)");
    }
    return {};
}

QString symbolName(BinderSortOrder order)
{
    switch (order) {
    case BinderSortOrder::custom:
        return QStringLiteral("line.3.horizontal");
    case BinderSortOrder::recentModified:
        return QStringLiteral("clock.arrow.circlepath");
    case BinderSortOrder::oldestModified:
        return QStringLiteral("clock");
    case BinderSortOrder::alphabeticalAZ:
    case BinderSortOrder::alphabeticalZA:
        return QStringLiteral("textformat.abc");
    case BinderSortOrder::createdNewest:
        return QStringLiteral("calendar.badge.clock");
    case BinderSortOrder::createdOldest:
        return QStringLiteral("calendar");
    }
    return {};
}

// Scans allCases() rather than a second table, so an order missing there could be written but
// never read back.
std::optional<BinderSortOrder> fromRawValue(const QString &raw)
{
    for (BinderSortOrder order : allCases()) {
        if (rawValue(order) == raw)
            return order;
    }
    return std::nullopt;
}

BinderSortOrder fromStoredValue(const QString &raw)
{
    return fromRawValue(raw).value_or(BinderSortOrder::custom);
}

QCollator titleCollator()
{
    // Making a collator is far dearer than a comparison; keep one per locale.
    static QString localeName;
    static QCollator collator;
    const QLocale locale;
    // The default locale is looked up at each call, so a change rebuilds the collator on the next
    // comparison. The isEmpty() test makes the first call build it even if the locale's name were
    // empty.
    if (localeName != locale.name() || localeName.isEmpty()) {
        localeName = locale.name();
        collator = QCollator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(false);
    }
    return collator;
}

int localizedCaseInsensitiveCompare(const QString &a, const QString &b)
{
    return titleCollator().compare(a, b);
}

// Strict comparisons make equal notes compare false both ways, as sorting algorithms require. With
// custom nothing precedes anything, so a stable sort leaves the order as it was.
bool comesBefore(BinderSortOrder order, const NoteRecord &first, const NoteRecord &second)
{
    switch (order) {
    case BinderSortOrder::custom:
        return false;
    case BinderSortOrder::recentModified:
        return first.updatedAt > second.updatedAt;
    case BinderSortOrder::oldestModified:
        return first.updatedAt < second.updatedAt;
    case BinderSortOrder::alphabeticalAZ:
        return localizedCaseInsensitiveCompare(first.title, second.title) < 0;
    case BinderSortOrder::alphabeticalZA:
        return localizedCaseInsensitiveCompare(first.title, second.title) > 0;
    case BinderSortOrder::createdNewest:
        return first.createdAt > second.createdAt;
    case BinderSortOrder::createdOldest:
        return first.createdAt < second.createdAt;
    }
    return false;
}

} // namespace BinderSortOrders
