/*
 * Moves the selection between notes, folders and the project root, and keeps the expanded folders
 * and the main editor's history in step with it. Notes may still be arriving from the store, so a
 * method that needs some of them reads those ahead through takeNotesAhead before it changes the
 * selection. Opening a note runs through selectNote, which saves it as the last opened and records
 * it in the history; stepping through the history comes back through openNote with recording
 * switched off. A read ahead can move the note records, so ids are copied and pointers looked up
 * again around it.
 */
#include "AppState.h"

#include "AppStateSupport.h"
#include "State/Binder/BinderSelectionNavigator.h"
#include "State/Panes/ProjectWorkspaceState.h"

#include "Models/Store/PersistenceController.h"
#include "Models/Store/StoreReadCancellation.h"

#include "Utilities/RichText/BinderRTF.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"

#include <algorithm>

using namespace AppStateSupport;

// Brings chosen notes into memory before the general load reaches them. It does nothing once the
// notes are no longer arriving or when there is no store, so callers need not check first. The
// order is fixed: pending edits go into the records, the records join the list, and then the
// pending replaces run.
void AppState::takeNotesAhead(const NotesAhead &ahead)
{
    assertMainThread();
    if (!m_notesArriving || !m_persistenceController)
        return;
    QList<NoteRecord> read = m_persistenceController->loadNotesAhead(ahead);
    // A note here may have changed since the store had it.
    read.removeIf([this](const NoteRecord &note) { return noteIndex(note.id) >= 0; });
    if (read.isEmpty())
        return;
    // What was done to every note meanwhile reaches these now.
    QList<NoteRecord> edited;
    QList<QUuid> ids;
    for (NoteRecord &note : read) {
        // An edit that changes the note makes it differ from what the store holds, so just those
        // notes are written back below.
        if (applyEdits(m_editsOfArrivingNotes, note))
            edited.append(note);
        if (!m_replacesOfArrivingNotes.isEmpty())
            ids.append(note.id);
    }
    appendNotes(read);
    persistNotes(edited);
    // The replaces have to follow appendNotes, since replaceBodyText looks the note up in memory
    // by id and returns 0 for one it cannot find. The list is passed by value, so the loop keeps
    // its own copy.
    replaceInNotes(ids, m_replacesOfArrivingNotes);
}

void AppState::expandFolder(const QUuid &folderID)
{
    if (m_expandedFolderIDs.contains(folderID))
        return;
    // The folder's first notes are read before the expansion is set, so they are in memory by the
    // time its rows are asked for. The layout is not saved here; callers that want that call
    // persistLayout themselves.
    takeNotesAhead(firstScreenOf(folderID));
    QSet<UuidKey> expanded = m_expandedFolderIDs;
    expanded.insert(folderID);
    setExpandedFolderIDs(std::move(expanded));
}

// Finds a note in memory, or reads it ahead while notes are still arriving. The result is null
// when neither has it, and it is looked up afresh after the read because a pointer from before
// could be stale.
const NoteRecord *AppState::noteAskedFor(const QUuid &id)
{
    assertMainThread();
    if (const NoteRecord *here = findNote(id); here || !m_notesArriving)
        return here;
    // `id` may be a note's own, which the read moves.
    const QUuid wanted = id;
    takeNotesAhead(NotesAhead{{wanted}, {}, 0});
    return findNote(wanted);
}

// Returns a function that gathers headings from what it captured here: the notes in memory and,
// while others arrive, a read of the store. It touches no member of AppState when it runs, so it
// does not depend on later changes to the note list.
AppState::NoteHeadingsGather AppState::noteHeadingsGather() const
{
    assertMainThread();
    PersistenceController::NoteHeadingsRead rest;
    if (m_notesArriving && m_persistenceController)
        rest = m_persistenceController->noteHeadingsRead();
    // The list is shared, not copied: a change here meanwhile copies it once.
    return [here = m_notes, rest = std::move(rest)](const std::shared_ptr<StoreReadCancellation> &stop) {
        QList<NoteHeading> headings;
        headings.reserve(here.size());
        QSet<UuidKey> hereIDs;
        for (const NoteRecord &note : here) {
            // The size is 0 for the first note, so a stop asked for beforehand yields an empty
            // list. After that the flag is looked at once per itemsBetweenStopLooks headings, and
            // a stop returns what has been gathered so far.
            if (headings.size() % NoteIdIndex::itemsBetweenStopLooks == 0 && stop->isCancelled())
                return headings;
            headings.append({note.id, note.folderID, note.titleForList()});
            if (rest)
                hereIDs.insert(note.id);
        }
        if (!rest)
            return headings;
        // If the store cannot be read, the headings from memory are still returned rather than
        // none.
        Result<QList<NoteHeading>> stored = rest(stop);
        if (!stored)
            return headings;
        for (NoteHeading &note : *stored) {
            // A note here may have changed since the store had it.
            if (!hereIDs.contains(note.id)) {
                // Adding the id here also drops a second heading with the same id within the
                // store's own answer.
                hereIDs.insert(note.id);
                headings.append(std::move(note));
            }
        }
        return headings;
    };
}

// Selects a note, or clears the note selection when there is no id. An id that matches no note is
// still set as the selection, but it counts as none for the last opened note: with a project open,
// the saved entry is removed.
void AppState::selectNote(const std::optional<QUuid> &id)
{
    assertMainThread();
    if (id)
        noteAskedFor(*id);
    setSelectedNoteID(id);
    UserDefaults &defaults = UserDefaults::standard();
    const NoteRecord *note = id ? findNote(*id) : nullptr;
    if (note) {
        // After the folder is set, just this copy is used, so the remaining steps do not depend on
        // the record staying where it was.
        const QUuid noteID = note->id;
        // A folder that hasFolder does not know is never selected; the folder selection is cleared
        // instead.
        setSelectedFolderID(hasFolder(note->folderID) ? std::optional<QUuid>(note->folderID) : std::nullopt);
        if (m_currentProject) {
            const QString projectText = JsonCodec::uuidString(m_currentProject->id);
            defaults.setString(lastOpenedNoteIDKeyPrefix + projectText, JsonCodec::uuidString(noteID));
            defaults.setString(lastOpenedProjectIDKey, projectText);
        }
        setSelectedProjectID(projectRootContainerID());
        recordMainEditorHistorySelection(noteID);
    } else if (m_currentProject) {
        defaults.removeObject(lastOpenedNoteIDKeyPrefix + JsonCodec::uuidString(m_currentProject->id));
    }
    logSelectionPipeline(QStringLiteral("selectNote"));
}

void AppState::selectFolder(const std::optional<QUuid> &id)
{
    assertMainThread();
    // Its page fills as the rest arrive.
    if (id)
        takeNotesAhead(firstScreenOf(*id));
    applyFolderSelection(id);
}

// The selection step without the read ahead, for restoring a workspace whose first notes are
// already in memory. Selecting a folder always clears the selected note.
void AppState::applyFolderSelection(const std::optional<QUuid> &id)
{
    setSelectedFolderID(id);
    setSelectedNoteID(std::nullopt);
    setSelectedProjectID(projectRootContainerID());
    logSelectionPipeline(QStringLiteral("selectFolder"));
}

void AppState::openNote(const QUuid &id)
{
    const NoteRecord *note = noteAskedFor(id);
    if (!note)
        return;
    // The folder id is copied because selectNote runs before the folder is expanded, and the
    // record may have moved by then. An unknown note returns above, leaving the selection
    // untouched.
    const QUuid folderID = note->folderID;
    const bool inFolder = hasFolder(folderID);
    setSelectedFolderID(inFolder ? std::optional<QUuid>(folderID) : std::nullopt);
    selectNote(id);
    if (inFolder)
        expandFolder(folderID);
}

void AppState::restoreWorkspaceSelectionIfNeeded(const ProjectWorkspaceState &state, bool restoreLastNote)
{
    assertMainThread();
    setBinderPaneNoteID(state.binderPaneNoteID);
    setInspectorPaneNoteID(state.inspectorPaneNoteID);
    // The first saved choice that still holds wins: note, then folder, then project root. If the
    // saved note is gone but its folder exists, the folder is selected. The last opened note is
    // tried when none of the three applies and the caller allows it. Notes are looked up in memory
    // here, without a read ahead.
    if (state.selectedNoteID && findNote(*state.selectedNoteID))
        openNote(*state.selectedNoteID);
    else if (state.selectedFolderID && hasFolder(*state.selectedFolderID))
        // Its first notes were read with the ones the window shows first.
        applyFolderSelection(state.selectedFolderID);
    else if (state.selectedProjectRoot)
        selectProjectRoot();
    else if (restoreLastNote)
        restoreLastOpenedNoteIfNeeded();
}

void AppState::restoreLastOpenedNoteIfNeeded()
{
    assertMainThread();
    if (!m_currentProject)
        return;
    const std::optional<QUuid> noteID = lastOpenedNoteToRestore(m_currentProject->id);
    if (noteID && findNote(*noteID))
        openNote(*noteID);
}

// Gives the saved note id for the project, provided the launch destination is the last note. The
// id is not checked against the notes; restoreLastOpenedNoteIfNeeded does that before opening it.
std::optional<QUuid> AppState::lastOpenedNoteToRestore(const QUuid &projectID) const
{
    if (launchDestination() != QuillsteadLaunchDestination::lastNote)
        return std::nullopt;
    return JsonCodec::parseUuid(
        UserDefaults::standard().stringValue(lastOpenedNoteIDKeyPrefix + JsonCodec::uuidString(projectID), QString()));
}

// Leaves the project itself selected: folder, note and both side panes are emptied. Without an
// open project nothing changes.
void AppState::selectProjectRoot()
{
    assertMainThread();
    if (!m_currentProject)
        return;
    setSelectedProjectID(m_currentProject->id);
    setSelectedFolderID(std::nullopt);
    setSelectedNoteID(std::nullopt);
    setBinderPaneNoteID(std::nullopt);
    setInspectorPaneNoteID(std::nullopt);
}

void AppState::recordMainEditorHistorySelection(const QUuid &id)
{
    assertMainThread();
    // The index is checked against both ends before the entry is read. Selecting the current entry
    // again adds no duplicate.
    const bool alreadyCurrent = m_mainEditorHistoryIndex && *m_mainEditorHistoryIndex >= 0
        && *m_mainEditorHistoryIndex < m_mainEditorHistory.size() && m_mainEditorHistory.at(*m_mainEditorHistoryIndex) == id;
    if (!m_suppressMainEditorHistoryRecording && !alreadyCurrent) {
        // Recording from the middle drops the entries ahead. With A, B, C and the index on A,
        // visiting D cuts the list to A and then gives A, D with the index at 1.
        if (m_mainEditorHistoryIndex && *m_mainEditorHistoryIndex < m_mainEditorHistory.size() - 1)
            m_mainEditorHistory.resize(*m_mainEditorHistoryIndex + 1);
        m_mainEditorHistory.append(id);
        // Past the limit the oldest entries go from the front. The index is set after this, so it
        // points at the new last entry whatever was removed.
        if (m_mainEditorHistory.size() > maxMainEditorHistoryCount)
            m_mainEditorHistory.remove(0, m_mainEditorHistory.size() - maxMainEditorHistoryCount);
        m_mainEditorHistoryIndex = m_mainEditorHistory.size() - 1;
    }
    updateMainEditorNavigationAvailability();
}

void AppState::updateMainEditorNavigationAvailability()
{
    assertMainThread();
    if (!m_mainEditorHistoryIndex) {
        setCanNavigateMainEditorBack(false);
        setCanNavigateMainEditorForward(false);
        return;
    }
    // With three entries, index 0 allows forward, index 1 both ways, and index 2 back.
    setCanNavigateMainEditorBack(*m_mainEditorHistoryIndex > 0);
    setCanNavigateMainEditorForward(*m_mainEditorHistoryIndex < m_mainEditorHistory.size() - 1);
}

// Gives the selected row's position among the visible rows, counted from 0, or "nil" when nothing
// is selected or the row is not visible.
QString AppState::selectedRowText() const
{
    const std::optional<BinderRowID> selected = selectedBinderRowID();
    if (!selected)
        return QStringLiteral("nil");
    const QList<BinderDisplayRow> rows = visibleBinderRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).id() == *selected)
            return QString::number(i);
    }
    return QStringLiteral("nil");
}

void AppState::logSelectionPipeline(const QString &reason) const
{
    assertMainThread();
    // The line names the note's title, so it is built only for the debug level.
    if (!lcSelectionSync().isDebugEnabled())
        return;
    QString title = QStringLiteral("nil");
    if (const std::optional<NoteRecord> note = selectedNote())
        title = BinderRTF::plainString(note->titleRTF).value_or(note->titleForList());
    qCDebug(lcSelectionSync).noquote()
        << QStringLiteral("binderSelection reason=%1 selectedRow=%2 selectedDocumentID=%3 selectedDocumentTitle=%4 selectedFolderID=%5")
               .arg(reason, selectedRowText(), uuidOrNil(m_selectedNoteID), title, uuidOrNil(m_selectedFolderID));
}

// Steps through the history by delta, negative for back and positive for forward, passing over
// notes that are not found. With A, B, C, the index on C, delta -1 and B gone, B is removed, the
// index drops from 2 to 1 to stay on C, and the next target is 0, which is A.
void AppState::navigateMainEditorHistory(int delta)
{
    assertMainThread();
    if (!m_mainEditorHistoryIndex) {
        UserInteraction::current().beep();
        return;
    }
    qsizetype target = *m_mainEditorHistoryIndex + delta;
    while (target >= 0 && target < m_mainEditorHistory.size()) {
        const QUuid candidate = m_mainEditorHistory.at(target);
        if (findNote(candidate)) {
            m_mainEditorHistoryIndex = target;
            // openNote leads to recordMainEditorHistorySelection. With the flag set that call adds
            // and cuts nothing, so the entries on both sides stay reachable.
            m_suppressMainEditorHistoryRecording = true;
            openNote(candidate);
            m_suppressMainEditorHistoryRecording = false;
            updateMainEditorNavigationAvailability();
            // The next step the same way, when its content was let go, is read meanwhile.
            if (const qsizetype next = target + delta; next >= 0 && next < m_mainEditorHistory.size())
                readNoteContentAhead(m_mainEditorHistory.at(next));
            return;
        }
        // A note deleted since it was visited: forget it and look further.
        m_mainEditorHistory.removeAt(target);
        // Removing an entry before the current one shifts the current one down by a place.
        // Removing one after it leaves the index right, and the next candidate slides into the
        // same target.
        if (target < *m_mainEditorHistoryIndex)
            m_mainEditorHistoryIndex = *m_mainEditorHistoryIndex - 1;
        target = *m_mainEditorHistoryIndex + delta;
    }
    // No note was found in that direction. The index still names the current entry, but entries
    // may have been removed on the way, so what can be navigated is worked out again.
    updateMainEditorNavigationAvailability();
    UserInteraction::current().beep();
}

void AppState::selectPreviousBinderItem()
{
    assertMainThread();
    QList<BinderRowID> ids;
    for (const BinderDisplayRow &row : visibleBinderRows())
        ids.append(row.id());
    selectBinderRow(BinderSelectionNavigator::previous(ids, selectedBinderRowID()));
}

void AppState::selectNextBinderItem()
{
    assertMainThread();
    QList<BinderRowID> ids;
    for (const BinderDisplayRow &row : visibleBinderRows())
        ids.append(row.id());
    selectBinderRow(BinderSelectionNavigator::next(ids, selectedBinderRowID()));
}

// Passes a row to the matching selection method, with no row meaning the project root. That case
// logs here because selectProjectRoot does not, while selectNote and selectFolder log for
// themselves.
void AppState::selectBinderRow(const std::optional<BinderRowID> &row)
{
    assertMainThread();
    if (!row) {
        selectProjectRoot();
        logSelectionPipeline(QStringLiteral("selectBinderRow.nil"));
    } else if (row->isNote()) {
        selectNote(row->id);
    } else {
        selectFolder(row->id);
    }
}

void AppState::binderActivateEditorSelection()
{
    assertMainThread();
    const std::optional<BinderRowID> selected = selectedBinderRowID();
    if (!selected) {
        // While notes arrive, the project's most recent may not be here yet:
        // each container's most recent is read, the Trash's aside.
        NotesAhead newest;
        // The project's most recent note is also the most recent in its own container, so one note
        // from each is enough to find it.
        if (const std::optional<QUuid> root = projectRootContainerID())
            newest.containers.append({*root, 1});
        for (const FolderRecord &folder : m_folders) {
            if (folder.id != FolderRecord::trashFolderID)
                newest.containers.append({folder.id, 1});
        }
        takeNotesAhead(newest);
        // The first of the most recent, as the notes' order has them.
        const NoteRecord *mostRecent = nullptr;
        for (const NoteRecord &note : m_notes) {
            // The comparison is strict, so of notes with equal times the first in the list wins:
            // times 5, 9, 9 pick the second note.
            if (note.folderID != FolderRecord::trashFolderID && (!mostRecent || note.updatedAt > mostRecent->updatedAt))
                mostRecent = &note;
        }
        if (!mostRecent) {
            selectProjectRoot();
            return;
        }
        // openNote takes its argument by reference, so the id is copied out of the record, which
        // may move while the call runs.
        openNote(QUuid(mostRecent->id));
    } else if (selected->isNote()) {
        openNote(selected->id);
    } else {
        // The read comes before the notes are ordered, so the folder's first note can be found
        // while others are still arriving. A folder without notes is selected itself.
        takeNotesAhead(firstScreenOf(selected->id));
        const QList<NoteRecord> notes = orderedNotes(selected->id);
        if (notes.isEmpty())
            selectFolder(selected->id);
        else
            openNote(notes.first().id);
    }
}

// Opens or closes at the selected row. On a folder it changes the expansion; on a note, opening
// expands the parent folder, while closing moves the selection up to that folder without
// collapsing it.
void AppState::binderToggleKeyboardFolder(bool open)
{
    assertMainThread();
    const std::optional<BinderRowID> selected = selectedBinderRowID();
    if (!selected)
        return;
    if (selected->isFolder()) {
        // toggleExpanded flips whatever it finds, so it is called just when the folder is not yet
        // in the wanted state. Asking to open an expanded folder does nothing.
        if (open != m_expandedFolderIDs.contains(selected->id))
            toggleExpanded(selected->id);
        return;
    }
    const NoteRecord *note = findNote(selected->id);
    if (!note)
        return;
    const QUuid parentID = note->folderID;
    if (open) {
        if (hasFolder(parentID))
            expandFolder(parentID);
        persistLayout();
    } else {
        setSelectedFolderID(hasFolder(parentID) ? std::optional<QUuid>(parentID) : std::nullopt);
        setSelectedNoteID(std::nullopt);
    }
}

void AppState::toggleExpanded(const QUuid &folderID)
{
    assertMainThread();
    if (m_expandedFolderIDs.contains(folderID)) {
        // The change is made on a copy and passed to setExpandedFolderIDs, the same route
        // expandFolder takes. The layout is saved below for both directions.
        QSet<UuidKey> expanded = m_expandedFolderIDs;
        expanded.remove(folderID);
        setExpandedFolderIDs(std::move(expanded));
    } else {
        expandFolder(folderID);
    }
    persistLayout();
}
