#pragma once

#include <QPainterPath>
#include <QRectF>

// The editor pane's surface outline: square top corners, bottom corners
// rounded to a radius (never more than half the rectangle's smaller side).
namespace BottomRoundedEditorSurfaceShape {

QPainterPath path(const QRectF &rect, qreal radius, qreal inset = 0);

// Whether `area` lies inside the shape and at least `margin` away from its edge,
// so that painting there needs neither the outline nor a clip to the shape.
bool holdsAwayFromEdge(const QRectF &rect, qreal radius, const QRectF &area, qreal margin);

} // namespace BottomRoundedEditorSurfaceShape
