/*
 * Replaces known old theme names with their current ones, either for a single name or throughout a
 * bundle dictionary.
 */
#include "AppearanceThemeDisplayNameNormalizer.h"

namespace AppearanceThemeDisplayNameNormalizer {

namespace {

// The map is taken by value, so the edit stays in this copy. A missing name is not added.
QVariantMap normalizedThemeVariantDictionary(QVariantMap variant)
{
    const auto name = variant.constFind(QStringLiteral("name"));
    if (name != variant.constEnd() && name->typeId() == QMetaType::QString)
        variant.insert(QStringLiteral("name"), normalized(name->toString()));
    return variant;
}

} // namespace

// For example, " Ember Dusk " is compared as "ember dusk" and gives "AFTERGLOW", while " Forest "
// keeps its spaces.
QString normalized(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("afterglow") || key == QLatin1String("ember dusk"))
        return QStringLiteral("AFTERGLOW");
    if (key == QLatin1String("night ink") || key == QLatin1String("night-ink"))
        return QStringLiteral("MIDNIGHT");
    return name;
}

QVariantMap normalizedThemeDictionary(const QVariantMap &bundle)
{
    // The bundle keeps its name under the same key as a variant does, so one helper serves both
    // levels.
    QVariantMap result = normalizedThemeVariantDictionary(bundle);
    for (const QString &key : {QStringLiteral("light"), QStringLiteral("dark")}) {
        const auto variant = result.constFind(key);
        if (variant != result.constEnd() && variant->typeId() == QMetaType::QVariantMap)
            result.insert(key, normalizedThemeVariantDictionary(variant->toMap()));
    }
    return result;
}

} // namespace AppearanceThemeDisplayNameNormalizer
