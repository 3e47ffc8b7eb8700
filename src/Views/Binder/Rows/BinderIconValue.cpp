/*
 * Converts between the stored icon string and its kind and payload, with one prefix table serving
 * both directions.
 */
#include "BinderIconValue.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<BinderIconValue::Kind, const char *>, 4> prefixes{{
    {BinderIconValue::Kind::sfSymbol, "sf:"},
    {BinderIconValue::Kind::emoji, "emoji:"},
    {BinderIconValue::Kind::text, "text:"},
    {BinderIconValue::Kind::image, "image:"},
}};

} // namespace

std::optional<BinderIconValue> BinderIconValue::fromStoredValue(const std::optional<QString> &stored)
{
    if (!stored || stored->isEmpty())
        return std::nullopt;
    for (const auto &[kind, prefix] : prefixes) {
        const QString text = QString::fromLatin1(prefix);
        // Only the first prefix is removed: "text:text:A" gives the payload "text:A".
        if (stored->startsWith(text, Qt::CaseSensitive))
            return BinderIconValue{kind, stored->mid(text.size())};
    }
    // "star" becomes a symbol here and is written back as "sf:star".
    return BinderIconValue{Kind::sfSymbol, *stored};
}

QString BinderIconValue::storedValue() const
{
    for (const auto &[prefixKind, prefix] : prefixes) {
        if (prefixKind == kind)
            return QString::fromLatin1(prefix) + payload;
    }
    // Reached only by a kind without a row in the table.
    return payload;
}
