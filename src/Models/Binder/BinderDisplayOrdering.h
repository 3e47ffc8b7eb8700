#pragma once

#include "BinderLayoutSnapshot.h"
#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QList>

// The binder order of a project that has no stored layout: folders in the
// order they were made, the most recently changed notes first, and the
// top-level folders open. Pure; every sort is stable.
namespace BinderDisplayOrdering {

BinderLayoutSnapshot defaultLayout(const QList<FolderRecord> &folders, const QList<NoteRecord> &notes);

}
