#pragma once

#include "AppState.h"
#include "NoteIdIndex.h"

// What the workspace changed while a large project's notes arrived, laid over
// the arrived notes once merged, so no edit is lost and no note comes twice:
// every note held now stands as it is held (one the merge lacks, created
// meanwhile, comes after the arrived ones), and each container's order
// changed since the merge began stands, with the arrived notes of that
// container it leaves out where reconciling the stored order put them, and
// a container taken away meanwhile (a folder deleted) has no order.
namespace EditsDuringArrival {

void keep(QList<NoteRecord> &arrived, NoteIdIndex &arrivedIDs, AppState::IdListMap &arrivedOrder,
          const QList<NoteRecord> &held, const AppState::IdListMap &heldOrder, const AppState::IdListMap &orderAtMerge);

// Takes the erased notes out of the arrived ones and their orders.
void drop(QList<NoteRecord> &arrived, NoteIdIndex &arrivedIDs, AppState::IdListMap &arrivedOrder, const QSet<UuidKey> &erased);

} // namespace EditsDuringArrival
