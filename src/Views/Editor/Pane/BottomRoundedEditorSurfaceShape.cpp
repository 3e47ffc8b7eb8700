/*
 * Builds the outline as one closed path and tells, from rectangle tests alone, whether an area
 * keeps clear of it. Both functions limit the radius to half the smaller side of the rectangle
 * they work on.
 */
#include "BottomRoundedEditorSurfaceShape.h"

#include <algorithm>

namespace BottomRoundedEditorSurfaceShape {

QPainterPath path(const QRectF &rect, qreal radius, qreal inset)
{
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    QPainterPath outline;
    // An inset that uses up the rectangle gives an empty path. Returning here also keeps the upper
    // bound below from going negative, which std::clamp does not allow.
    if (r.width() <= 0 || r.height() <= 0)
        return outline;
    const qreal rad = std::clamp(radius, qreal(0), std::min(r.width(), r.height()) / 2);
    // The circle's cubic approximation constant.
    const qreal k = 0.5522847498 * rad;
    outline.moveTo(r.topLeft());
    outline.lineTo(r.topRight());
    outline.lineTo(r.right(), r.bottom() - rad);
    outline.cubicTo(r.right(), r.bottom() - rad + k, r.right() - rad + k, r.bottom(), r.right() - rad, r.bottom());
    outline.lineTo(r.left() + rad, r.bottom());
    outline.cubicTo(r.left() + rad - k, r.bottom(), r.left(), r.bottom() - rad + k, r.left(), r.bottom() - rad);
    outline.closeSubpath();
    return outline;
}

bool holdsAwayFromEdge(const QRectF &rect, qreal radius, const QRectF &area, qreal margin)
{
    if (!rect.adjusted(margin, margin, -margin, -margin).contains(area))
        return false;
    // The whole square of each rounded corner counts as near the edge.
    const qreal rad = std::clamp(radius, qreal(0), std::min(rect.width(), rect.height()) / 2);
    // For a 100 by 100 rectangle at the origin, radius 10 and margin 2, the squares are 12 wide
    // and start at y 88.
    const qreal side = rad + margin;
    const QRectF bottomLeft(rect.left(), rect.bottom() - side, side, side);
    const QRectF bottomRight(rect.right() - side, rect.bottom() - side, side, side);
    return !area.intersects(bottomLeft) && !area.intersects(bottomRight);
}

} // namespace BottomRoundedEditorSurfaceShape
