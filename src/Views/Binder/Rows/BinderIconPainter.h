#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QPainter;
class QRect;

// Draws a stored icon string into a square: symbols from the icon theme,
// emoji and text as text, imported images through BinderIconStorage's checked
// and cached loading. Shared by the binder's rows and the outline pages.
namespace BinderIconPainter {

struct Style {
    QFont emojiFont;
    QColor emojiColor;
    QFont textFont;
    QColor textColor;
    // Symbols are drawn in this one colour when it is valid, else as themed.
    QColor symbolColor;
};

// An absent or empty string draws the fallback symbol, and so does an image
// that does not load; an unknown symbol draws nothing. Text wider than the
// square spills over both sides.
void paint(QPainter *painter, const QRect &square, const std::optional<QString> &iconName,
           const QString &fallbackSystemSymbol, const Style &style);

// A symbol alone, in one colour (as themed when `color` is invalid).
void paintSymbol(QPainter *painter, const QRect &square, const QString &name, const QColor &color);

} // namespace BinderIconPainter
