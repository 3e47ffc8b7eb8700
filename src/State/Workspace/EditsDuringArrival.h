#pragma once

#include "AppState.h"
#include "NoteIdIndex.h"

// What the workspace changed while a large project's notes arrived, laid over
// the arrived notes once merged, so no edit is lost and no note comes twice:
// every note held now stands as it is held (one the merge lacks, created
// meanwhile, comes after the arrived ones), and each container's order
// changed since the merge began stands, with the arrived notes of that
// container it leaves out where reconciling the stored order put them.
namespace EditsDuringArrival {

void keep(QList<NoteRecord> &arrived, NoteIdIndex &arrivedIDs, AppState::IdListMap &arrivedOrder,
          const QList<NoteRecord> &held, const AppState::IdListMap &heldOrder, const AppState::IdListMap &orderAtMerge);

} // namespace EditsDuringArrival
