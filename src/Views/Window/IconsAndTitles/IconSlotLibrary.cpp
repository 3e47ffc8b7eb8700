/*
 * Keeps each icon library as one JSON text under its preference key. Decoding ends in padded,
 * which is why updateSlot can index the list without checking its length. Changing one slot
 * decodes the whole list and writes all of it back.
 */
#include "IconSlotLibrary.h"

#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"

#include <QJsonArray>

#include <algorithm>

namespace IconSlotLibrary {

namespace {

const QString storedValueKey = QStringLiteral("storedValue");

Slots padded(Slots slotList)
{
    if (slotList.size() > slotCount)
        slotList.resize(slotCount);
    while (slotList.size() < slotCount)
        slotList.append(std::nullopt);
    return slotList;
}

} // namespace

Slots decodeSlots(const QString &json)
{
    Slots slotList;
    const std::optional<QJsonArray> array =
        json.size() <= maxStoredTextLength ? JsonCodec::parseArray(json.toUtf8()) : std::nullopt;
    if (array) {
        for (const QJsonValue &element : *array) {
            // For an element that is not an object this is an undefined value, which the test
            // below rejects.
            const QJsonValue stored = element.toObject().value(storedValueKey);
            if (!element.isObject() || !stored.isString()) {
                // Drops the good elements read before the bad one too.
                slotList.clear();
                break;
            }
            slotList.append(BinderIconValue::fromStoredValue(stored.toString()));
        }
    }
    return padded(std::move(slotList));
}

QString encodeSlots(const Slots &slotList)
{
    QJsonArray array;
    for (qsizetype index = 0; index < std::min<qsizetype>(slotList.size(), slotCount); ++index) {
        const std::optional<BinderIconValue> &slot = slotList.at(index);
        // An empty slot is still written, as "", because a slot's position in the array is its
        // index.
        array.append(QJsonObject{{storedValueKey, slot ? slot->storedValue() : QString()}});
    }
    return QString::fromUtf8(JsonCodec::compactBytes(array));
}

Slots storedSlots(const QString &key)
{
    return decodeSlots(UserDefaults::standard().stringValue(key).value_or(QStringLiteral("[]")));
}

void updateSlot(const QString &key, int index, const std::optional<BinderIconValue> &value)
{
    if (index < 0 || index >= slotCount)
        return;
    Slots slotList = storedSlots(key);
    slotList[index] = value;
    UserDefaults::standard().setString(key, encodeSlots(slotList));
}

int firstAvailableIndex(const Slots &slotList)
{
    const auto empty = std::find(slotList.begin(), slotList.end(), std::nullopt);
    // With slots 0 and 1 filled and 2 empty this is 2.
    return empty == slotList.end() ? 0 : int(empty - slotList.begin());
}

} // namespace IconSlotLibrary
