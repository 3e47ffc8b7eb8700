#include "BinderActions.h"

namespace BinderActions {

namespace {

// Removes the id from the old list and the new one (creating both), then
// inserts it before `before` or at the end. Looking `before` up after the
// removal sends an item placed before itself to the end.
template <typename Map, typename Key>
void relist(Map &lists, const Key &oldKey, const Key &newKey, const QUuid &id, const std::optional<QUuid> &before)
{
    lists[oldKey].removeAll(id);
    QList<QUuid> &destination = lists[newKey];
    destination.removeAll(id);
    const qsizetype at = before ? destination.indexOf(*before) : -1;
    destination.insert(at < 0 ? destination.size() : at, id);
}

} // namespace

void moveFolder(const QUuid &folderID, const std::optional<QUuid> &parent, const std::optional<QUuid> &before,
                QList<FolderRecord> &folders, FolderOrderByParent &folderOrderByParent)
{
    const auto folder = std::find_if(folders.begin(), folders.end(), [&folderID](const FolderRecord &f) { return f.id == folderID; });
    if (folder == folders.end())
        return;
    const std::optional<QUuid> oldParent = folder->parentFolderID;
    folder->parentFolderID = parent;
    relist(folderOrderByParent, oldParent, parent, folderID, before);
}

void moveNote(const QUuid &noteID, const QUuid &folderID, const std::optional<QUuid> &before, QList<NoteRecord> &notes,
              NoteOrderByFolder &noteOrderByFolder, const QDateTime &now)
{
    const auto note = std::find_if(notes.begin(), notes.end(), [&noteID](const NoteRecord &n) { return n.id == noteID; });
    if (note != notes.end())
        moveNote(*note, folderID, before, noteOrderByFolder, now);
}

void moveNote(NoteRecord &note, const QUuid &folderID, const std::optional<QUuid> &before, NoteOrderByFolder &noteOrderByFolder,
              const QDateTime &now)
{
    const QUuid oldFolder = note.folderID;
    note.folderID = folderID;
    note.updatedAt = now;
    relist(noteOrderByFolder, oldFolder, folderID, note.id, before);
}

} // namespace BinderActions
