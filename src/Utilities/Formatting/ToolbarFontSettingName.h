#pragma once

#include <QFont>
#include <QString>

// The sentinel family that stands for the system font in stored font settings.
inline const QString systemFontSettingName = QStringLiteral(".AppleSystemUIFont");

// The name under which a font is shown and stored as a font setting: "Menlo" for
// the monospaced editor font, the system sentinel for the system font, else the family.
QString toolbarFontSettingName(const QFont &font);
