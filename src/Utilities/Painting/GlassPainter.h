#pragma once

#include <QColor>
#include <QPainterPath>

class QPainter;
class QPalette;

// Stands in for the platform's glass material, which has no blur here: a
// translucent fill of the window colour at the given opacity, a faint
// highlight along the top and a 1-point light edge.
namespace GlassPainter {

void paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette, double opacity);

} // namespace GlassPainter
