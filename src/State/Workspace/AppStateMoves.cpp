#include "AppState.h"

#include "Models/Binder/BinderActions.h"

#include "Platform/MainThread.h"

#include <algorithm>

namespace {

bool offsetsFit(const QList<QUuid> &list, const QSet<int> &fromOffsets, int toOffset)
{
    if (toOffset < 0 || toOffset > list.size())
        return false;
    return std::all_of(fromOffsets.cbegin(), fromOffsets.cend(), [&list](int offset) { return offset >= 0 && offset < list.size(); });
}

// The moved items keep their relative order and land just before the item
// that stood at `toOffset`; an offset equal to the length means the end.
QList<QUuid> movedOffsets(const QList<QUuid> &list, const QSet<int> &fromOffsets, int toOffset)
{
    QList<int> sources(fromOffsets.cbegin(), fromOffsets.cend());
    std::sort(sources.begin(), sources.end());
    QList<QUuid> moved;
    QList<QUuid> rest;
    for (int i = 0; i < list.size(); ++i)
        (fromOffsets.contains(i) ? moved : rest).append(list.at(i));
    const auto before = std::lower_bound(sources.cbegin(), sources.cend(), toOffset) - sources.cbegin();
    const qsizetype insertAt = toOffset - before;
    for (qsizetype i = 0; i < moved.size(); ++i)
        rest.insert(insertAt + i, moved.at(i));
    return rest;
}

template <typename Records>
QList<QUuid> idsOf(const Records &records)
{
    QList<QUuid> ids;
    ids.reserve(records.size());
    for (const auto &record : records)
        ids.append(record.id);
    return ids;
}

// The stored list, or the displayed order when there is none. Offsets that
// only fit the displayed order (the stored list lacks some items) are
// applied to that order, so the list never loses or duplicates an id.
std::optional<QList<QUuid>> reorderedList(const std::optional<QList<QUuid>> &stored, const QList<QUuid> &displayed,
                                          const QSet<int> &fromOffsets, int toOffset)
{
    if (stored && offsetsFit(*stored, fromOffsets, toOffset))
        return movedOffsets(*stored, fromOffsets, toOffset);
    if (offsetsFit(displayed, fromOffsets, toOffset))
        return movedOffsets(displayed, fromOffsets, toOffset);
    return std::nullopt;
}

// While the rest of the notes arrive, the rows shown lack some of the stored
// order's notes: the moved rows go next to the row shown beside them, and the
// notes not here yet keep their places.
std::optional<QList<QUuid>> movedAmongStored(const QList<QUuid> &stored, const QList<QUuid> &shown, const QSet<int> &fromOffsets,
                                             int toOffset)
{
    if (!offsetsFit(shown, fromOffsets, toOffset))
        return std::nullopt;
    QSet<UuidKey> moved;
    for (const int offset : fromOffsets)
        moved.insert(shown.at(offset));
    const QList<QUuid> reordered = movedOffsets(shown, fromOffsets, toOffset);
    const qsizetype first =
        std::find_if(reordered.cbegin(), reordered.cend(), [&moved](const QUuid &id) { return moved.contains(id); }) - reordered.cbegin();
    const qsizetype after = first + moved.size();
    QList<QUuid> list = stored;
    const qsizetype firstMovedAt = std::find_if(list.cbegin(), list.cend(), [&moved](const QUuid &id) { return moved.contains(id); }) - list.cbegin();
    list.removeIf([&moved](const QUuid &id) { return moved.contains(id); });
    qsizetype at = std::min(firstMovedAt, list.size());
    if (after < reordered.size()) {
        at = list.indexOf(reordered.at(after));
        // A row the stored order lacks shows after every listed one.
        if (at < 0)
            at = list.size();
    } else if (first > 0) {
        at = list.indexOf(reordered.at(first - 1)) + 1;
        if (at == 0)
            at = list.size();
    }
    return list.mid(0, at) + reordered.mid(first, moved.size()) + list.mid(at);
}

std::optional<QList<QUuid>> storedList(const AppState::IdListMap &map, const QUuid &key)
{
    const auto found = map.constFind(key);
    return found == map.cend() ? std::nullopt : std::optional<QList<QUuid>>(*found);
}

} // namespace

void AppState::reorderNotes(const QUuid &folderID, const QSet<int> &fromOffsets, int toOffset)
{
    assertMainThread();
    const std::optional<QList<QUuid>> stored = storedList(m_noteOrderByFolder, folderID);
    const QList<QUuid> shown = idsOf(orderedNotes(folderID));
    const std::optional<QList<QUuid>> reordered = m_notesArriving
        ? movedAmongStored(stored.value_or(QList<QUuid>()), shown, fromOffsets, toOffset)
        : reorderedList(stored, shown, fromOffsets, toOffset);
    if (!reordered)
        return;
    modifyNoteOrderByFolder([&](IdListMap &order) { order.insert(folderID, *reordered); });
    persistLayout();
}

void AppState::reorderChildFolders(const QUuid &parentID, const QSet<int> &fromOffsets, int toOffset)
{
    assertMainThread();
    const std::optional<QList<QUuid>> reordered =
        reorderedList(storedList(m_childFolderOrder, parentID), idsOf(orderedChildFolders(parentID)), fromOffsets, toOffset);
    if (!reordered)
        return;
    modifyChildFolderOrder([&](IdListMap &order) { order.insert(parentID, *reordered); });
    persistLayout();
}

bool AppState::canReparentFolder(const QUuid &folderID, const std::optional<QUuid> &parentID) const
{
    assertMainThread();
    if (!parentID)
        return true;
    // The Trash stays at the top level, where deleting a folder can never take it along.
    if (folderID == FolderRecord::trashFolderID)
        return false;
    return *parentID != folderID && !isDescendant(*parentID, folderID);
}

bool AppState::isDescendant(const QUuid &folderID, const QUuid &ancestorID) const
{
    const FolderRecord *folder = findFolder(folderID);
    std::optional<QUuid> parent = folder ? folder->parentFolderID : std::nullopt;
    // Stored data could hold a cycle of parents; each folder is visited once.
    QSet<UuidKey> visited;
    while (parent && !visited.contains(*parent)) {
        if (*parent == ancestorID)
            return true;
        visited.insert(*parent);
        const FolderRecord *next = findFolder(*parent);
        parent = next ? next->parentFolderID : std::nullopt;
    }
    return false;
}

std::map<std::optional<QUuid>, QList<QUuid>> AppState::folderOrderByParentMap() const
{
    std::map<std::optional<QUuid>, QList<QUuid>> map;
    map.emplace(std::nullopt, m_rootFolderOrder);
    for (auto it = m_childFolderOrder.cbegin(); it != m_childFolderOrder.cend(); ++it)
        map.emplace(it.key(), it.value());
    return map;
}

void AppState::setFolderOrderByParentMap(const std::map<std::optional<QUuid>, QList<QUuid>> &map)
{
    const auto root = map.find(std::nullopt);
    setRootFolderOrder(root == map.end() ? QList<QUuid>() : root->second);
    IdListMap children;
    for (const auto &[parent, ids] : map) {
        if (parent)
            children.insert(*parent, ids);
    }
    setChildFolderOrder(std::move(children));
}

void AppState::moveFolder(const QUuid &folderID, const std::optional<QUuid> &parentID, const std::optional<QUuid> &before)
{
    assertMainThread();
    const qsizetype index = folderIndex(folderID);
    if (index < 0 || !canReparentFolder(folderID, parentID))
        return;
    BinderActions::FolderOrderByParent order = folderOrderByParentMap();
    modifyFolders([&](QList<FolderRecord> &folders) { BinderActions::moveFolder(folderID, parentID, before, folders, order); });
    setFolderOrderByParentMap(order);
    // The notes' half waits for all of them; a folder move leaves it as it is.
    if (m_notesArriving)
        reconcileFolderOrdering();
    else
        reconcileOrdering();
    QSet<UuidKey> expanded = m_expandedFolderIDs;
    expanded.insert(parentID.value_or(folderID));
    setExpandedFolderIDs(std::move(expanded));
    persistFolderAndLayout(m_folders.at(index));
}

void AppState::moveNote(const QUuid &noteID, const QUuid &folderID, const std::optional<QUuid> &before)
{
    assertMainThread();
    const qsizetype index = noteIndexTakingArrival(noteID);
    if (index < 0)
        return;
    const QDateTime time = now();
    IdListMap order = m_noteOrderByFolder;
    // Found already: not looked for again through every note.
    modifyNotesAt({index}, [&](QList<NoteRecord> &notes) { BinderActions::moveNote(notes[index], folderID, before, order, time); });
    setNoteOrderByFolder(std::move(order));
    const NoteRecord moved = m_notes.at(index);
    if (m_selectedFolderID == folderID)
        selectNote(noteID);
    persistNoteAndLayout(moved);
}

std::optional<QUuid> AppState::nextNoteID(const QUuid &noteID) const
{
    assertMainThread();
    const NoteRecord *note = findNote(noteID);
    if (!note)
        return std::nullopt;
    const QList<QUuid> ids = idsOf(orderedNotes(note->folderID));
    const qsizetype at = ids.indexOf(noteID);
    return at >= 0 && at + 1 < ids.size() ? std::optional<QUuid>(ids.at(at + 1)) : std::nullopt;
}

std::optional<QUuid> AppState::nextSiblingFolderID(const QUuid &folderID) const
{
    assertMainThread();
    const FolderRecord *folder = findFolder(folderID);
    if (!folder)
        return std::nullopt;
    const QList<QUuid> ids = folder->parentFolderID ? idsOf(orderedChildFolders(*folder->parentFolderID)) : idsOf(orderedRootFolders());
    const qsizetype at = ids.indexOf(folderID);
    return at >= 0 && at + 1 < ids.size() ? std::optional<QUuid>(ids.at(at + 1)) : std::nullopt;
}
