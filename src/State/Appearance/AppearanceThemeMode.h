#pragma once

#include <QString>

#include <optional>

// Which variant of a theme bundle a look belongs to. Stored and shown as
// "Light" or "Dark", in exactly that case.
enum class AppearanceThemeMode { light, dark };

namespace AppearanceThemeModes {
QString rawValue(AppearanceThemeMode mode);
// Only "Light" and "Dark"; any other text, "light" included, gives none.
std::optional<AppearanceThemeMode> fromRawValue(const QString &text);
inline constexpr AppearanceThemeMode allCases[] = {AppearanceThemeMode::light, AppearanceThemeMode::dark};
} // namespace AppearanceThemeModes
