#include "AppState.h"

#include "AppStateNotesMerge.h"
#include "AppStateSupport.h"
#include "EditsDuringArrival.h"
#include "History/NoteVersionHistoryStore.h"
#include "State/Panes/ProjectWorkspaceState.h"

#include "Models/Binder/BinderDisplayOrdering.h"
#include "Models/Store/NotebookSnapshot.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/PersistentStoreRecovery.h"
#include "Models/Store/Library/ProjectLibraryController.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"

#include "Utilities/Process/BackgroundPriority.h"
#include "Utilities/Process/LargePages.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

using namespace AppStateSupport;

namespace {

// Whether opening the project will show no note, and so an outline page whose
// previews need every note's body start. A guess made before the notes are
// read: it only decides whether that read starts while the store is checked.
bool likelyOpensWithoutNote(const std::optional<ProjectWorkspaceState> &workspace, bool restoresStoredNote)
{
    if (workspace && workspace->selectedNoteID)
        return false;
    if (workspace && (workspace->selectedFolderID || workspace->selectedProjectRoot))
        return true;
    return !restoresStoredNote;
}

// What the user is told of a store repaired as its project opened; none when it was not.
std::optional<ProjectDataRepairedAlert> repairedAlert(const QuillProjectRecord &project,
                                                      const std::optional<PersistenceController::ForeignSchemaRemoval> &removal,
                                                      const std::optional<PersistenceController::IndexRebuild> &rebuild,
                                                      bool reopened)
{
    if (!removal && !rebuild)
        return std::nullopt;
    ProjectDataRepairedAlert alert{QUuid::createUuid(), project.titleForDisplay(), QString(), {}, {}, reopened};
    // The store as it came is in the first copy made.
    alert.copyDirectory = removal ? removal->copyDirectory : rebuild->copyDirectory;
    if (removal)
        alert.removed = removal->removed;
    if (rebuild)
        alert.rebuilt = rebuild->rebuilt;
    return alert;
}

} // namespace

std::optional<QuillProjectRecord> AppState::listedProject(const QUuid &id) const
{
    for (const QuillProjectRecord &project : m_projects) {
        if (project.id == id)
            return project;
    }
    return std::nullopt;
}

bool AppState::isProjectStoreChecked() const
{
    return !m_persistenceController || !m_persistenceController->awaitsVerdict();
}

void AppState::refreshProjects()
{
    assertMainThread();
    writePendingManifestTouch();
    ProjectLibraryController::ProjectListing listing = ProjectLibraryController::loadProjectListing(
        m_currentProject ? std::optional<QString>(m_currentProject->rootURL) : std::nullopt);
    setProjects(std::move(listing.projects));
    setDamagedProjectFolders(std::move(listing.damaged));
    if (lcProjectBootstrap().isDebugEnabled()) {
        qCDebug(lcProjectBootstrap).noquote()
            << QStringLiteral("refreshProjects manifestCount=%1 loadedProjects=%2")
                   .arg(ProjectLibraryController::projectRootURLsWithManifests().size())
                   .arg(m_projects.size());
    }
    if (m_currentProject)
        setCurrentProject(listedProject(m_currentProject->id));
}

void AppState::clearNotebookState()
{
    assertMainThread();
    stopEmptyingTrash();
    stopFileImport();
    m_mainEditorHistory.clear();
    m_mainEditorHistoryIndex.reset();
    updateMainEditorNavigationAvailability();
    m_notesWithReadContent.clear();
    m_notesArriving = false;
    m_arrivedNotes.reset();
    m_editsOfArrivingNotes.clear();
    m_replacesOfArrivingNotes.clear();
    m_bodyPrefixesOfArrivingNotes.clear();
    m_bodyPrefixStamping.reset();
    ++m_projectOpenings;
    setFolders({});
    setNotes({});
    // Its entries would be held until the next project's first look-up.
    m_noteIDs = {};
    setSelectedFolderID(std::nullopt);
    setSelectedNoteID(std::nullopt);
    setBinderPaneNoteID(std::nullopt);
    setInspectorPaneNoteID(std::nullopt);
    setRootFolderOrder({});
    setChildFolderOrder({});
    setNoteOrderByFolder({});
    setExpandedFolderIDs({});
}

void AppState::openProject(const QUuid &id, bool restoreLastNote)
{
    assertMainThread();
    const std::optional<QuillProjectRecord> project = listedProject(id);
    if (!project)
        return;
    const QString dataDirectory = ProjectLibraryController::projectDataDirectoryURL(project->rootURL);
    // A project folder from elsewhere whose data folder is a link out of it
    // would have the store written wherever that leads.
    if (!ProjectLibraryController::staysInsideProject(project->rootURL, dataDirectory)) {
        blockProjectOpenForUnavailableStore(
            *project, StoreOpenProblem{StoreOpenProblem::Reason::notOwnFile,
                                       QStringLiteral("The data folder “%1” is a link that leads outside the project.")
                                           .arg(QFileInfo(dataDirectory).fileName())});
        return;
    }

    if (const std::optional<PersistentStoreRecovery> marker = PersistentStoreRecovery::readLatest(dataDirectory)) {
        blockProjectOpenAfterRecovery(*project, *marker);
        return;
    }

    const std::optional<ProjectWorkspaceState> workspaceState = ProjectWorkspaceState::read(dataDirectory);
    const bool restoresStoredNote = restoreLastNote && lastOpenedNoteToRestore(id);
    // One controller holds a store at a time: reopening the open project
    // hands its store over first. Any other open project keeps its store
    // until this one has opened, so a refused open cannot cost it a save.
    const bool reopensCurrentProject = m_persistenceController && m_currentProject && m_currentProject->id == id;
    if (reopensCurrentProject) {
        emit projectWillChange();
        settleStoreWrites();
        finishEditsOfArrivingNotes();
        writePendingManifestTouch();
        m_persistenceController.reset();
    }
    const auto refuse = [&](auto block) {
        if (reopensCurrentProject)
            setCurrentProject(std::nullopt);
        block();
    };
    PersistenceController::ProjectOpening opening;
    if (likelyOpensWithoutNote(workspaceState, restoresStoredNote))
        opening.bodyPrefixReadAhead = previewBodyPrefixLength;
    // The window shows the store while it is checked, whichever project was
    // open: a verdict failing after that closes this one.
    opening.opensBeforeVerdict = true;
    auto controller = std::make_unique<PersistenceController>(dataDirectory, opening);
    if (controller->hadExistingPersistentStore() && controller->persistentStoreRecovery()) {
        const PersistentStoreRecovery recovery = *controller->persistentStoreRecovery();
        controller.reset();
        refuse([&] { blockProjectOpenAfterRecovery(*project, recovery); });
        return;
    }
    // Without a store every edit of the session would go nowhere, and the
    // project would look empty: it stays closed instead.
    if (!controller->isStoreLoaded()) {
        const StoreOpenProblem problem = controller->openProblem().value_or(StoreOpenProblem{});
        controller.reset();
        refuse([&] { blockProjectOpenForUnavailableStore(*project, problem); });
        return;
    }

    // The editors write their drafts now; the project they leave gets its
    // manifest before it closes.
    emit projectWillChange();
    settleStoreWrites();
    finishEditsOfArrivingNotes();
    writePendingManifestTouch();
    if (controller->awaitsVerdict()) {
        UserDefaults &defaults = UserDefaults::standard();
        connect(controller.get(), &PersistenceController::storeRefused, this,
                [this, store = QPointer<PersistenceController>(controller.get()), project = *project,
                 lastOpenedID = defaults.stringValue(lastOpenedProjectIDKey),
                 history = defaults.stringListValue(openedProjectHistoryKey)] {
                    if (store && store == m_persistenceController.get())
                        closeProjectRefusedByItsCheck(project, lastOpenedID, history);
                },
                // Never inside the save that took the verdict.
                Qt::QueuedConnection);
    }
    setCurrentProject(listedProject(id).value_or(*project));
    setSelectedProjectID(project->id);
    if (auto repaired = repairedAlert(*project, controller->foreignSchemaRemoval(), controller->indexRebuild(), false))
        setProjectDataRepairedAlert(std::move(repaired));
    UserDefaults::standard().setString(lastOpenedProjectIDKey, JsonCodec::uuidString(project->id));
    markProjectAsOpened(project->id);
    NoteVersionHistoryStore::projectDidOpen(project->rootURL);
    m_persistenceController = std::move(controller);
    connect(m_persistenceController.get(), &PersistenceController::bodyPrefixesArrived, this, [this] {
        // Asked for while the notes arrive: the starts go with them.
        if (m_notesArriving && m_bodyPrefixesOfArrivingNotes.isEmpty() && !m_bodyPrefixStamping
            && m_bodyPrefixesProjectID == std::optional<QUuid>(m_currentProject ? m_currentProject->id : QUuid())
            && m_bodyPrefixLength == previewBodyPrefixLength)
            takeEveryBodyPrefix();
        emit bodyPrefixesArrived();
    });
    connect(m_persistenceController.get(), &PersistenceController::notesArrived, this, &AppState::mergeArrivingNotes);
    connect(m_persistenceController.get(), &PersistenceController::pendingWritesFailed, this,
            [this](const QString &message, const QList<NoteRecord> &notes) {
                // Content given up meanwhile, as the store was to hold it, is
                // only in these now: it stays here until a save writes it.
                for (const NoteRecord &note : notes) {
                    m_notesWithReadContent.removeOne(note.id);
                    const qsizetype index = noteIndex(note.id);
                    if (index >= 0 && !m_notes.at(index).contentLoaded && note.contentLoaded)
                        m_notes[index].loadContentFrom(note);
                }
                reportSaveResult(Error{message}, QStringLiteral("Quillstead single-note persistence error: "));
            });
    m_storeSavesFailing = false;
    m_storeSaveRetryTimer->stop();

    // The notes' content is read when something asks for it. A large store
    // reads its notes beside the main thread: the window gets the ones it
    // shows first, the rest as they arrive.
    const NotebookSnapshot snapshot = m_persistenceController->loadOutlineHead();

    qCInfo(lcProjectBootstrap).noquote()
        << QStringLiteral("openProject projectID=%1 projectName=%2 folders=%3 notes=%4 restoreLastNote=%5")
               .arg(JsonCodec::uuidString(project->id), sensitiveField(lcProjectBootstrap(), project->titleForDisplay()))
               .arg(snapshot.folders.size())
               .arg(snapshot.notes.size())
               .arg(restoreLastNote ? QStringLiteral("true") : QStringLiteral("false"));

    loadNotebookSnapshot(snapshot, restoreLastNote, workspaceState);
    tellOfUnreadableRows();
    // Without a selected note the editor shows an outline page, whose previews
    // read every note's body start: that read runs while the window is built,
    // unless it was started when the store was opened.
    if (!m_selectedNoteID)
        m_persistenceController->prefetchBodyPrefixes(previewBodyPrefixLength);
    setRootPresentationMode(RootPresentationMode::editor);
}

void AppState::closeProjectRefusedByItsCheck(const QuillProjectRecord &project, const std::optional<QString> &lastOpenedID,
                                             const std::optional<QStringList> &openHistory)
{
    assertMainThread();
    if (m_persistenceController->indexRebuild() && !m_persistenceController->openProblem()) {
        reopenAfterIndexRebuild(project);
        return;
    }
    const std::optional<PersistentStoreRecovery> recovery = m_persistenceController->persistentStoreRecovery();
    const StoreOpenProblem problem = m_persistenceController->openProblem().value_or(StoreOpenProblem{});
    // Closed as a refused open leaves it: the editors' drafts have nowhere to
    // go, and the preferences forget that the project was opened.
    m_persistenceController.reset();
    clearNotebookState();
    setCurrentProject(std::nullopt);
    UserDefaults &defaults = UserDefaults::standard();
    if (lastOpenedID)
        defaults.setString(lastOpenedProjectIDKey, *lastOpenedID);
    else
        defaults.removeObject(lastOpenedProjectIDKey);
    if (openHistory)
        defaults.setStringList(openedProjectHistoryKey, *openHistory);
    else
        defaults.removeObject(openedProjectHistoryKey);
    if (recovery)
        blockProjectOpenAfterRecovery(project, *recovery);
    else
        blockProjectOpenForUnavailableStore(project, problem);
}

void AppState::reopenAfterIndexRebuild(const QuillProjectRecord &project)
{
    const auto removal = m_persistenceController->foreignSchemaRemoval();
    const auto rebuild = m_persistenceController->indexRebuild();
    // What the window shows was read through the wrong indexes, and the
    // editors' drafts were made of it: they go with the store, unwritten.
    m_persistenceController.reset();
    clearNotebookState();
    setCurrentProject(std::nullopt);
    openProject(project.id, true);
    if (m_currentProject && m_currentProject->id == project.id)
        setProjectDataRepairedAlert(repairedAlert(project, removal, rebuild, true));
}

void AppState::blockProjectOpenAfterRecovery(const QuillProjectRecord &project, const PersistentStoreRecovery &recovery)
{
    assertMainThread();
    refuseProjectOpen(project, ProjectLoadProtectionAlert{QUuid::createUuid(), project.titleForDisplay(),
                                                          recovery.backupPath(), recovery.errorDescription, std::nullopt});
    qCCritical(lcProjectBootstrap).noquote()
        << QStringLiteral("blocked project open after store recovery projectID=%1 projectName=%2 backupPath=%3")
               .arg(JsonCodec::uuidString(project.id), sensitiveField(lcProjectBootstrap(), project.titleForDisplay()),
                    sensitiveField(lcProjectBootstrap(), recovery.backupPath()));
}

void AppState::blockProjectOpenForUnavailableStore(const QuillProjectRecord &project, const StoreOpenProblem &problem)
{
    assertMainThread();
    refuseProjectOpen(project, ProjectLoadProtectionAlert{QUuid::createUuid(), project.titleForDisplay(), QString(),
                                                          problem.errorDescription, problem.reason});
    qCCritical(lcProjectBootstrap).noquote()
        << QStringLiteral("blocked project open, store unavailable projectID=%1 projectName=%2 error=%3")
               .arg(JsonCodec::uuidString(project.id), sensitiveField(lcProjectBootstrap(), project.titleForDisplay()),
                    problem.errorDescription);
}

// The project that was open stays open, with its store, behind the browser.
void AppState::refuseProjectOpen(const QuillProjectRecord &project, ProjectLoadProtectionAlert alert)
{
    setSelectedProjectID(project.id);
    setRootPresentationMode(RootPresentationMode::projects);
    setProjectLoadProtectionAlert(std::move(alert));
}

void AppState::markProjectAsOpened(const QUuid &id)
{
    assertMainThread();
    QList<QUuid> history = projectOpenHistoryIDs();
    history.removeAll(id);
    history.prepend(id);
    if (history.size() > maxProjectHistoryCount)
        history.resize(maxProjectHistoryCount);
    QStringList stored;
    stored.reserve(history.size());
    for (const QUuid &entry : history)
        stored.append(JsonCodec::uuidString(entry));
    UserDefaults::standard().setStringList(openedProjectHistoryKey, stored);
}

QList<QUuid> AppState::projectOpenHistoryIDs() const
{
    assertMainThread();
    QList<QUuid> history;
    for (const QString &text : UserDefaults::standard().stringListValue(openedProjectHistoryKey).value_or(QStringList())) {
        if (const std::optional<QUuid> id = JsonCodec::parseUuid(text))
            history.append(*id);
    }
    return history;
}

void AppState::loadNotebookSnapshot(const NotebookSnapshot &snapshot, bool restoreLastNote,
                                    const std::optional<ProjectWorkspaceState> &workspaceState)
{
    assertMainThread();
    m_mainEditorHistory.clear();
    m_mainEditorHistoryIndex.reset();
    updateMainEditorNavigationAvailability();
    m_notesWithReadContent.clear();
    m_arrivedNotes.reset();
    m_editsOfArrivingNotes.clear();
    m_replacesOfArrivingNotes.clear();
    m_bodyPrefixesOfArrivingNotes.clear();
    m_bodyPrefixStamping.reset();
    m_noteIDs = {};
    ++m_projectOpenings;
    m_notesArriving = m_persistenceController && m_persistenceController->notesArriving();
    setFolders(snapshot.folders);
    setSelectedFolderID(std::nullopt);
    setSelectedNoteID(std::nullopt);

    if (m_notesArriving) {
        // The stored order applies whole now, so the notes shown first stand
        // where they will; without one, the folders' default order does, and
        // the notes' (their record order) comes with them.
        applyLayout(snapshot.binderLayout ? *snapshot.binderLayout : BinderDisplayOrdering::defaultLayout(m_folders, {}));
        reconcileFolderOrdering();
        setNotes(m_persistenceController->loadNotesAhead(notesShownFirst(workspaceState, restoreLastNote)));
        // Adding the Trash saves the whole notebook.
        if (!hasFolder(FolderRecord::trashFolderID))
            completeNotebook();
    } else {
        setNotes(snapshot.notes);
        applyLayout(snapshot.binderLayout ? *snapshot.binderLayout
                                          : BinderDisplayOrdering::defaultLayout(m_folders, m_notes));
        ensureTrashFolderExists();
        reconcileOrdering();
        fileStrayNotesUnderProject();
    }

    if (workspaceState)
        restoreWorkspaceSelectionIfNeeded(*workspaceState, restoreLastNote);
    else if (restoreLastNote)
        restoreLastOpenedNoteIfNeeded();
}

AppState::ArrivedNotes AppState::NotesMerge::merge(const QList<NoteRecord> &arrived, const QList<NoteRecord> &shown,
                                                   const IdListMap &noteOrder, const QHash<UuidKey, QString> &bodyPrefixes,
                                                   const QList<NoteEdit> &edits, const std::atomic<bool> &stopped)
{
    QHash<UuidKey, qsizetype> shownIndex;
    for (qsizetype i = 0; i < shown.size(); ++i)
        shownIndex.insert(shown.at(i).id, i);
    ArrivedNotes merged;
    merged.notes.reserve(arrived.size());
    LargePages::advise(merged.notes.data(), size_t(merged.notes.capacity()) * sizeof(NoteRecord));
    if (!bodyPrefixes.isEmpty())
        merged.bodyPrefixes.reserve(arrived.size());
    for (qsizetype i = 0; i < arrived.size(); ++i) {
        if (i % NoteIdIndex::itemsBetweenStopLooks == 0 && stopped.load(std::memory_order_relaxed))
            return {};
        const NoteRecord &note = arrived.at(i);
        const auto found = shownIndex.constFind(note.id);
        if (found != shownIndex.cend()) {
            // Those have their own prefixes already.
            merged.notes.append(shown.at(*found));
            continue;
        }
        NoteRecord &added = merged.notes.emplace_back(note);
        if (!edits.isEmpty() && applyEdits(edits, added))
            merged.edited.append(added.id);
        // The edits keep the body: its prefix stands for the record as edited.
        if (const auto prefix = bodyPrefixes.constFind(note.id); prefix != bodyPrefixes.cend())
            merged.bodyPrefixes.insert(note.id, StoredBodyPrefix{added.updatedAt, *prefix});
    }
    merged.ids = NoteIdIndex(merged.notes, &stopped);
    if (stopped)
        return {};
    merged.noteOrder = reconciledNoteOrder(noteOrder, merged.notes, &stopped);
    if (stopped)
        return {};
    return merged;
}

void AppState::mergeArrivingNotes()
{
    assertMainThread();
    if (!m_notesArriving || m_arrivedNotes || !m_persistenceController)
        return;
    NotebookSnapshot arrived = m_persistenceController->loadOutline();
    tellOfUnreadableRows();
    // Copying a hundred thousand records, and ordering them, is not for the
    // main thread. Edits made while it runs are laid over it when it is taken.
    m_arrivedNotes = std::make_unique<NotesMerge>();
    m_arrivedNotes->noteOrderAtStart = m_noteOrderByFolder;
    // What it is given is freed there, the prefixes read meanwhile with it.
    m_arrivedNotes->result =
        std::async(std::launch::async, [this, merging = m_arrivedNotes.get(), notes = std::move(arrived.notes),
                                        shown = m_notes, order = m_noteOrderByFolder,
                                        prefixes = std::exchange(m_bodyPrefixesOfArrivingNotes, {}),
                                        prefixLength = m_bodyPrefixLength, opening = m_projectOpenings,
                                        edits = m_editsOfArrivingNotes]() mutable {
        BackgroundPriority::applyToCurrentThread();
        ArrivedNotes merged = NotesMerge::merge(notes, shown, order, prefixes, edits, merging->stopped);
        merged.bodyPrefixLength = prefixLength;
        notes = {};
        shown = {};
        prefixes = {};
        // Stopped, it is dropped unseen.
        if (merging->stopped)
            return merged;
        QMetaObject::invokeMethod(
            this,
            [this, opening] {
                // Unless another project opened since.
                if (opening == m_projectOpenings)
                    takeArrivedNotes();
            },
            Qt::QueuedConnection);
        return merged;
    });
}

void AppState::tellOfUnreadableRows()
{
    const QList<UnreadableStoredRow> rows = m_persistenceController->takeUnreadableRows();
    if (rows.isEmpty() || !m_currentProject)
        return;
    qCWarning(lcProjectBootstrap).noquote()
        << QStringLiteral("rows left unread projectID=%1 rows=%2")
               .arg(JsonCodec::uuidString(m_currentProject->id))
               .arg(rows.size());
    UnreadableRowsAlert alert{QUuid::createUuid(), m_currentProject->id, m_currentProject->titleForDisplay(), rows};
    // One alert for the opening: rows found later join those not yet shown.
    if (m_unreadableRowsAlert && m_unreadableRowsAlert->projectID == alert.projectID)
        alert.rows = m_unreadableRowsAlert->rows + rows;
    setUnreadableRowsAlert(std::move(alert));
}

void AppState::completeNotebook()
{
    if (!m_notesArriving)
        return;
    mergeArrivingNotes();
    takeArrivedNotes();
}

bool AppState::applyEdits(const QList<NoteEdit> &edits, NoteRecord &note)
{
    bool changed = false;
    for (const NoteEdit &edit : edits)
        changed = edit(note) || changed;
    return changed;
}

void AppState::finishEditsOfArrivingNotes()
{
    if (!m_editsOfArrivingNotes.isEmpty() || !m_replacesOfArrivingNotes.isEmpty())
        completeNotebook();
}

void AppState::takeArrivedNotes()
{
    assertMainThread();
    if (!m_notesArriving || !m_arrivedNotes)
        return;
    ArrivedNotes arrived = m_arrivedNotes->result.get();
    const IdListMap orderAtStart = std::move(m_arrivedNotes->noteOrderAtStart);
    const QSet<UuidKey> erased = std::move(m_arrivedNotes->erased);
    m_arrivedNotes.reset();
    m_notesArriving = false;
    // The notes held here stand as they are: the edits reached them here.
    QList<QUuid> edited;
    for (const QUuid &id : std::as_const(arrived.edited)) {
        if (!findNote(id))
            edited.append(id);
    }
    QList<QUuid> readNow;
    if (!m_replacesOfArrivingNotes.isEmpty()) {
        for (const NoteRecord &note : std::as_const(arrived.notes)) {
            if (!findNote(note.id))
                readNow.append(note.id);
        }
    }
    EditsDuringArrival::drop(arrived.notes, arrived.ids, arrived.noteOrder, erased);
    // The notes here may have changed since (their content read, a title
    // typed, a note moved or created): those records and orders stand.
    EditsDuringArrival::keep(arrived.notes, arrived.ids, arrived.noteOrder, m_notes, m_noteOrderByFolder, orderAtStart);
    keepBodyPrefixesOfArrivedNotes(arrived);
    setNotes(std::move(arrived.notes), std::move(arrived.ids));
    setNoteOrderByFolder(std::move(arrived.noteOrder));
    // Read after the merge began: stamped with the records now in place.
    if (!m_bodyPrefixesOfArrivingNotes.isEmpty())
        stampBodyPrefixesBeside(std::exchange(m_bodyPrefixesOfArrivingNotes, {}));
    m_editsOfArrivingNotes.clear();
    QList<NoteRecord> editedRows;
    editedRows.reserve(edited.size());
    for (const QUuid &id : std::as_const(edited)) {
        // Unless erased meanwhile.
        if (const NoteRecord *note = findNote(id))
            editedRows.append(*note);
    }
    persistNotes(editedRows);
    replaceInNotes(readNow, std::exchange(m_replacesOfArrivingNotes, {}));
    ensureTrashFolderExists();
    fileStrayNotesUnderProject();
}

void AppState::presentProjectsBrowser()
{
    assertMainThread();
    refreshProjects();
    if (m_currentProject)
        setSelectedProjectID(m_currentProject->id);
    else
        setSelectedProjectID(m_projects.isEmpty() ? std::nullopt : std::optional<QUuid>(m_projects.first().id));
    setRootPresentationMode(RootPresentationMode::projects);
}
