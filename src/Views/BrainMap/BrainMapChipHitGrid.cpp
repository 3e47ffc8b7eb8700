/*
 * Files each rectangle's index under the 48-point cells it touches, so a lookup tests only the
 * rectangles of one cell; rebuild() has to run again whenever the rectangles change.
 */
#include "BrainMapChipHitGrid.h"

#include <cmath>

quint64 BrainMapChipHitGrid::cellKey(int column, int row)
{
    // Going through quint32 keeps a negative row from spilling its sign bits into the column's
    // half.
    return (quint64(quint32(column)) << 32) | quint32(row);
}

void BrainMapChipHitGrid::rebuild(const QList<QRectF> &rects, const QRectF &bounds)
{
    m_rects = rects;
    m_cells.clear();
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF rect = rects[i].intersected(bounds);
        if (rect.isEmpty())
            continue;
        // floor() rather than a plain cast, so that -10 falls in cell -1 and not 0. A span from 40
        // to 100 covers cells 0 to 2.
        const int left = int(std::floor(rect.left() / cellSize)), right = int(std::floor(rect.right() / cellSize));
        const int top = int(std::floor(rect.top() / cellSize)), bottom = int(std::floor(rect.bottom() / cellSize));
        for (int column = left; column <= right; ++column) {
            for (int row = top; row <= bottom; ++row)
                m_cells[cellKey(column, row)].append(i);
        }
    }
}

int BrainMapChipHitGrid::itemAt(QPointF point) const
{
    // Converting an infinity or NaN to int is undefined.
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return -1;
    const auto found =
        m_cells.constFind(cellKey(int(std::floor(point.x() / cellSize)), int(std::floor(point.y() / cellSize))));
    if (found == m_cells.constEnd())
        return -1;
    // Filed in drawing order, so the last match is the topmost.
    for (auto it = found->crbegin(); it != found->crend(); ++it) {
        if (m_rects[*it].contains(point))
            return *it;
    }
    return -1;
}
