/*
 * Renumbers a shape list when its zIndex values leave too little room at either end of the 64-bit
 * range.
 */
#include "ShapeOrder.h"

#include "ShapeQueries.h"

#include <algorithm>
#include <limits>

namespace ShapeOrder {

bool makeRoom(QList<QuillNoteShape> &shapes, qint64 count)
{
    if (shapes.isEmpty())
        return false;
    const auto [lowest, highest] = std::minmax_element(
        shapes.cbegin(), shapes.cend(), [](const QuillNoteShape &a, const QuillNoteShape &b) { return a.zIndex < b.zIndex; });
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    count = std::max<qint64>(count, 1);
    // The count is moved to the limit's side, since highest + count could overflow. With the
    // highest at top - 2, a count of 2 still fits above, while 3 renumbers.
    if (highest->zIndex <= top - count && lowest->zIndex >= bottom + count)
        return false;
    const QList<qsizetype> order = ShapeQueries::drawingOrder(shapes);
    for (qsizetype position = 0; position < order.size(); ++position)
        shapes[order[position]].zIndex = position;
    return true;
}

} // namespace ShapeOrder
