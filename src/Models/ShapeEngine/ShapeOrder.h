#pragma once

#include "QuillNoteShape.h"

#include <QList>

// The order numbers (zIndex) of a note's shapes. A stored number may sit at
// either end of the 64-bit range; before a number above the highest or below
// the lowest is given out, the layer is renumbered so that none wraps round.
namespace ShapeOrder {

// When fewer than `count` numbers are free above the highest or below the
// lowest, renumbers every shape 0, 1, 2… in drawing order (ascending zIndex,
// equal ones in list order) and returns true.
bool makeRoom(QList<QuillNoteShape> &shapes, qint64 count);

} // namespace ShapeOrder
