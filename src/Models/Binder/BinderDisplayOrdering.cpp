/*
 * Derives a layout from the records alone, in two passes of the same shape: folders are grouped by
 * parent, then notes by folder, and each group is sorted and becomes one entry. The groups hold
 * pointers into the two lists passed in, but only ids are copied into the result, so nothing in it
 * refers to those lists afterwards.
 */
#include "BinderDisplayOrdering.h"

#include "Platform/UuidKey.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>

namespace BinderDisplayOrdering {

BinderLayoutSnapshot defaultLayout(const QList<FolderRecord> &folders, const QList<NoteRecord> &notes)
{
    BinderLayoutSnapshot layout;

    // Group keys in first-seen order keep the output reproducible.
    QList<std::optional<QUuid>> parentOrder;
    std::map<std::optional<QUuid>, QList<const FolderRecord *>> folderGroups;
    for (const FolderRecord &folder : folders) {
        auto it = folderGroups.find(folder.parentFolderID);
        if (it == folderGroups.end()) {
            parentOrder.append(folder.parentFolderID);
            it = folderGroups.emplace(folder.parentFolderID, QList<const FolderRecord *>{}).first;
        }
        it->second.append(&folder);
        // The trash stays closed even at the top level. Expanded ids follow the input order, not
        // the creation order.
        if (!folder.parentFolderID && folder.id != FolderRecord::trashFolderID)
            layout.expandedFolderIDs.append(folder.id);
    }
    for (const auto &parent : parentOrder) {
        QList<const FolderRecord *> group = folderGroups.at(parent);
        // The trash is dropped only after grouping, so a parent whose sole child it is still gets
        // an entry, with an empty child list.
        group.removeIf([](const FolderRecord *f) { return f->id == FolderRecord::trashFolderID; });
        std::stable_sort(group.begin(), group.end(),
                         [](const FolderRecord *a, const FolderRecord *b) { return a->createdAt < b->createdAt; });
        BinderFolderOrderEntry entry;
        entry.parentFolderID = parent;
        for (const FolderRecord *folder : group)
            entry.childFolderIDs.append(folder->id);
        layout.folderOrderEntries.append(entry);
    }

    QList<QUuid> folderOrder;
    // QHash iterates in no fixed order, so folderOrder carries the sequence of the note entries.
    QHash<UuidKey, QList<const NoteRecord *>> noteGroups;
    for (const NoteRecord &note : notes) {
        auto it = noteGroups.find(note.folderID);
        if (it == noteGroups.end()) {
            folderOrder.append(note.folderID);
            it = noteGroups.insert(note.folderID, {});
        }
        it->append(&note);
    }
    for (const QUuid &folderID : folderOrder) {
        QList<const NoteRecord *> group = noteGroups.value(folderID);
        // Update times 5, 9, 9 come out as 9, 9, 5, the two nines in their input order.
        std::stable_sort(group.begin(), group.end(),
                         [](const NoteRecord *a, const NoteRecord *b) { return a->updatedAt > b->updatedAt; });
        BinderNoteOrderEntry entry;
        entry.folderID = folderID;
        for (const NoteRecord *note : group)
            entry.noteIDs.append(note->id);
        layout.noteOrderEntries.append(entry);
    }
    return layout;
}

} // namespace BinderDisplayOrdering
