/*
 * Picks the tint for chrome icons: the colour from the settings when it is switched on and stands
 * out enough from the surface, else the caller's fallback.
 */
#include "ChromeIconTint.h"

#include "Platform/UserDefaults.h"
#include "ColorContrast.h"

#include <QGuiApplication>
#include <QPalette>

namespace ChromeIconTint {

bool isChromeIconKey(const QString &key)
{
    return key == enabledKey || key == redKey || key == greenKey || key == blueKey || key == alphaKey;
}

} // namespace ChromeIconTint

QColor chromeIconTint(const QColor &fallback, const QColor &surface)
{
    const UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.boolValue(ChromeIconTint::enabledKey, false))
        return fallback;
    const auto component = [&defaults](const QString &key, double fallbackValue) {
        return float(defaults.boundedDouble(key, fallbackValue, 0, 1));
    };
    const QColor tint = QColor::fromRgbF(component(ChromeIconTint::redKey, 0.95), component(ChromeIconTint::greenKey, 0.95),
                                         component(ChromeIconTint::blueKey, 0.97), component(ChromeIconTint::alphaKey, 1.0));
    const QColor ground = surface.isValid() ? surface : QGuiApplication::palette().color(QPalette::Window);
    // The ground is flattened onto white and the tint onto that, so the colours compared are the
    // ones seen. A tint of opacity 0 draws as the ground itself, has a ratio of 1 and gives way to
    // the fallback.
    const QColor drawn = ColorContrast::composited(tint, ColorContrast::composited(ground, Qt::white));
    if (ColorContrast::ratio(drawn, ColorContrast::composited(ground, Qt::white)) >= ColorContrast::iconMinimum)
        return tint;
    return fallback;
}
