/*
 * Converts a colour to and from a JSON object of four numbers, the components Qt gives as
 * fractions of 0 to 1.
 */
#include "CodableRGBAColor.h"

#include "Models/RecordJsonReader.h"

CodableRGBAColor CodableRGBAColor::fromColor(const QColor &color)
{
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
    color.red = reader.requiredDouble(QStringLiteral("red"));
    color.green = reader.requiredDouble(QStringLiteral("green"));
    color.blue = reader.requiredDouble(QStringLiteral("blue"));
    color.alpha = reader.requiredDouble(QStringLiteral("alpha"));
    // One check serves all four reads. A stored component outside 0 to 1 passes here;
    // ProjectWorkspaceState clamps it afterwards.
    if (!reader.ok())
        return reader.error();
    return color;
}
