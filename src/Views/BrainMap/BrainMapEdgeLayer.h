#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class BrainMapViewModel;
class QPainter;

// The brain map's edges, drawn in one pass: each curve flattened into a few
// segments, the edges of one colour, opacity and width stroked as one path,
// and those of one opacity laid on the canvas together (where two of them
// cross, the crossing is no darker than either). Only the edges that cross
// the area asked for are drawn, and an area drawn alone matches the same area
// of a whole drawing: batches are ordered by the whole edge list, not by what
// the area holds.
namespace BrainMapEdgeLayer {

// Strokes the active edges crossing `area` (view points) onto the painter.
void render(QPainter &painter, const BrainMapViewModel &vm, QSizeF viewSize, const QRectF &area, double zoom,
            QPointF pan);

} // namespace BrainMapEdgeLayer
