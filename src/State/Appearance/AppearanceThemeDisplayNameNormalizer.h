#pragma once

#include <QString>
#include <QVariantMap>

// Repairs display names that earlier versions gave their themes.
namespace AppearanceThemeDisplayNameNormalizer {

// Compares the name trimmed and lower-cased with the legacy names; any other
// name comes back exactly as given.
QString normalized(const QString &name);
// A bundle dictionary with its "name" and the "name" of its "light" and
// "dark" dictionaries normalised; values of other types are left alone.
QVariantMap normalizedThemeDictionary(const QVariantMap &bundle);

} // namespace AppearanceThemeDisplayNameNormalizer
