#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

// Stored icon strings name symbols ("sf:trash"); here each maps to a
// freedesktop theme icon. An unknown symbol gives a null icon.
namespace SystemSymbolIcons {

// The theme icon name for a symbol, empty when the table has none.
QString themeIconName(const QString &symbolName);
QIcon icon(const QString &symbolName);
// The symbol at `size` filled with `color` wherever it has coverage (its
// edges keep their softness); null for an unknown symbol. The theme's drawing
// is the one made for `size` (small sizes have simpler ones), drawn at
// `size` × `devicePixelRatio` device pixels, so it is as sharp at 2× as at 1×.
QPixmap tintedPixmap(const QString &symbolName, QSize size, qreal devicePixelRatio, const QColor &color);
// The same with the drawing Qt's own theme lookup picks, the pixels of
// QIcon::fromTheme(themeIconName(symbolName)).pixmap(size, devicePixelRatio)
// tinted, found without Qt's slower reading of the theme: where no drawing is
// made for `size`, the nearest in device pixels, a smaller one made for twice
// its scale among them.
QPixmap tintedThemePixmap(const QString &symbolName, QSize size, qreal devicePixelRatio, const QColor &color);
// An icon that draws tintedPixmap at whatever size and pixel ratio it is
// asked for; disabled, at a third of the colour's opacity; selected (a
// list's chosen row), in `selectedColor` when given. Null for an unknown
// symbol.
QIcon tintedIcon(const QString &symbolName, const QColor &color, const std::optional<QColor> &selectedColor = std::nullopt);
// Starts reading the icon theme's index, and those it inherits, and loading
// the icon engine that draws SVG files, on a worker thread; the first symbol
// drawn takes them from there. Call on the main thread once the application
// object exists, well before the first paint.
void loadThemeAhead();

} // namespace SystemSymbolIcons
