/*
 * Holds the small drawing helpers that the round controls share, so that their shadows, symbols
 * and tints come out alike. Colours are taken from the widget's palette at the time of the call.
 */
#include "PaneChromePainting.h"

#include "Utilities/Painting/ChromeIconTint.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Utilities/Painting/SoftShadow.h"
#include "Views/Editor/Formatting/ToolbarSymbolButton.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace PaneChromePainting {

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor accentColor(const QWidget *widget)
{
    return widget->palette().color(QPalette::Highlight);
}

void paintCircleShadow(QPainter &painter, const QRectF &circle, double radius, double dy, const QColor &color)
{
    QuillPaneRoundedCornerShape shape;
    // A radius of half the width makes the rounded rectangle a circle, provided the rectangle is
    // square.
    shape.radius = circle.width() / 2;
    SoftShadow::paint(painter, shape, circle, radius, QPointF(0, dy), color);
}

void paintSymbol(QPainter &painter, const QWidget *widget, const QRectF &rect, const QString &symbolName,
                 int pointSize, double opacity)
{
    const QColor tint = chromeIconTint(widget->palette().color(QPalette::WindowText));
    const QPixmap symbol =
        ToolbarSymbolButton::tintedSymbol(symbolName, pointSize, tint, widget->devicePixelRatioF());
    // A symbol that yields no pixmap draws nothing.
    if (symbol.isNull())
        return;
    // Pixmap sizes count device pixels. Dividing by the ratio gives the logical size: 22 pixels at
    // a ratio of 2 are drawn 11 wide.
    const QSizeF size = QSizeF(symbol.size()) / symbol.devicePixelRatio();
    QRectF target(QPointF(), size);
    target.moveCenter(rect.center());
    painter.save();
    // Multiplied into the painter's own opacity, so a fade set by the caller still holds;
    // restore() then brings that back.
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawPixmap(target, symbol, QRectF(symbol.rect()));
    painter.restore();
}

} // namespace PaneChromePainting
