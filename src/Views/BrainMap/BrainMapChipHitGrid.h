#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>

// Finds the chip under a point among thousands: each chip's rectangle is
// filed under the grid cells it covers.
class BrainMapChipHitGrid {
public:
    static constexpr double cellSize = 48;

    // One rectangle per item, in drawing order; those outside `bounds` are
    // left out.
    void rebuild(const QList<QRectF> &rects, const QRectF &bounds);
    // The last-drawn (topmost) item whose rectangle holds the point, or -1.
    int itemAt(QPointF point) const;

private:
    static quint64 cellKey(int column, int row);

    QList<QRectF> m_rects;
    QHash<quint64, QList<int>> m_cells;
};
