/*
 * Tints a shape like glass in two steps: paint() fills it with the window colour, then hands the
 * same opacity to paintLight(), which lays a fading white highlight and a light edge on top.
 * Opacities are held to 0…1, and at 0 nothing is drawn.
 */
#include "GlassPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace GlassPainter {

namespace {

double held(double opacity)
{
    return std::clamp(opacity, 0.0, 1.0);
}

} // namespace

void paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette, double opacity)
{
    const double alpha = held(opacity);
    if (alpha <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette.color(QPalette::Window);
    fill.setAlphaF(alpha);
    painter.fillPath(shape, fill);
    painter.restore();
    paintLight(painter, shape, alpha);
}

void paintLight(QPainter &painter, const QPainterPath &shape, double opacity)
{
    const double alpha = held(opacity);
    if (alpha <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF band = highlightBand(shape.boundingRect());
    // The fade spans the band, not the shape: a shape 30 points high fades out over its 30 points,
    // a taller one over at most 48.
    QLinearGradient highlight(band.topLeft(), band.bottomLeft());
    highlight.setColorAt(0, QColor(255, 255, 255, static_cast<int>(28 * alpha)));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    // Only the top band holds any highlight; filling the whole shape would
    // blend nothing over the rest of it at full cost.
    painter.save();
    // Intersecting keeps a clip the caller has already set in force.
    painter.setClipRect(band, Qt::IntersectClip);
    painter.fillPath(shape, highlight);
    painter.restore();

    QColor edge(255, 255, 255, static_cast<int>(40 * alpha));
    // The pen is centred on the outline, so half of the line falls outside the shape.
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

QRectF highlightBand(const QRectF &bounds)
{
    return QRectF(bounds.left(), bounds.top(), bounds.width(), std::min(bounds.height(), 48.0));
}

} // namespace GlassPainter
