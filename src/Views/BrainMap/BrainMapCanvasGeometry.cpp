/*
 * Stateless functions that turn graph positions into view points and give edges their width,
 * curve, bounds and opacity.
 */
#include "BrainMapCanvasGeometry.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace BrainMapCanvasGeometry {

QPointF screenPoint(QPointF world, QSizeF viewSize, double zoom, QPointF pan)
{
    return QPointF(viewSize.width() / 2 + zoom * world.x() + pan.x(), viewSize.height() / 2 + zoom * world.y() + pan.y());
}

double densityFactor(qsizetype activeEdgeCount)
{
    if (activeEdgeCount >= 5000)
        return 0.58;
    if (activeEdgeCount >= 1500)
        return 0.78;
    return 1.0;
}

double sameNoteWidth(double zoom)
{
    return std::clamp(zoom, 0.55, 1.0);
}

double sameTagWidth(double zoom)
{
    // Zoom 1 gives 1.15; the limits take hold below a zoom of about 0.65 and above about 1.17.
    return std::clamp(1.15 * zoom, 0.75, 1.35);
}

QPointF controlPoint(QPointF source, QPointF target)
{
    const QPointF mid = (source + target) / 2;
    const QPointF d = target - source;
    // The floor of 1 avoids a division by zero when both ends coincide; the control point is then
    // the midpoint.
    const double length = std::max(std::hypot(d.x(), d.y()), 1.0);
    // From (0, 0) to (100, 0) the bend is 12 and the control point (50, 12); from a length of 200
    // on it stays 24.
    const double bend = std::min(0.12 * length, maximumBend);
    return QPointF(mid.x() - d.y() / length * bend, mid.y() + d.x() / length * bend);
}

QRectF edgeBounds(QPointF source, QPointF target, double width)
{
    const QPointF c = controlPoint(source, target);
    const double left = std::min({source.x(), c.x(), target.x()});
    const double right = std::max({source.x(), c.x(), target.x()});
    const double top = std::min({source.y(), c.y(), target.y()});
    const double bottom = std::max({source.y(), c.y(), target.y()});
    // Half the stroke lies on either side of the curve, and one more point leaves slack. It also
    // keeps a level edge from having an empty rectangle.
    const double reach = width / 2 + 1;
    return QRectF(QPointF(left - reach, top - reach), QPointF(right + reach, bottom + reach));
}

double baseOpacity(BrainMapEdge::EdgeType type, const QString &sourceTag, const QString &targetTag,
                   const std::optional<QString> &highlightedTag, double sameNoteOpacity, double sameTagOpacity)
{
    if (highlightedTag && sourceTag != *highlightedTag && targetTag != *highlightedTag)
        return offHighlightOpacity;
    return type == BrainMapEdge::EdgeType::sameTag ? sameTagOpacity : sameNoteOpacity;
}

} // namespace BrainMapCanvasGeometry
