/*
 * Turns a pane's preset list and its optional active index into JSON and back, leaving each entry
 * to PaneAppearancePreset.
 */
#include "PanePresetCollection.h"

#include "Models/Store/RecordJsonReader.h"

#include <QJsonArray>

QJsonObject PanePresetCollection::toJson() const
{
    QJsonArray list;
    for (const PaneAppearancePreset &preset : presets)
        list.append(preset.toJson());
    QJsonObject object{{QStringLiteral("presets"), list}};
    // Written as a double, which holds whole numbers exactly up to 2^53, far more than a list can
    // have entries.
    if (activeIndex)
        object.insert(QStringLiteral("activeIndex"), static_cast<double>(*activeIndex));
    return object;
}

Result<PanePresetCollection> PanePresetCollection::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("preset collection"));
    PanePresetCollection collection;
    collection.activeIndex = reader.optionalInteger(QStringLiteral("activeIndex"));
    // No index below 0 names a preset; one past the end is kept, as readers check the bounds.
    if (collection.activeIndex && *collection.activeIndex < 0)
        collection.activeIndex.reset();
    const QJsonArray list = reader.requiredArray(QStringLiteral("presets"));
    if (!reader.ok())
        return reader.error();
    // One bad entry fails the whole read. Skipping it would shift the later presets: with entry 0
    // dropped, an activeIndex of 2 would name what was entry 3.
    for (const QJsonValue &entry : list) {
        if (!entry.isObject())
            return Error{QStringLiteral("The data couldn't be read because a pane preset is not an object.")};
        Result<PaneAppearancePreset> preset = PaneAppearancePreset::fromJson(entry.toObject());
        if (!preset)
            return preset.error();
        collection.presets.append(*preset);
    }
    return collection;
}
