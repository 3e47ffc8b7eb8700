#include "EditorFont.h"

#include <QFontDatabase>

QFont editorFont(const QString &name, double pointSize)
{
    QFont font;
    if (name == QLatin1String("Menlo") && !QFontDatabase::hasFamily(name))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    else if (name.isEmpty() || name == QLatin1String(".AppleSystemUIFont") || !QFontDatabase::hasFamily(name))
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else
        font = QFont(name);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}
