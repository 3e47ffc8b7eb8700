#pragma once

#include <QIcon>
#include <QString>

// Stored icon strings name symbols ("sf:trash"); here each maps to a
// freedesktop theme icon. An unknown symbol gives a null icon.
namespace SystemSymbolIcons {

// The theme icon name for a symbol, empty when the table has none.
QString themeIconName(const QString &symbolName);
QIcon icon(const QString &symbolName);

} // namespace SystemSymbolIcons
