#include "FocusRing.h"

#include "ColorContrast.h"

#include <QPainter>
#include <QPalette>

namespace FocusRing {

QColor color(const QPalette &palette)
{
    return ColorContrast::firstReadable({palette.color(QPalette::Highlight), palette.color(QPalette::WindowText)},
                                        palette.color(QPalette::Window), ColorContrast::iconMinimum);
}

void paint(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    const qreal inset = width / 2;
    const QRectF ring = bounds.adjusted(inset, inset, -inset, -inset);
    const qreal rounding = std::min({radius, ring.width() / 2, ring.height() / 2});
    painter.drawRoundedRect(ring, rounding, rounding);
    painter.restore();
}

void paintWithHalo(QPainter &painter, const QRectF &bounds, qreal radius, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.color(QPalette::Window), 1));
    const QRectF halo = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal rounding = std::min({radius, halo.width() / 2, halo.height() / 2});
    painter.drawRoundedRect(halo, rounding, rounding);
    painter.restore();
    paint(painter, bounds.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1), color(palette));
}

} // namespace FocusRing
