#pragma once

#include "QuillNoteShape.h"

#include <QList>
#include <QPointF>

// Read-only questions about a note's shape list. Indexes are into the list.
namespace ShapeQueries {

// Every shape answers clicks within at least 28 × 28 points, and at least 8
// points beyond its frame.
constexpr double minimumHitSize = 28;
constexpr double minimumHitMargin = 8;

// The shape under a document point, or -1: highest zIndex first, equal ones
// in list order; frames first, then the grown hit areas. Frames are tested
// unrotated, locked shapes like any other.
qsizetype shapeAtPoint(const QList<QuillNoteShape> &shapes, const QPointF &point);

// The shapes sharing the shape's group, in list order; the shape alone when
// it has no group or no listed shape shares it.
QList<QuillNoteShape> groupedShapes(const QList<QuillNoteShape> &shapes, const QuillNoteShape &shape);

// Indexes in drawing order: ascending zIndex, equal ones in list order.
QList<qsizetype> drawingOrder(const QList<QuillNoteShape> &shapes);

} // namespace ShapeQueries
