/*
 * Paints a glass card in two passes: paintBackground lays down the blurred backdrop, the shadow
 * and the fill, and paintRim strokes a fading line along the edge. Both build the same rounded
 * shape from the corner radius, so fill and rim follow one outline. With reduce set, a plain
 * window-colour fill replaces the backdrop blur and the glass, while the shadow stays.
 */
#include "VisualEffectView.h"

#include "BackdropBlur.h"
#include "GlassPainter.h"
#include "QuillPaneChrome.h"
#include "SoftShadow.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace QuillGlassCard {

namespace {

QuillPaneRoundedCornerShape cardShape(double cornerRadius)
{
    return {cornerRadius, true, true, true, true, 0};
}

QColor withOpacity(QColor color, double opacity)
{
    // The finite test comes first because std::clamp would pass a NaN through; such an opacity
    // becomes 0, fully transparent, and 1.4 becomes 1.
    color.setAlphaF(float(std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0));
    return color;
}

} // namespace

QLinearGradient rimGradient(const QRectF &rect, const QColor &primary, double strokeOpacity)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, withOpacity(primary, strokeOpacity));
    gradient.setColorAt(1, withOpacity(primary, strokeOpacity * rimFade));
    return gradient;
}

void paintBackground(QPainter &painter, const QRectF &rect, const QPalette &palette, double cornerRadius, bool reduce,
                     BackdropBlur *blur)
{
    const QuillPaneRoundedCornerShape shape = cardShape(cornerRadius);
    // Read before the shadow falls on what lies beneath.
    if (blur && !reduce)
        blur->paint(painter, shape.path(rect));
    SoftShadow::paint(painter, shape, rect, shadowRadius, QPointF(0, shadowOffsetY),
                      withOpacity(Qt::black, shadowOpacity));
    const QPainterPath outline = shape.path(rect);
    if (reduce) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline, palette.color(QPalette::Window));
        painter.restore();
        // Returning here keeps the glass layer off the plain fill.
        return;
    }
    // Always at full strength: the pane surface's glass layer at t = 1.
    GlassPainter::paint(painter, outline, palette, QuillPaneSurface::glassLayerOpacity(1));
}

void paintRim(QPainter &painter, const QRectF &rect, const QPalette &palette, double cornerRadius, double strokeOpacity)
{
    const QColor primary = palette.color(QPalette::WindowText);
    QPen pen(QBrush(rimGradient(rect, primary, strokeOpacity)), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is 1 wide and centred on the path, so an inset of 0.5 keeps its outer half within
    // the card's rectangle.
    painter.drawPath(cardShape(cornerRadius).inset(0.5).path(rect));
    painter.restore();
}

} // namespace QuillGlassCard
