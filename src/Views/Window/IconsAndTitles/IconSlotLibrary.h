#pragma once

#include "Views/Binder/Rows/BinderIconValue.h"

#include <QList>
#include <QString>

#include <optional>

// The two icon libraries of the Icons and Titles window, 24 slots each, kept
// as JSON text preferences: an array of {"storedValue": <icon>} objects, ""
// for an empty slot. Nothing is cached; every reader decodes the text again.
namespace IconSlotLibrary {

using Slots = QList<std::optional<BinderIconValue>>;

inline constexpr int slotCount = 24;
// Longer stored text counts as unreadable.
inline constexpr qsizetype maxStoredTextLength = 256 * 1024;
inline const QString favoriteIconsKey = QStringLiteral("settings.binder.favoriteIconsJSON");
inline const QString customIconsKey = QStringLiteral("settings.binder.customIconsJSON");

// Always 24 slots: the first 24 elements, padded with empty slots. Text that
// is not such an array (one bad element is enough) reads as 24 empty slots.
Slots decodeSlots(const QString &json);
// Compact JSON of the first 24 slots, each with its kind's prefix.
QString encodeSlots(const Slots &slotList);

// The decoded preference; an absent value, or one of another type, is "[]".
Slots storedSlots(const QString &key);
// Rewrites the preference with one slot changed; an absent value empties it.
void updateSlot(const QString &key, int index, const std::optional<BinderIconValue> &value);

// The first empty slot; 0 when every slot is filled.
int firstAvailableIndex(const Slots &slotList);

} // namespace IconSlotLibrary
