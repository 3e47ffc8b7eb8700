/*
 * Stores shortcut overrides as one JSON object and merges them with the defaults only at lookup.
 * loadOverrides gives a table, effectiveShortcut reads it, and saveOverrides replaces the whole
 * object, so changing one binding means loading, editing and saving the full table.
 */
#include "ShortcutStorage.h"

#include "Platform/JsonCodec.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

namespace ShortcutStorage {

Overrides loadOverrides()
{
    const std::optional<QByteArray> data = UserDefaults::standard().dataValue(preferenceKey);
    const std::optional<QJsonObject> object = data ? JsonCodec::parseObject(*data) : std::nullopt;
    Overrides overrides;
    if (!object)
        return overrides;
    for (auto entry = object->constBegin(); entry != object->constEnd(); ++entry) {
        const std::optional<ShortcutAction> action = ShortcutActions::fromRawValue(entry.key());
        const std::optional<ShortcutData> binding = ShortcutData::fromJson(entry.value());
        // One bad entry costs only itself, but it is gone for good once this table is saved again.
        if (action && binding)
            overrides.insert(*action, *binding);
    }
    return overrides;
}

void saveOverrides(const Overrides &overrides)
{
    QJsonObject object;
    for (auto entry = overrides.constBegin(); entry != overrides.constEnd(); ++entry)
        object.insert(ShortcutActions::rawValue(entry.key()), entry.value().toJson());
    UserDefaults::standard().setData(preferenceKey, JsonCodec::compactBytes(object));
}

void clearOverrides()
{
    UserDefaults::standard().removeObject(preferenceKey);
    // Posted after the removal, so an observer that reloads at once finds no overrides.
    NotificationCenter::defaultCenter().post(shortcutsDidResetNotification);
}

ShortcutData effectiveShortcut(ShortcutAction action, const Overrides &overrides)
{
    return overrides.value(action, ShortcutActions::defaultShortcut(action));
}

} // namespace ShortcutStorage
