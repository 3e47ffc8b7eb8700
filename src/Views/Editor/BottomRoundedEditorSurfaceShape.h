#pragma once

#include <QPainterPath>
#include <QRectF>

// The editor pane's surface outline: square top corners, bottom corners
// rounded to a radius (never more than half the rectangle's smaller side).
namespace BottomRoundedEditorSurfaceShape {

QPainterPath path(const QRectF &rect, qreal radius, qreal inset = 0);

} // namespace BottomRoundedEditorSurfaceShape
