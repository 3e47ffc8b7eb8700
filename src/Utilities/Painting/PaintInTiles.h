#pragma once

#include <QRect>
#include <QSize>

#include <functional>

class QPainter;

// Qt's raster engine hands any blend of 96 spans or more to its thread pool
// and waits for it (a span is a run of pixels in one row: a row of a
// rectangle, an edge pixel of an antialiased shape, each pixel of a thin
// line). On a busy machine each hand-over waits a millisecond or more for a
// core, for work of microseconds. Drawn clipped to tiles small enough, every
// blend stays on the painting thread. Fills, antialiased shapes and lines
// along a row or a column land on the same pixels; a slanted line drawn
// without antialiasing may step a pixel apart where a tile's edge cuts it.
namespace PaintInTiles {

// Calls `draw` once per tile of `area`, the painter clipped to that tile.
// `tile` is in device pixels: at a higher pixel ratio the tiles are smaller.
// A width of 0 makes each tile a band across the whole area.
void paint(QPainter &painter, const QRect &area, QSize tile, const std::function<void()> &draw);

} // namespace PaintInTiles
