/*
 * Answers what the binder shows: records by id, notes and folders in order, the trash, the
 * selection and the notes matching a tag filter. The queries read the lists held by AppState and
 * leave records and order as they are. Most gather pointers or records in one pass and then sort
 * them, by saved order within a folder and by date across folders. Results are copies or rows
 * sharing the note list, except for the find functions and notesByContainer, which return pointers
 * into AppState's own data.
 */
#include "State/Workspace/AppState.h"

#include "State/Workspace/AppStateSupport.h"

#include "State/Binder/BinderRowOrdering.h"
#include "State/Binder/SavedOrder.h"
#include "State/Binder/VisibleBinderRowWalk.h"

#include "Models/Store/PersistenceController.h"
#include "Platform/MainThread.h"

#include <algorithm>

using namespace AppStateSupport;
using BinderRowOrdering::sortByLatestUpdate;
using SavedOrder::inSavedOrder;

namespace {

// Newest first. Equal dates compare as equal, so the stable sort for tags leaves such notes in the
// order of m_notes.
bool updatedLater(const NoteRecord *a, const NoteRecord *b)
{
    return a->updatedAt > b->updatedAt;
}

bool createdEarlier(const FolderRecord *a, const FolderRecord *b)
{
    return a->createdAt < b->createdAt;
}

// Selecting and sorting work on pointers, so each record is copied once, here. The list pointed
// into must not change before that.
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

// The pointer leads into m_notes and is good only until that list changes. Copy the record to keep
// it longer.
const NoteRecord *AppState::findNote(const QUuid &id) const
{
    const qsizetype at = m_noteIDs.find(m_notes, id);
    return at < 0 ? nullptr : &m_notes.at(at);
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

// Notes at the top level carry the project's id as their folderID, so that id can be used wherever
// a folder's is expected.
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

QList<FolderRecord> AppState::orderedChildFolders(const QUuid &parentID) const
{
    assertMainThread();
    QList<const FolderRecord *> children;
    for (const FolderRecord &folder : m_folders) {
        // A folder without a parent holds an empty optional, which equals no id, so root folders
        // never match.
        if (folder.parentFolderID == parentID)
            children.append(&folder);
    }
    return copies(inSavedOrder(children, m_childFolderOrder.value(parentID), createdEarlier));
}

// Returns only folders named in m_rootFolderOrder, with no order by date to fall back on. A new
// root folder has to be listed there, as reconcileFolderOrdering does, before it appears.
QList<FolderRecord> AppState::orderedRootFolders() const
{
    assertMainThread();
    QList<FolderRecord> roots;
    for (const QUuid &id : m_rootFolderOrder) {
        if (id == FolderRecord::trashFolderID)
            continue;
        for (const FolderRecord &folder : m_folders) {
            // A listed folder that now has a parent is passed over, so it does not show up at the
            // root as well.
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
    return VisibleBinderRowWalk(*this).all();
}

bool AppState::gatherNotesByContainer(qsizetype count) const
{
    assertMainThread();
    return m_notesByContainer.gather(m_notes, count);
}

// Gives null until as many notes are gathered as m_notes holds, and also when an id occurs twice.
// Callers need another way to their answer for both cases.
const NotesByContainer *AppState::notesByContainer() const
{
    assertMainThread();
    if (m_notesByContainer.gathered() != m_notes.size())
        return nullptr;
    m_noteIDs.ensureSure(m_notes);
    return m_noteIDs.hasRepeats() ? nullptr : &m_notesByContainer;
}

// A note takes precedence if a folder is selected too. A selected project has no row and gives
// nothing.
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
    const auto trashedHere = [this] {
        return int(std::count_if(m_notes.cbegin(), m_notes.cend(),
                                 [](const NoteRecord &note) { return note.folderID == FolderRecord::trashFolderID; }));
    };
    if (!m_notesArriving || !m_persistenceController)
        return trashedHere();
    // The notes here stand as they are now, which the store may not have yet.
    QList<QUuid> here;
    here.reserve(m_notes.size());
    for (const NoteRecord &note : m_notes)
        here.append(note.id);
    // Notes in memory are left out of the store's count and counted here instead, so none counts
    // twice: 5 trashed only in the store and 3 here make 8.
    return m_persistenceController->countNotesBesides(FolderRecord::trashFolderID, here) + trashedHere();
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
    // Both sides are optionals, so they are also equal when no project is open and none is
    // selected. The result is then an empty list, not the notes outside the trash.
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
    // all_of is true for an empty range, so without this check an empty filter would match every
    // note outside the trash.
    if (m_activeTagFilter.isEmpty())
        return {};
    QList<const NoteRecord *> matching;
    for (const NoteRecord &note : m_notes) {
        if (note.folderID == FolderRecord::trashFolderID)
            continue;
        // Each filter tag must be found on the note: for the filter {a, b}, tags {a, b, c} match
        // and {b, c} do not.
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
    // The pointers lead into m_notes, so subtracting its start gives the note's index, and the row
    // can share the list instead of copying the note. The rows are flat, hence depth 0.
    for (const NoteRecord *note : matching)
        rows.append(BinderDisplayRow::note(m_notes, note - m_notes.constData(), 0));
    return rows;
}
