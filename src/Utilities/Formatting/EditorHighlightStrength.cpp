/*
 * Maps the stored highlight strength to an alpha band and fits highlight colours into it.
 * normalizeHighlight asks current() on each call and keeps no copy of the setting here.
 */
#include "EditorHighlightStrength.h"

#include "Platform/UserDefaults.h"

#include <algorithm>

namespace EditorHighlightStrengths {

const QList<EditorHighlightStrength> &allCases()
{
    static const QList<EditorHighlightStrength> cases = {EditorHighlightStrength::subtle, EditorHighlightStrength::standard,
                                                         EditorHighlightStrength::strong};
    return cases;
}

// These strings are what fromRawValue compares stored settings with, case included: "subtle" is
// not recognised. Changing one makes settings saved under the old spelling count as standard.
QString rawValue(EditorHighlightStrength strength)
{
    switch (strength) {
    case EditorHighlightStrength::subtle: return QStringLiteral("Subtle");
    case EditorHighlightStrength::standard: return QStringLiteral("Standard");
    case EditorHighlightStrength::strong: return QStringLiteral("Strong");
    }
    return {};
}

std::optional<EditorHighlightStrength> fromRawValue(const QString &value)
{
    for (EditorHighlightStrength strength : allCases()) {
        if (rawValue(strength) == value)
            return strength;
    }
    return std::nullopt;
}

EditorHighlightStrength current()
{
    const std::optional<QString> stored = UserDefaults::standard().stringValue(preferenceKey);
    return stored ? fromRawValue(*stored).value_or(EditorHighlightStrength::standard) : EditorHighlightStrength::standard;
}

std::pair<double, double> alphaBand(EditorHighlightStrength strength)
{
    switch (strength) {
    case EditorHighlightStrength::subtle: return {0.16, 0.24};
    case EditorHighlightStrength::standard: return {0.18, 0.34};
    case EditorHighlightStrength::strong: return {0.24, 0.44};
    }
    // Reached only by a value outside the enumerators, which gets the same band as standard.
    return {0.18, 0.34};
}

std::optional<QColor> normalizeHighlight(const std::optional<QColor> &color)
{
    if (!color || !color->isValid())
        return std::nullopt;
    const QColor hsv = color->toHsv();
    // A grey has no hue and reports -1, which becomes 0, the hue of red; the saturation floor
    // below then gives it a faint tint.
    const float hue = std::max(hsv.hsvHueF(), 0.0f);
    const auto [minAlpha, maxAlpha] = alphaBand(current());
    const double saturation = std::clamp(double(hsv.hsvSaturationF()), 0.18, 0.88);
    const double brightness = std::max(double(hsv.valueF()), 0.76);
    // With the standard band an opaque colour drops to 0.34 and one at 0.1 rises to 0.18.
    const double alpha = std::clamp(double(hsv.alphaF()), minAlpha, maxAlpha);
    return QColor::fromHsvF(hue, float(saturation), float(brightness), float(alpha));
}

} // namespace EditorHighlightStrengths
