/*
 * Reads a rail's look from the preferences and fills the rail's shape with it. The look is a plain
 * value, which the rails store and compare to decide whether to repaint. Painting first reduces it
 * to one kind of fill, then draws that kind alone, so a colour is never laid under the glass.
 */
#include "PaneRailBackground.h"

#include "Platform/UserDefaults.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/Painting/QuillPaneChrome.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>

PaneRailLook PaneRailLook::fromDefaults(const QString &prefix, bool globalQuillEnabled)
{
    const UserDefaults &defaults = UserDefaults::standard();
    // A default-constructed look supplies the fallbacks for strength and colour, so those defaults
    // stand only in the struct.
    const PaneRailLook fallback;
    PaneRailLook look;
    // With the global switch off the result is false whatever the rail's own key says.
    look.quillEnabled = globalQuillEnabled && defaults.boolValue(prefix + QStringLiteral("quill.enabled"), true);
    look.quillStrength = defaults.doubleValue(prefix + QStringLiteral("quill.strength"), fallback.quillStrength);
    look.bgEnabled = defaults.boolValue(prefix + QStringLiteral("background.enabled"), false);
    look.bgRed = defaults.doubleValue(prefix + QStringLiteral("background.red"), fallback.bgRed);
    look.bgGreen = defaults.doubleValue(prefix + QStringLiteral("background.green"), fallback.bgGreen);
    look.bgBlue = defaults.doubleValue(prefix + QStringLiteral("background.blue"), fallback.bgBlue);
    look.bgAlpha = defaults.doubleValue(prefix + QStringLiteral("background.alpha"), fallback.bgAlpha);
    return look;
}

namespace PaneRailBackground {

Fill fill(const PaneRailLook &look)
{
    // The glass switch is settled first: with glass on at strength 0.01 the rail is clear even if
    // its background colour is enabled.
    if (look.quillEnabled)
        return look.quillStrength >= 0.02 ? Fill::glass : Fill::clear;
    return look.bgEnabled ? Fill::solid : Fill::material;
}

double glassOpacity(double strength)
{
    // Stretches 0.05…1 onto 0…1, so a strength of 0.525 gives t = 0.5 and an opacity of 0.38 +
    // 0.29 = 0.67. Strengths below 0.05 make t negative and are held at 0.38; those above 1 stay
    // at 0.96.
    const double t = (strength - 0.05) / 0.95;
    if (t >= 1)
        return 0.96;
    return 0.38 + 0.58 * std::max(t, 0.0);
}

void paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette, const PaneRailLook &look)
{
    switch (fill(look)) {
    case Fill::clear:
        // Leaves the painter untouched, so whatever lies behind the rail shows through.
        return;
    case Fill::glass:
        GlassPainter::paint(painter, shape, palette, glassOpacity(look.quillStrength));
        return;
    case Fill::solid: {
        // A colour cannot carry components outside 0…1: they are held there.
        const auto component = [](double value) { return float(std::clamp(value, 0.0, 1.0)); };
        painter.fillPath(shape, QColor::fromRgbF(component(look.bgRed), component(look.bgGreen),
                                                 component(look.bgBlue), component(look.bgAlpha)));
        return;
    }
    case Fill::material: {
        QColor material = palette.color(QPalette::Window);
        // Replaces the palette colour's own alpha with the opacity shared with the pane surface.
        material.setAlphaF(float(QuillPaneSurface::materialOpacity));
        painter.fillPath(shape, material);
        return;
    }
    }
}

} // namespace PaneRailBackground
