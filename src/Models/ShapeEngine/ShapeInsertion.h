#pragma once

#include "QuillNoteShape.h"

#include <QColor>
#include <QList>
#include <QRectF>

// A new floating shape as the shape picker inserts it.
namespace ShapeInsertion {

QSizeF defaultSize(QuillNoteShapeType type);

// Centred in `visibleRect` (document coordinates) but at least 20 from the
// top and left, above every shape of `existing`, in the default look: the
// accent colour as stroke and, at alpha 0.3, as fill; `textColor` for text.
QuillNoteShape makeShape(QuillNoteShapeType type, const QRectF &visibleRect, const QList<QuillNoteShape> &existing,
                         const QColor &accent, const QColor &textColor);

} // namespace ShapeInsertion
