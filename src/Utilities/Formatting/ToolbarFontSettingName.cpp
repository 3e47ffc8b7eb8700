/*
 * Gives a font's setting name, treating an empty family and the platform's general font alike as
 * the system font.
 */
#include "ToolbarFontSettingName.h"

#include <QFontDatabase>

QString toolbarFontSettingName(const QFont &font)
{
    const QString family = font.family();
    if (family == QLatin1String("Menlo"))
        return QStringLiteral("Menlo");
    if (family.isEmpty() || family == systemFontSettingName
        || family == QFontDatabase::systemFont(QFontDatabase::GeneralFont).family())
        return systemFontSettingName;
    return family;
}
