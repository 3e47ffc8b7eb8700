/*
 * Deletes a folder with the folders below it and moves their notes to the Trash. The subtree is
 * collected once, and the note moves, order lists, folder list, expansion state and selection are
 * all filtered by that set. Memory is changed first; the moved notes' rows, the folders' erasure
 * and the layout are then handed over for storage in one call.
 */
#include "AppState.h"

#include "AppStateSupport.h"

#include "Models/Store/PersistenceController.h"

#include "Platform/MainThread.h"

QSet<UuidKey> AppState::folderSubtreeIDs(const QUuid &root) const
{
    assertMainThread();
    QSet<UuidKey> subtree{root};
    // Breadth first over the parent links; an id already taken is not
    // entered again, so a cycle in damaged data still ends.
    QList<QUuid> pending{root};
    // Each pass looks for the children of one parent. With A holding B and B holding C, the queue
    // yields A, B, C and the set ends with all three.
    while (!pending.isEmpty()) {
        const QUuid parent = pending.takeFirst();
        for (const FolderRecord &folder : m_folders) {
            if (folder.parentFolderID == parent && !subtree.contains(folder.id)) {
                subtree.insert(folder.id);
                pending.append(folder.id);
            }
        }
    }
    return subtree;
}

void AppState::deleteFolder(const QUuid &id)
{
    assertMainThread();
    // The Trash is where the notes are moved to, so it must outlive the call.
    if (id == FolderRecord::trashFolderID)
        return;
    // `id` may be a folder's own, which the change below frees.
    const QSet<UuidKey> subtree = folderSubtreeIDs(QUuid(id));
    // Its notes not here yet are read now and go to the Trash with the
    // others; their arriving copies give way to these.
    if (m_notesArriving && m_persistenceController)
        takeNotesAhead(AppStateSupport::everyNoteOf(subtree));
    // The indexes serve the change to the note list itself; the order, selection and storage steps
    // after it go by ID.
    QList<QUuid> movedIDs;
    QList<qsizetype> moved;
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (subtree.contains(m_notes.at(i).folderID)) {
            movedIDs.append(m_notes.at(i).id);
            moved.append(i);
        }
    }
    const QDateTime time = now();
    ensureTrashFolderExists();

    modifyNotesAt(moved, [&](QList<NoteRecord> &notes) {
        for (const qsizetype index : moved) {
            notes[index].folderID = FolderRecord::trashFolderID;
            notes[index].updatedAt = time;
        }
    });
    modifyNoteOrderByFolder([&](IdListMap &order) {
        // Notes are prepended one by one, so the last one collected ends up on top: moving a and b
        // into [x] gives [b, a, x]. `listed` keeps a note already in the Trash order from being
        // entered twice.
        QList<QUuid> trash = order.value(FolderRecord::trashFolderID);
        QSet<UuidKey> listed(trash.cbegin(), trash.cend());
        for (const QUuid &moved : movedIDs) {
            if (!listed.contains(moved)) {
                trash.prepend(moved);
                listed.insert(moved);
            }
        }
        order.insert(FolderRecord::trashFolderID, trash);
        for (const QUuid &folder : subtree)
            order.remove(folder);
    });
    modifyChildFolderOrder([&subtree](IdListMap &order) {
        for (const QUuid &folder : subtree)
            order.remove(folder);
        // The deleted folder's ID also stands in the child list of its surviving parent, which
        // removing the subtree's own keys does not reach.
        for (auto it = order.begin(); it != order.end(); ++it)
            it->removeIf([&subtree](const QUuid &child) { return subtree.contains(child); });
    });
    modifyFolders([&subtree](QList<FolderRecord> &folders) {
        folders.removeIf([&subtree](const FolderRecord &folder) { return subtree.contains(folder.id); });
    });
    QList<QUuid> rootOrder = m_rootFolderOrder;
    rootOrder.removeIf([&subtree](const QUuid &folder) { return subtree.contains(folder); });
    setRootFolderOrder(std::move(rootOrder));
    QSet<UuidKey> expanded = m_expandedFolderIDs;
    expanded.removeIf([&subtree](const QUuid &folder) { return subtree.contains(folder); });
    setExpandedFolderIDs(std::move(expanded));

    if (m_selectedFolderID && subtree.contains(*m_selectedFolderID))
        setSelectedFolderID(std::nullopt);
    if (m_selectedNoteID && movedIDs.contains(*m_selectedNoteID))
        selectFirstFilteredNote();
    // The notes are looked up again, so the rows carry the Trash folder and the new time. The
    // extra place reserved is for the erasure.
    std::vector<PendingStoreWrites::Write> rows;
    rows.reserve(movedIDs.size() + 1);
    for (const QUuid &moved : movedIDs) {
        if (const NoteRecord *note = findNote(moved))
            rows.emplace_back(*note);
    }
    rows.emplace_back(PendingStoreWrites::Erasure{{}, QList<QUuid>(subtree.cbegin(), subtree.cend())});
    persistRowsAndLayout(std::move(rows));
}
