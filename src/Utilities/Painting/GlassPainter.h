#pragma once

#include <QColor>
#include <QPainterPath>

class QPainter;
class QPalette;

// The tint of the platform's glass material: a translucent fill of the
// window colour at the given opacity, a faint highlight along the top and a
// 1-point light edge. Pane surfaces and glass cards lay a blur of what lies
// beneath under it first (BackdropBlur).
namespace GlassPainter {

void paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette, double opacity);

} // namespace GlassPainter
