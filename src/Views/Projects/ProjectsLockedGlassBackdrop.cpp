/*
 * Paints the same rectangle twice, glass first, because the translucent window colour has to fall
 * on the glass to tint it.
 */
#include "ProjectsLockedGlassBackdrop.h"

#include "Utilities/Painting/GlassPainter.h"

#include <QPainter>
#include <QPalette>

namespace ProjectsLockedGlassBackdrop {

void paint(QPainter &painter, const QRectF &rect, const QPalette &palette)
{
    QPainterPath shape;
    shape.addRect(rect);
    GlassPainter::paint(painter, shape, palette, 1.0);
    QColor window = palette.color(QPalette::Window);
    window.setAlphaF(0.18);
    painter.fillRect(rect, window);
}

} // namespace ProjectsLockedGlassBackdrop
