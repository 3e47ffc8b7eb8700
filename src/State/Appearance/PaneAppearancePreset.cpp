/*
 * Turns a pane preset into JSON and back, with the same seven keys both ways. Reading goes in two
 * stages: the reader takes the top-level fields and is asked once whether they held, then each
 * nested colour is parsed by its own type.
 */
#include "PaneAppearancePreset.h"

#include "Models/Store/RecordJsonReader.h"

#include "Platform/JsonCodec.h"


QJsonObject PaneAppearancePreset::toJson() const
{
    return {{QStringLiteral("id"), JsonCodec::uuidString(id)},
            {QStringLiteral("name"), name},
            {QStringLiteral("bubbleTint"), bubbleTint.toJson()},
            {QStringLiteral("quillGlassEnabled"), quillGlassEnabled},
            {QStringLiteral("quillStrength"), quillStrength},
            {QStringLiteral("backgroundEnabled"), backgroundEnabled},
            {QStringLiteral("backgroundColor"), backgroundColor.toJson()}};
}

Result<PaneAppearancePreset> PaneAppearancePreset::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("pane preset"));
    PaneAppearancePreset preset;
    preset.id = reader.requiredUuid(QStringLiteral("id"));
    preset.name = reader.requiredString(QStringLiteral("name"));
    const QJsonObject tint = reader.requiredObject(QStringLiteral("bubbleTint"));
    preset.quillGlassEnabled = reader.requiredBool(QStringLiteral("quillGlassEnabled"));
    // Applying a preset clamps its strength; it is kept as given.
    preset.quillStrength = reader.requiredDouble(QStringLiteral("quillStrength"));
    preset.backgroundEnabled = reader.requiredBool(QStringLiteral("backgroundEnabled"));
    const QJsonObject background = reader.requiredObject(QStringLiteral("backgroundColor"));
    // The reads above are checked together here, so until this point the values in the local
    // preset may stand for failed reads and must not be used.
    if (!reader.ok())
        return reader.error();

    // The colours come after the reader's check, so a problem with a top-level field is returned
    // ahead of one inside a colour.
    Result<CodableRGBAColor> tintColor = CodableRGBAColor::fromJson(tint);
    if (!tintColor)
        return tintColor.error();
    Result<CodableRGBAColor> backgroundColor = CodableRGBAColor::fromJson(background);
    if (!backgroundColor)
        return backgroundColor.error();
    preset.bubbleTint = *tintColor;
    preset.backgroundColor = *backgroundColor;
    return preset;
}
