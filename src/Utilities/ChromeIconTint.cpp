/*
 * Turns five preference values, an on switch and four colour components, into one icon colour, and
 * tells callers whether a given key is one of the five.
 */
#include "ChromeIconTint.h"

#include "Platform/UserDefaults.h"

namespace ChromeIconTint {

bool isChromeIconKey(const QString &key)
{
    return key == enabledKey || key == redKey || key == greenKey || key == blueKey || key == alphaKey;
}

} // namespace ChromeIconTint

QColor chromeIconTint(const QColor &fallback)
{
    const UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.boolValue(ChromeIconTint::enabledKey, false))
        return fallback;
    const auto component = [&defaults](const QString &key, double fallbackValue) {
        return float(defaults.boundedDouble(key, fallbackValue, 0, 1));
    };
    // With the fallback components alone this is an opaque, nearly white tint.
    return QColor::fromRgbF(component(ChromeIconTint::redKey, 0.95), component(ChromeIconTint::greenKey, 0.95),
                            component(ChromeIconTint::blueKey, 0.97), component(ChromeIconTint::alphaKey, 1.0));
}
