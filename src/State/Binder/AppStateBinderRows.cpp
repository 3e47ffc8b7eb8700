#include "State/Workspace/AppState.h"

#include "State/Workspace/AppStateSupport.h"

#include "Models/Store/PersistenceController.h"
#include "Platform/MainThread.h"

#include <algorithm>
#include <limits>

using namespace AppStateSupport;

namespace {

bool updatedLater(const NoteRecord *a, const NoteRecord *b)
{
    return a->updatedAt > b->updatedAt;
}

bool createdEarlier(const FolderRecord *a, const FolderRecord *b)
{
    return a->createdAt < b->createdAt;
}

// Latest update first; equal times keep record order.
void sortByLatestUpdate(QList<NoteRecord> &notes)
{
    std::stable_sort(notes.begin(), notes.end(),
                     [](const NoteRecord &a, const NoteRecord &b) { return a.updatedAt > b.updatedAt; });
}

// The records named by the saved list, in its order, then the unnamed ones
// in the fallback order (stable). Ids without a record here are skipped.
template <typename Record, typename Less>
QList<const Record *> inSavedOrder(const QList<const Record *> &records, const QList<QUuid> &saved, Less restBefore)
{
    QList<const Record *> ordered;
    ordered.reserve(records.size());
    if (!saved.isEmpty()) {
        QHash<UuidKey, const Record *> byID;
        byID.reserve(records.size());
        for (const Record *record : records)
            byID.insert(record->id, record); // A repeated id resolves to the last record.
        for (const QUuid &id : saved) {
            if (const Record *record = byID.value(id))
                ordered.append(record);
        }
    }
    const QSet<UuidKey> named(saved.cbegin(), saved.cend());
    QList<const Record *> rest;
    for (const Record *record : records) {
        if (!named.contains(record->id))
            rest.append(record);
    }
    std::stable_sort(rest.begin(), rest.end(), restBefore);
    ordered.append(rest);
    return ordered;
}

template <typename Record>
QList<Record> copies(const QList<const Record *> &records)
{
    QList<Record> list;
    list.reserve(records.size());
    for (const Record *record : records)
        list.append(*record);
    return list;
}

} // namespace

const NoteRecord *AppState::findNote(const QUuid &id) const
{
    for (const NoteRecord &note : m_notes) {
        if (note.id == id)
            return &note;
    }
    return nullptr;
}

const FolderRecord *AppState::findFolder(const QUuid &id) const
{
    for (const FolderRecord &folder : m_folders) {
        if (folder.id == id)
            return &folder;
    }
    return nullptr;
}

bool AppState::hasFolder(const QUuid &id) const
{
    return findFolder(id) != nullptr;
}

std::optional<QUuid> AppState::projectRootContainerID() const
{
    assertMainThread();
    return m_currentProject ? std::optional<QUuid>(m_currentProject->id) : std::nullopt;
}

QList<NoteRecord> AppState::orderedNotes(const QUuid &folderID) const
{
    assertMainThread();
    QList<const NoteRecord *> inFolder;
    for (const NoteRecord &note : m_notes) {
        if (note.folderID == folderID)
            inFolder.append(&note);
    }
    return copies(inSavedOrder(inFolder, m_noteOrderByFolder.value(folderID), updatedLater));
}

QHash<UuidKey, QList<const NoteRecord *>> AppState::orderedNotesByContainer() const
{
    assertMainThread();
    QHash<UuidKey, QList<const NoteRecord *>> byContainer;
    for (const NoteRecord &note : m_notes)
        byContainer[note.folderID].append(&note);
    for (auto container = byContainer.begin(); container != byContainer.end(); ++container)
        *container = inSavedOrder(*container, m_noteOrderByFolder.value(container.key()), updatedLater);
    return byContainer;
}

QList<FolderRecord> AppState::orderedChildFolders(const QUuid &parentID) const
{
    assertMainThread();
    QList<const FolderRecord *> children;
    for (const FolderRecord &folder : m_folders) {
        if (folder.parentFolderID == parentID)
            children.append(&folder);
    }
    return copies(inSavedOrder(children, m_childFolderOrder.value(parentID), createdEarlier));
}

QList<FolderRecord> AppState::orderedRootFolders() const
{
    assertMainThread();
    QList<FolderRecord> roots;
    for (const QUuid &id : m_rootFolderOrder) {
        if (id == FolderRecord::trashFolderID)
            continue;
        for (const FolderRecord &folder : m_folders) {
            if (folder.id == id && !folder.parentFolderID) {
                roots.append(folder);
                break;
            }
        }
    }
    return roots;
}

QList<BinderDisplayRow> AppState::visibleBinderRows() const
{
    assertMainThread();
    QList<BinderDisplayRow> rows;
    QSet<UuidKey> pinned;

    // Rows name their records in the lists they share with this store.
    const auto folderRow = [this](const FolderRecord *folder, int depth) {
        return BinderDisplayRow::folder(m_folders, folder - m_folders.constData(), depth);
    };
    const auto noteRow = [this](const NoteRecord *note, int depth) {
        return BinderDisplayRow::note(m_notes, note - m_notes.constData(), depth);
    };
    for (const FolderRecord &folder : m_folders) {
        if (folder.isPinned && folder.id != FolderRecord::trashFolderID) {
            rows.append(folderRow(&folder, 0));
            pinned.insert(folder.id);
        }
    }
    // Each container's notes and child folders, in record order, gathered in
    // one pass: a large project has hundreds of open folders.
    QHash<UuidKey, QList<const NoteRecord *>> notesByFolder;
    for (const NoteRecord &note : m_notes) {
        if (note.isPinned) {
            rows.append(noteRow(&note, 0));
            pinned.insert(note.id);
        }
        notesByFolder[note.folderID].append(&note);
    }
    QHash<UuidKey, QList<const FolderRecord *>> childrenByParent;
    QHash<UuidKey, const FolderRecord *> firstRootByID;
    for (const FolderRecord &folder : m_folders) {
        if (folder.parentFolderID)
            childrenByParent[*folder.parentFolderID].append(&folder);
        else if (!firstRootByID.contains(folder.id))
            firstRootByID.insert(folder.id, &folder);
    }
    const auto appendNotes = [&](const QUuid &containerID, int depth) {
        const auto found = notesByFolder.constFind(containerID);
        if (found == notesByFolder.cend())
            return;
        for (const NoteRecord *note : inSavedOrder(*found, m_noteOrderByFolder.value(containerID), updatedLater)) {
            if (!pinned.contains(note->id))
                rows.append(noteRow(note, depth));
        }
    };

    const std::function<void(const std::optional<QUuid> &, int)> appendChildren =
        [&](const std::optional<QUuid> &parentID, int depth) {
            QList<const FolderRecord *> level;
            if (parentID) {
                level = inSavedOrder(childrenByParent.value(*parentID), m_childFolderOrder.value(*parentID),
                                     createdEarlier);
            } else {
                for (const QUuid &id : m_rootFolderOrder) {
                    if (const FolderRecord *root = firstRootByID.value(id); root && id != FolderRecord::trashFolderID)
                        level.append(root);
                }
            }
            for (const FolderRecord *folder : level) {
                // A pinned folder stands among the pinned rows alone, without its subtree.
                if (folder->id == FolderRecord::trashFolderID || pinned.contains(folder->id))
                    continue;
                rows.append(folderRow(folder, depth));
                if (m_expandedFolderIDs.contains(folder->id)) {
                    appendNotes(folder->id, depth + 1);
                    appendChildren(folder->id, depth + 1);
                }
            }
            if (parentID)
                return;
            if (const std::optional<QUuid> root = projectRootContainerID())
                appendNotes(*root, depth);
        };
    appendChildren(std::nullopt, 0);
    return rows;
}

std::optional<BinderRowID> AppState::selectedBinderRowID() const
{
    assertMainThread();
    if (m_selectedNoteID)
        return BinderRowID::note(*m_selectedNoteID);
    if (m_selectedFolderID)
        return BinderRowID::folder(*m_selectedFolderID);
    return std::nullopt;
}

QList<NoteRecord> AppState::notesInTrash() const
{
    assertMainThread();
    QList<NoteRecord> trashed;
    for (const NoteRecord &note : m_notes) {
        if (note.folderID == FolderRecord::trashFolderID)
            trashed.append(note);
    }
    sortByLatestUpdate(trashed);
    return trashed;
}

int AppState::trashedNoteCount() const
{
    assertMainThread();
    if (m_notesArriving && m_persistenceController)
        return m_persistenceController->countNotes(FolderRecord::trashFolderID, std::numeric_limits<int>::max());
    return int(std::count_if(m_notes.cbegin(), m_notes.cend(),
                             [](const NoteRecord &note) { return note.folderID == FolderRecord::trashFolderID; }));
}

std::optional<NoteRecord> AppState::selectedNote() const
{
    assertMainThread();
    if (!m_selectedNoteID)
        return std::nullopt;
    const NoteRecord *note = findNote(*m_selectedNoteID);
    return note ? std::optional<NoteRecord>(*note) : std::nullopt;
}

std::optional<FolderRecord> AppState::selectedFolder() const
{
    assertMainThread();
    if (!m_selectedFolderID)
        return std::nullopt;
    const FolderRecord *folder = findFolder(*m_selectedFolderID);
    return folder ? std::optional<FolderRecord>(*folder) : std::nullopt;
}

QList<NoteRecord> AppState::filteredNotes() const
{
    assertMainThread();
    if (m_selectedFolderID)
        return orderedNotes(*m_selectedFolderID);
    if (m_selectedProjectID == projectRootContainerID()) {
        const std::optional<QUuid> root = projectRootContainerID();
        return root ? orderedNotes(*root) : QList<NoteRecord>();
    }
    QList<NoteRecord> outsideTrash;
    for (const NoteRecord &note : m_notes) {
        if (note.folderID != FolderRecord::trashFolderID)
            outsideTrash.append(note);
    }
    sortByLatestUpdate(outsideTrash);
    return outsideTrash;
}

QList<BinderDisplayRow> AppState::tagFilteredBinderRows() const
{
    assertMainThread();
    if (m_activeTagFilter.isEmpty())
        return {};
    QList<const NoteRecord *> matching;
    for (const NoteRecord &note : m_notes) {
        if (note.folderID == FolderRecord::trashFolderID)
            continue;
        const bool carriesAll = std::all_of(m_activeTagFilter.cbegin(), m_activeTagFilter.cend(), [&note](const QString &tag) {
            return std::any_of(note.tags.cbegin(), note.tags.cend(),
                               [&tag](const QString &own) { return sameIgnoringCase(own, tag); });
        });
        if (carriesAll)
            matching.append(&note);
    }
    std::stable_sort(matching.begin(), matching.end(), updatedLater);
    QList<BinderDisplayRow> rows;
    rows.reserve(matching.size());
    for (const NoteRecord *note : matching)
        rows.append(BinderDisplayRow::note(m_notes, note - m_notes.constData(), 0));
    return rows;
}
