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

// The highlight and the light edge alone: what `paint` lays over its fill,
// for a caller that fills the shape itself.
void paintLight(QPainter &painter, const QPainterPath &shape, double opacity);

// The band along the top of `bounds` that the highlight covers.
QRectF highlightBand(const QRectF &bounds);

} // namespace GlassPainter
