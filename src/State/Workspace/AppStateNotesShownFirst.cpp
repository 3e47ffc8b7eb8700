#include "AppState.h"

#include "State/Panes/ProjectWorkspaceState.h"

#include "Models/Binder/BinderSortOrder.h"
#include "Models/Store/PersistenceController.h"

#include "Platform/UserDefaults.h"

#include <QSet>

#include <functional>
#include <limits>

namespace {

// Rows of the binder, and of an outline page, that a first screen can show,
// a tall window's included.
constexpr int rowsShownFirst = 64;

// Walks what a list shows from its top, one row at a time, until a screen is
// full, gathering the notes it needs: a container's stored order first, then
// its other notes most recently updated first.
class FirstScreen {
public:
    FirstScreen(PersistenceController &store, const AppState::IdListMap &noteOrder, NotesAhead &ahead,
                bool wholeContainers)
        : m_store(store), m_noteOrder(noteOrder), m_ahead(ahead), m_wholeContainers(wholeContainers)
    {
    }

    bool isFull() const { return m_rows >= rowsShownFirst; }
    void addRows(int rows) { m_rows += rows; }

    void addContainer(const QUuid &container)
    {
        if (isFull())
            return;
        // Sorted otherwise than by their order or their last change, a
        // container's first notes are any of them.
        const int wanted = m_wholeContainers ? std::numeric_limits<int>::max() : rowsShownFirst - m_rows;
        const int notes = m_store.countNotes(container, wanted);
        if (notes == 0)
            return;
        const QList<QUuid> listed = m_noteOrder.value(container);
        m_ahead.ids.append(listed.mid(0, notes));
        if (listed.size() < notes)
            m_ahead.containers.append({container, notes});
        m_rows += notes;
    }

private:
    PersistenceController &m_store;
    const AppState::IdListMap &m_noteOrder;
    NotesAhead &m_ahead;
    bool m_wholeContainers;
    int m_rows = 0;
};

} // namespace

NotesAhead AppState::notesShownFirst(const std::optional<ProjectWorkspaceState> &workspaceState, bool restoreLastNote) const
{
    NotesAhead ahead;
    if (!m_persistenceController || !m_currentProject)
        return ahead;
    PersistenceController &store = *m_persistenceController;
    const QUuid rootID = m_currentProject->id;

    // What the selection will be once restored (see restoreWorkspaceSelectionIfNeeded()).
    std::optional<QUuid> shownNote;
    std::optional<QUuid> shownFolder;
    if (workspaceState) {
        for (const std::optional<QUuid> &paneNote : {workspaceState->binderPaneNoteID, workspaceState->inspectorPaneNoteID}) {
            if (paneNote)
                ahead.ids.append(*paneNote);
        }
        shownNote = workspaceState->selectedNoteID;
        if (!shownNote && workspaceState->selectedFolderID && hasFolder(*workspaceState->selectedFolderID))
            shownFolder = workspaceState->selectedFolderID;
        else if (!shownNote && !workspaceState->selectedProjectRoot && restoreLastNote)
            shownNote = lastOpenedNoteToRestore(rootID);
    } else if (restoreLastNote) {
        shownNote = lastOpenedNoteToRestore(rootID);
    }
    if (shownNote) {
        ahead.ids.append(*shownNote);
        // Opening it expands its folder in the binder.
        const QList<NoteRecord> shown = store.loadNotesAhead(NotesAhead{{*shownNote}, {}, 0});
        if (!shown.isEmpty()) {
            const QUuid folder = shown.first().folderID;
            FirstScreen(store, m_noteOrderByFolder, ahead, false).addContainer(folder);
        }
    }

    // The binder: its pinned rows, then the tree in stored order.
    const BinderSortOrder order = BinderSortOrders::fromStoredValue(
        UserDefaults::standard().stringValue(BinderSortOrders::preferenceKey, QStringLiteral("Custom")));
    FirstScreen binder(store, m_noteOrderByFolder, ahead,
                       order != BinderSortOrder::custom && order != BinderSortOrder::recentModified);
    binder.addRows(1);
    QSet<UuidKey> pinnedFolders;
    for (const FolderRecord &folder : m_folders) {
        if (folder.isPinned && folder.id != FolderRecord::trashFolderID) {
            pinnedFolders.insert(folder.id);
            binder.addRows(1);
        }
    }
    ahead.pinned = store.countNotes(std::nullopt, rowsShownFirst);
    binder.addRows(ahead.pinned);
    // A folder listed twice is walked once.
    QSet<UuidKey> walked;
    const std::function<void(const QList<FolderRecord> &)> binderLevel = [&](const QList<FolderRecord> &level) {
        for (const FolderRecord &folder : level) {
            if (binder.isFull())
                return;
            if (folder.id == FolderRecord::trashFolderID || pinnedFolders.contains(folder.id) || walked.contains(folder.id))
                continue;
            walked.insert(folder.id);
            binder.addRows(1);
            if (m_expandedFolderIDs.contains(folder.id)) {
                binder.addContainer(folder.id);
                binderLevel(orderedChildFolders(folder.id));
            }
        }
    };
    binderLevel(orderedRootFolders());
    binder.addContainer(rootID);

    if (shownNote)
        return ahead;
    // The outline page the editor shows instead of a note: the selected
    // folder's subfolders then notes, or the whole project depth first.
    FirstScreen page(store, m_noteOrderByFolder, ahead, false);
    if (shownFolder) {
        page.addRows(2 + int(orderedChildFolders(*shownFolder).size()));
        page.addContainer(*shownFolder);
        return ahead;
    }
    page.addRows(1);
    walked.clear();
    const std::function<void(const QList<FolderRecord> &)> pageLevel = [&](const QList<FolderRecord> &level) {
        for (const FolderRecord &folder : level) {
            if (page.isFull())
                return;
            if (folder.id == FolderRecord::trashFolderID || walked.contains(folder.id))
                continue;
            walked.insert(folder.id);
            page.addRows(1);
            page.addContainer(folder.id);
            pageLevel(orderedChildFolders(folder.id));
        }
    };
    pageLevel(orderedRootFolders());
    page.addContainer(rootID);
    return ahead;
}

NotesAhead AppState::firstScreenOf(const QUuid &container) const
{
    NotesAhead ahead;
    if (m_notesArriving && m_persistenceController)
        FirstScreen(*m_persistenceController, m_noteOrderByFolder, ahead, false).addContainer(container);
    return ahead;
}
