#pragma once

#include "Models/Commands/ShortcutAction.h"

#include <QMap>

// The user's key bindings that differ from the defaults, kept as one JSON
// object under "shortcuts.custom" (action raw value → binding). Every reader
// loads afresh; nothing is cached.
namespace ShortcutStorage {

inline const QString preferenceKey = QStringLiteral("shortcuts.custom");
inline const QString shortcutsDidResetNotification = QStringLiteral("Quillstead.ShortcutsDidReset");

using Overrides = QMap<ShortcutAction, ShortcutData>;

// Empty for an absent or undecodable value; entries naming no action, or
// holding no readable binding, are skipped.
Overrides loadOverrides();
// Replaces the stored object; an empty table is stored as {}.
void saveOverrides(const Overrides &overrides);
// Removes the key and posts the reset notification.
void clearOverrides();
// The stored override, else the default.
ShortcutData effectiveShortcut(ShortcutAction action, const Overrides &overrides);

} // namespace ShortcutStorage
