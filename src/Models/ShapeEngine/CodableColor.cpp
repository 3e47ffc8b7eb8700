#include "CodableColor.h"

#include <algorithm>
#include <cmath>

CodableColor CodableColor::fromColor(const QColor &color)
{
    // Extended RGB keeps components outside 0…1 instead of clamping them.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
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
