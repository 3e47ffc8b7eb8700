/*
 * Answers questions about stacking, hits and groups without changing the shape list. Sorting is
 * done on indexes, so results refer to the list as passed in.
 */
#include "ShapeQueries.h"

#include <QRectF>

#include <algorithm>
#include <numeric>

namespace {

// Minimum edges inclusive, maximum edges exclusive.
bool contains(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

} // namespace

namespace ShapeQueries {

QList<qsizetype> drawingOrder(const QList<QuillNoteShape> &shapes)
{
    QList<qsizetype> order(shapes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&shapes](qsizetype a, qsizetype b) { return shapes[a].zIndex < shapes[b].zIndex; });
    return order;
}

qsizetype shapeAtPoint(const QList<QuillNoteShape> &shapes, const QPointF &point)
{
    QList<qsizetype> order(shapes.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting with > instead of reversing drawingOrder() keeps equal zIndex values in list order.
    std::stable_sort(order.begin(), order.end(),
                     [&shapes](qsizetype a, qsizetype b) { return shapes[a].zIndex > shapes[b].zIndex; });
    for (qsizetype index : order) {
        if (contains(shapes[index].frame().normalized(), point))
            return index;
    }
    // A separate second pass, so that the margin of a higher shape cannot take a click that lies
    // within a lower shape's frame.
    for (qsizetype index : order) {
        const QRectF frame = shapes[index].frame().normalized();
        // A 200 × 4 frame grows by 8 at each side and by (28 - 4) / 2 = 12 above and below, which
        // makes 216 × 28.
        const double dx = std::max(minimumHitMargin, (minimumHitSize - frame.width()) / 2);
        const double dy = std::max(minimumHitMargin, (minimumHitSize - frame.height()) / 2);
        if (contains(frame.adjusted(-dx, -dy, dx, dy), point))
            return index;
    }
    return -1;
}

QList<QuillNoteShape> groupedShapes(const QList<QuillNoteShape> &shapes, const QuillNoteShape &shape)
{
    if (!shape.groupID)
        return {shape};
    // The result holds copies, so changing them leaves the list as it is.
    QList<QuillNoteShape> group;
    for (const QuillNoteShape &other : shapes) {
        if (other.groupID == shape.groupID)
            group.append(other);
    }
    return group.isEmpty() ? QList<QuillNoteShape>{shape} : group;
}

} // namespace ShapeQueries
