#pragma once

#include "Models/Binder/BinderSortOrder.h"
#include "BinderDisplayRow.h"

#include <QList>

// Turns the outline's visible rows into the order the binder shows.
namespace BinderRowOrdering {

// Folders keep their places; each run of note rows is sorted on its own.
// A run is split where the notes' parent or depth changes and where the
// pinned block ends, so notes of different containers never interleave.
// Stable: notes the order cannot tell apart keep their outline order.
QList<BinderDisplayRow> sortedBinderRows(const QList<BinderDisplayRow> &rows, BinderSortOrder order);

} // namespace BinderRowOrdering
