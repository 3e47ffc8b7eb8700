#pragma once

#include "Models/ShapeEngine/QuillNoteShape.h"

#include <QList>

namespace ShapeFixtures {

// A plain shape with fixed colours, for tests that set what they need.
QuillNoteShape shape(QuillNoteShapeType type, const QRectF &frame);

// One shape of each of the 33 types on a grid of 6 columns, 120 × 80 each:
// every fourth rotated, every third with text; plus two connectors joining
// the first shapes. `selected` gets the ids of a few of them.
QList<QuillNoteShape> allTypes(QList<QUuid> *selected = nullptr);

} // namespace ShapeFixtures
