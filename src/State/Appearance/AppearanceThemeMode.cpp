/*
 * Converts a theme mode to its stored text and back; unknown text yields no mode, so the library's
 * load() keeps the mode it has.
 */
#include "AppearanceThemeMode.h"

namespace AppearanceThemeModes {

QString rawValue(AppearanceThemeMode mode)
{
    return mode == AppearanceThemeMode::light ? QStringLiteral("Light") : QStringLiteral("Dark");
}

std::optional<AppearanceThemeMode> fromRawValue(const QString &text)
{
    if (text == QLatin1String("Light"))
        return AppearanceThemeMode::light;
    if (text == QLatin1String("Dark"))
        return AppearanceThemeMode::dark;
    return std::nullopt;
}

} // namespace AppearanceThemeModes
