#pragma once

#include <QString>

#include <optional>

// A binder item's icon as stored in its iconName: "sf:", "emoji:", "text:" or
// "image:" and a payload; an unprefixed string is an older symbol name.
struct BinderIconValue {
    enum class Kind { sfSymbol, emoji, text, image };

    Kind kind = Kind::sfSymbol;
    QString payload;

    // Absent for an absent or empty string. Prefixes are matched exactly and
    // only at the start; the payload is kept as stored, untrimmed.
    static std::optional<BinderIconValue> fromStoredValue(const std::optional<QString> &stored);
    // The prefixed form every writer stores.
    QString storedValue() const;

    bool operator==(const BinderIconValue &other) const = default;
};
