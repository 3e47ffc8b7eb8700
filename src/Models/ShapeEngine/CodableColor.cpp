#include "CodableColor.h"

#include <algorithm>
#include <cmath>

CodableColor CodableColor::fromColor(const QColor &color)
{
    // Extended RGB keeps components outside 0…1 instead of clamping them; within range the
    // 16-bit form is more precise than the extended form's half floats.
    const QColor extended = color.toExtendedRgb();
    const auto inUnitRange = [](float value) { return value >= 0.0f && value <= 1.0f; };
    const bool outOfRange = !inUnitRange(extended.redF()) || !inUnitRange(extended.greenF())
        || !inUnitRange(extended.blueF());
    const QColor rgb = outOfRange ? extended : color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

QColor CodableColor::toColor() const
{
    // QColor holds only 0…1, and a non-finite component must not reach it.
    const auto unit = [](double value) { return float(std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0); };
    return QColor::fromRgbF(unit(red), unit(green), unit(blue), unit(alpha));
}

size_t qHash(const CodableColor &color, size_t seed)
{
    return qHashMulti(seed, color.red, color.green, color.blue, color.alpha);
}
