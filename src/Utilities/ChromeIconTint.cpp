#include "ChromeIconTint.h"

#include "Platform/UserDefaults.h"

#include <algorithm>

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
        return float(std::clamp(defaults.doubleValue(key, fallbackValue), 0.0, 1.0));
    };
    return QColor::fromRgbF(component(ChromeIconTint::redKey, 0.95), component(ChromeIconTint::greenKey, 0.95),
                            component(ChromeIconTint::blueKey, 0.97), component(ChromeIconTint::alphaKey, 1.0));
}
