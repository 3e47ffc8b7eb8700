#include "EditsDuringArrival.h"

#include <QSet>

namespace EditsDuringArrival {

void keep(QList<NoteRecord> &arrived, NoteIdIndex &arrivedIDs, AppState::IdListMap &arrivedOrder,
          const QList<NoteRecord> &held, const AppState::IdListMap &heldOrder, const AppState::IdListMap &orderAtMerge)
{
    // Containers given a note the merge did not have: their order lacks it.
    QSet<UuidKey> gaining;
    for (const NoteRecord &note : held) {
        const qsizetype at = arrivedIDs.find(arrived, note.id);
        if (at < 0) {
            arrivedIDs.add(note.id, arrived.size());
            arrived.append(note);
            gaining.insert(note.folderID);
        } else if (arrived.at(at) != note) {
            arrived[at] = note;
        }
    }
    for (auto list = heldOrder.cbegin(); list != heldOrder.cend(); ++list) {
        const QUuid &container = list.key();
        // A list nobody changed is still shared with the one the merge began from.
        if (!gaining.contains(container) && orderAtMerge.value(container) == list.value())
            continue;
        const QList<QUuid> merged = arrivedOrder.value(container);
        const QSet<UuidKey> wasMerged(merged.cbegin(), merged.cend());
        QList<QUuid> kept;
        kept.reserve(list->size() + merged.size());
        QSet<UuidKey> listed;
        // The arrived notes the list leaves out go where reconciling the
        // stored order put them: after its last note the merge had listed.
        qsizetype leftOutAt = 0;
        for (const QUuid &id : *list) {
            if (arrivedIDs.find(arrived, id) < 0 || listed.contains(id))
                continue;
            kept.append(id);
            listed.insert(id);
            if (wasMerged.contains(id))
                leftOutAt = kept.size();
        }
        QList<QUuid> leftOut;
        for (const QUuid &id : merged) {
            const qsizetype at = arrivedIDs.find(arrived, id);
            if (at >= 0 && arrived.at(at).folderID == container && !listed.contains(id))
                leftOut.append(id);
        }
        arrivedOrder.insert(container, kept.mid(0, leftOutAt) + leftOut + kept.mid(leftOutAt));
    }
    for (auto list = orderAtMerge.cbegin(); list != orderAtMerge.cend(); ++list) {
        if (!heldOrder.contains(list.key()))
            arrivedOrder.remove(list.key());
    }
}

void drop(QList<NoteRecord> &arrived, NoteIdIndex &arrivedIDs, AppState::IdListMap &arrivedOrder, const QSet<UuidKey> &erased)
{
    if (erased.isEmpty())
        return;
    if (arrived.removeIf([&erased](const NoteRecord &note) { return erased.contains(note.id); }) > 0)
        arrivedIDs.forget();
    for (auto list = arrivedOrder.begin(); list != arrivedOrder.end(); ++list)
        list->removeIf([&erased](const QUuid &id) { return erased.contains(id); });
}

} // namespace EditsDuringArrival
