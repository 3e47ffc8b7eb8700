/*
 * Carries a colour between QColor and a JSON object with four numeric components, all of them
 * required when reading.
 */
#include "CodableRGBAColor.h"

#include "Models/Store/RecordJsonReader.h"


CodableRGBAColor CodableRGBAColor::fromColor(const QColor &color)
{
    // Converted first, so a colour specified as HSV or CMYK, for example, is stored by its RGB
    // components.
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

QJsonObject CodableRGBAColor::toJson() const
{
    return {{QStringLiteral("red"), red},
            {QStringLiteral("green"), green},
            {QStringLiteral("blue"), blue},
            {QStringLiteral("alpha"), alpha}};
}

Result<CodableRGBAColor> CodableRGBAColor::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("colour"));
    CodableRGBAColor color;
    // Components are stored as given, even outside 0…1; every reader draws
    // them clamped.
    const auto component = [&reader](const QString &key) { return reader.requiredDouble(key); };
    color.red = component(QStringLiteral("red"));
    color.green = component(QStringLiteral("green"));
    color.blue = component(QStringLiteral("blue"));
    color.alpha = component(QStringLiteral("alpha"));
    // One check after the four reads is enough, since the reader remembers a failure; the partly
    // filled colour is then dropped.
    if (!reader.ok())
        return reader.error();
    return color;
}
