/*
 * Turns stored colour components, names and fractions into what is drawn, holding numbers to range
 * through clampedUnit on that path, while storedColor and sliderValue carry input back unclamped.
 */
#include "QuickSettingsDisplay.h"

#include "Platform/Widgets/PlainText.h"

#include "Utilities/Painting/ColorExtensions.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace QuickSettingsDisplay {

double clampedUnit(double value)
{
    // std::clamp would hand a NaN straight back, since its comparisons with NaN are false.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

QColor displayColor(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(clampedUnit(red)), float(clampedUnit(green)), float(clampedUnit(blue)),
                            float(clampedUnit(alpha)));
}

QColor displayColor(const CodableRGBAColor &color)
{
    return displayColor(color.red, color.green, color.blue, color.alpha);
}

std::optional<CodableRGBAColor> storedColor(const QColor &picked)
{
    if (!picked.isValid())
        return std::nullopt;
    const QColor rgb = ColorExtensions::inRgbSpace(picked);
    float red = 0, green = 0, blue = 0, alpha = 1;
    rgb.getRgbF(&red, &green, &blue, &alpha);
    return CodableRGBAColor{red, green, blue, alpha};
}

QString nameToolTip(const QString &name)
{
    constexpr qsizetype longest = 120;
    // The ellipsis counts towards the limit: a name of 121 characters keeps its first 119 and
    // gains one, making 120.
    const QString shown = name.size() > longest ? name.left(longest - 1) + QChar(0x2026) : name;
    return PlainText::toolTip(shown);
}

QString percentText(double value)
{
    const long long percent = static_cast<long long>(clampedUnit(value) * 100);
    return QString::asprintf("%lld%%", percent);
}

int sliderPosition(double value)
{
    // Rounds to the nearest step: 0.6596 becomes 659.6 and then 660, which sliderValue reads back
    // as 0.66.
    return int(std::lround(clampedUnit(value) * 1000));
}

double sliderValue(int position)
{
    return position / 1000.0;
}

} // namespace QuickSettingsDisplay
