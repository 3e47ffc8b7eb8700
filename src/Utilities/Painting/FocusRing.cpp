#include "FocusRing.h"

#include "ColorContrast.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace FocusRing {

QColor color(const QPalette &palette)
{
    return ColorContrast::firstReadable({palette.color(QPalette::Highlight), palette.color(QPalette::WindowText)},
                                        palette.color(QPalette::Window), ColorContrast::iconMinimum);
}

QColor colorAgainst(const QPalette &palette, const QList<QColor> &surfaces)
{
    const auto clears = [&](const QColor &ring) {
        return std::all_of(surfaces.begin(), surfaces.end(), [&](const QColor &surface) {
            // With the margin readableOn leaves, for the ring's soft edges.
            return ColorContrast::ratio(ring, ColorContrast::composited(surface, Qt::white)) >= ColorContrast::iconMinimum * 1.1;
        });
    };
    // Each move goes further from surfaces on the same side of it, so a
    // second pass settles what the first left.
    QColor ring = palette.color(QPalette::Highlight);
    for (int pass = 0; pass < 2 && !clears(ring); ++pass) {
        for (const QColor &surface : surfaces)
            ring = ColorContrast::readableOn(ring, surface, ColorContrast::iconMinimum);
    }
    if (clears(ring))
        return ring;
    // Surfaces on both sides of the accent: a text colour of the palette may
    // still stand apart from them all.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::HighlightedText}) {
        if (clears(palette.color(role)))
            return palette.color(role);
    }
    return ring;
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

void paintWithHalo(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &halo, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(halo, 1));
    const QRectF outline = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal rounding = std::min({radius, outline.width() / 2, outline.height() / 2});
    painter.drawRoundedRect(outline, rounding, rounding);
    painter.restore();
    paint(painter, bounds.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1), color);
}

} // namespace FocusRing
