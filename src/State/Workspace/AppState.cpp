/*
 * Builds and tears down the workspace store and gives access to its published properties. The
 * constructor wires the store's timers and its own signals, loads the saved settings and only then
 * starts on the projects, so the first notebook change already meets every connection made here.
 * Setters pass through publish(), which stores the value and then emits the change signal, while
 * the modify methods edit a map in place and emit once afterwards. Quitting and destruction follow
 * similar paths: background runs stop, edits waiting for notes still being read are finished, and
 * pending writes are completed while the project's store is still there.
 */
#include "AppState.h"

#include "State/Workspace/History/NoteVersionHistoryStore.h"

#include "AppStateNotesMerge.h"
#include "AppStateSupport.h"
#include "AppStateFileImport.h"
#include "AppStateTrashEmptying.h"
#include "State/RogueEditor/RogueEditorSessionStore.h"

#include "Models/Store/Library/CopiedProjectIDMoves.h"
#include "Models/Store/PersistenceController.h"

#include "Utilities/Pdf/PDFAssetStore.h"

#include "Platform/ApplicationTermination.h"
#include "Platform/MainThread.h"

#include <QTimer>

namespace {

// How long a touched manifest may lag behind the store before it is written.
constexpr int manifestTouchDelayMilliseconds = 5000;
// How often edits that failed to save are tried again, until a save works.
constexpr int storeSaveRetryMilliseconds = 2000;

} // namespace

// The order matters: timers and connections come first, then the loaded session and settings, and
// the projects last. Work that a signal from the start-up sets off can therefore rely on all that
// precedes it.
AppState::AppState(QObject *parent)
    : QObject(parent)
    , m_snapshotTimes(std::make_shared<NoteVersionHistoryStore::SnapshotTimes>())
{
    assertMainThread();
    // Single-shot, so one start leads to one write of the manifest, 5000 ms later. As a child of
    // this object the timer is freed by Qt, without a delete here.
    m_manifestTouchTimer = new QTimer(this);
    m_manifestTouchTimer->setSingleShot(true);
    m_manifestTouchTimer->setInterval(manifestTouchDelayMilliseconds);
    connect(m_manifestTouchTimer, &QTimer::timeout, this, &AppState::writePendingManifestTouch);
    // Left repeating, unlike the manifest timer: once started it calls retryFailedSaves() every
    // 2000 ms until it is stopped. Creating it starts nothing.
    m_storeSaveRetryTimer = new QTimer(this);
    m_storeSaveRetryTimer->setInterval(storeSaveRetryMilliseconds);
    connect(m_storeSaveRetryTimer, &QTimer::timeout, this, &AppState::retryFailedSaves);
    // Connected first, so every other observer of these reads fresh tag words.
    const auto forgetTagWords = [this] { m_tagWordIndex.reset(); };
    connect(this, &AppState::notesChanged, this, forgetTagWords);
    // The pointer is set only while body prefixes are being stamped beside the main thread. The
    // flag tells that work that the notes have changed since it began; without such work there is
    // nothing to mark.
    connect(this, &AppState::notesChanged, this, [this] {
        if (m_bodyPrefixStamping)
            m_bodyPrefixStamping->notesChanged = true;
    });
    // Folders carry tags too, so a change of folders can add or remove a tag word just as a change
    // of notes can.
    connect(this, &AppState::foldersChanged, this, forgetTagWords);
    // Before the editors write their drafts, with the store still open.
    connect(this, &AppState::projectWillChange, this, &AppState::stopEmptyingTrash);
    // Stopping an import files and stores the notes made so far, which needs the old project still
    // open. This signal comes before the project is replaced, so they land in the project they
    // were meant for.
    connect(this, &AppState::projectWillChange, this, &AppState::stopFileImport);
    connect(this, &AppState::tagAliasesChanged, this, forgetTagWords);
    observeApplicationTermination();
    m_rogueEditorSessionStore = std::make_unique<RogueEditorSessionStore>();
    loadRogueEditorSession();
    loadTagColors();
    loadAutoTagSettings();
    // The sender is shared and may outlive this store; naming this object as the receiver makes Qt
    // drop the connection when the store is destroyed.
    connect(&CopiedProjectIDMoves::instance(), &CopiedProjectIDMoves::moved, this, &AppState::refreshProjects);
    // Last, because it may open a project at once: the tag colours, the auto-tag settings and the
    // floating-editor session are loaded by then, and the connections above are in place.
    bootstrapProjects();
}

// The body runs while every member still exists, the persistence controller included, so these
// steps can still write to the open store. Left to the members' own destruction, that order would
// not hold.
AppState::~AppState()
{
    // Both runs come to an end before anything else is released, since ending them may still
    // erase, file or store notes.
    stopEmptyingTrash();
    stopFileImport();
    // Unless an edit kept for the notes still arriving needs them, the work
    // beside the main thread, which reports to this store, stops first.
    finishEditsOfArrivingNotes();
    m_arrivedNotes.reset();
    m_bodyPrefixStamping.reset();
    // The timer dies with this object, so a touch still waiting out its five seconds has to be
    // written now or the manifest would keep the older time.
    writePendingManifestTouch();
    // Comes last so that it also covers snapshots queued by the steps above.
    NoteVersionHistoryStore::waitForPendingAppends();
}

// Every assignment notifies, even of an equal value, as observers of a
// published property expect; the values are implicitly shared, so nothing
// is compared or copied deeply here.
template <typename T, typename Signal>
void AppState::publish(T &member, T value, Signal changed)
{
    assertMainThread();
    // Assigned before the signal, so a directly connected slot that calls the getter reads the new
    // value. A slot may also set the property again, which emits a second time from within the
    // first.
    member = std::move(value);
    // `changed` points to a signal member, such as &AppState::notesChanged. The parentheses are
    // needed because a call binds tighter than ->*.
    emit(this->*changed)();
}

void AppState::observeApplicationTermination()
{
    // Released with the store, so a late quit signal reaches nothing.
    ApplicationTermination &termination = ApplicationTermination::shared();
    connect(&termination, &ApplicationTermination::willTerminate, this, &AppState::handleApplicationWillTerminate);
    // A window refused to close: closing windows count as closed again.
    connect(&termination, &ApplicationTermination::abandoned, this, [this] { setIsAppTerminating(false); });
}

// A quit can be abandoned and asked for again, so this may run more than once in a run, and the
// store has to stay usable afterwards. That is why it stops work and completes writes but releases
// no member.
void AppState::handleApplicationWillTerminate()
{
    assertMainThread();
    // Raised before anything else, so floating windows that close later in the quit can be told
    // from ones the user closed and stay marked open in the session.
    setIsAppTerminating(true);
    // The two runs hand rows to the store, so they stop before its writes are settled below.
    stopEmptyingTrash();
    stopFileImport();
    finishEditsOfArrivingNotes();
    // Queues the changed records; the wait on the next line covers only what has been queued, so
    // the two cannot change places.
    persistRogueEditorSession();
    waitForRogueEditorSessionWrites();
    // Follows the edits finished above, because a large row may have been handed to the writer
    // beside the window and its failure has to be reported before the process ends.
    settleStoreWrites();
    // The last edits' snapshots are on disk before the process ends.
    NoteVersionHistoryStore::waitForPendingAppends();
    // After the saves, so a touch they caused is written as well instead of waiting for a timer
    // that may not fire again.
    writePendingManifestTouch();
    PDFAssetStore::removeTemporaryURLs();
}

QSizeF AppState::rogueEditorPreferredSize() const
{
    assertMainThread();
    return m_rogueEditorPreferredSize;
}

void AppState::setRogueEditorPreferredSize(QSizeF size)
{
    publish(m_rogueEditorPreferredSize, size, &AppState::rogueEditorPreferredSizeChanged);
}

// The callback edits the live map, so several entries can change under one signal: reordering the
// children of two parents in one call emits once, not twice. The signal follows even when the
// callback changed nothing. The callback must not keep the reference it is given.
void AppState::modifyChildFolderOrder(const std::function<void(IdListMap &)> &change)
{
    assertMainThread();
    change(m_childFolderOrder);
    emit childFolderOrderChanged();
}

void AppState::modifyNoteOrderByFolder(const std::function<void(IdListMap &)> &change)
{
    assertMainThread();
    change(m_noteOrderByFolder);
    emit noteOrderByFolderChanged();
}

// Nothing here normalises the result, so the callback has to leave the keys trimmed and
// lower-cased. The signal also drops the cached tag words, which are rebuilt with the new aliases
// when next asked for.
void AppState::modifyTagAliases(const std::function<void(AliasMap &)> &change)
{
    assertMainThread();
    change(m_tagAliases);
    emit tagAliasesChanged();
}

// Returns the live list, not a copy: after a setter runs, the same reference shows the new
// folders. Code that changes folders while going through them should hold its own copy, which is
// cheap as Qt shares the data.
const QList<FolderRecord> &AppState::folders() const
{
    assertMainThread();
    return m_folders;
}

void AppState::setFolders(QList<FolderRecord> value)
{
    publish(m_folders, std::move(value), &AppState::foldersChanged);
}

const QList<NoteRecord> &AppState::notes() const
{
    assertMainThread();
    return m_notes;
}

// Both indexes describe the old list, so they are dropped before publish(): a slot of
// notesChanged() may look up a note by id at once and would otherwise use stale places.
void AppState::setNotes(QList<NoteRecord> value)
{
    m_noteIDs.forget();
    m_notesByContainer.restart();
    publish(m_notes, std::move(value), &AppState::notesChanged);
}

// Spares a pass over every note when the caller has the index already. `ids` must come from this
// very list in this order, as it is installed without a check: if it places an id at 3, that note
// has to be notes[3]. The index by container is not handed in, so it starts over.
void AppState::setNotes(QList<NoteRecord> notes, NoteIdIndex ids)
{
    m_noteIDs = std::move(ids);
    m_notesByContainer.restart();
    publish(m_notes, std::move(notes), &AppState::notesChanged);
}

const QList<QuillProjectRecord> &AppState::projects() const
{
    assertMainThread();
    return m_projects;
}

void AppState::setProjects(QList<QuillProjectRecord> value)
{
    publish(m_projects, std::move(value), &AppState::projectsChanged);
}

const QList<DamagedProjectFolder> &AppState::damagedProjectFolders() const
{
    assertMainThread();
    return m_damagedProjectFolders;
}

void AppState::setDamagedProjectFolders(QList<DamagedProjectFolder> value)
{
    publish(m_damagedProjectFolders, std::move(value), &AppState::damagedProjectFoldersChanged);
}

const std::optional<QuillProjectRecord> &AppState::currentProject() const
{
    assertMainThread();
    return m_currentProject;
}

// Replaces the record and announces it, nothing more: no store is opened or closed and
// projectWillChange() is not emitted. Opening a project goes through openProject().
void AppState::setCurrentProject(std::optional<QuillProjectRecord> value)
{
    publish(m_currentProject, std::move(value), &AppState::currentProjectChanged);
}

std::optional<QUuid> AppState::selectedProjectID() const
{
    assertMainThread();
    return m_selectedProjectID;
}

// Concerns the project selected in the browser, which may differ from the open one;
// m_currentProject is left alone.
void AppState::setSelectedProjectID(std::optional<QUuid> value)
{
    publish(m_selectedProjectID, std::move(value), &AppState::selectedProjectIDChanged);
}

RootPresentationMode AppState::rootPresentationMode() const
{
    assertMainThread();
    return m_rootPresentationMode;
}

void AppState::setRootPresentationMode(RootPresentationMode value)
{
    publish(m_rootPresentationMode, std::move(value), &AppState::rootPresentationModeChanged);
}

const std::optional<ProjectLoadProtectionAlert> &AppState::projectLoadProtectionAlert() const
{
    assertMainThread();
    return m_projectLoadProtectionAlert;
}

// An empty value clears the alert. Raising and clearing emit the same signal, so an observer has
// to look at the value before showing anything. The other alert setters work alike.
void AppState::setProjectLoadProtectionAlert(std::optional<ProjectLoadProtectionAlert> value)
{
    publish(m_projectLoadProtectionAlert, std::move(value), &AppState::projectLoadProtectionAlertChanged);
}

const std::optional<ProjectDataRepairedAlert> &AppState::projectDataRepairedAlert() const
{
    assertMainThread();
    return m_projectDataRepairedAlert;
}

void AppState::setProjectDataRepairedAlert(std::optional<ProjectDataRepairedAlert> value)
{
    publish(m_projectDataRepairedAlert, std::move(value), &AppState::projectDataRepairedAlertChanged);
}

const std::optional<UnreadableRowsAlert> &AppState::unreadableRowsAlert() const
{
    assertMainThread();
    return m_unreadableRowsAlert;
}

void AppState::setUnreadableRowsAlert(std::optional<UnreadableRowsAlert> value)
{
    publish(m_unreadableRowsAlert, std::move(value), &AppState::unreadableRowsAlertChanged);
}

const std::optional<StoreSaveFailureAlert> &AppState::storeSaveFailureAlert() const
{
    assertMainThread();
    return m_storeSaveFailureAlert;
}

void AppState::setStoreSaveFailureAlert(std::optional<StoreSaveFailureAlert> value)
{
    publish(m_storeSaveFailureAlert, std::move(value), &AppState::storeSaveFailureAlertChanged);
}

std::optional<QUuid> AppState::selectedFolderID() const
{
    assertMainThread();
    return m_selectedFolderID;
}

void AppState::setSelectedFolderID(std::optional<QUuid> value)
{
    publish(m_selectedFolderID, std::move(value), &AppState::selectedFolderIDChanged);
}

std::optional<QUuid> AppState::selectedNoteID() const
{
    assertMainThread();
    return m_selectedNoteID;
}

// Sets the selection alone; the selected folder and the main editor's history are not updated
// here. While the content is being read, m_selectedNoteID still names the previous note.
void AppState::setSelectedNoteID(std::optional<QUuid> value)
{
    // Whoever shows the selection finds the note's content in place.
    ensureNoteContentToShow(value);
    publish(m_selectedNoteID, std::move(value), &AppState::selectedNoteIDChanged);
}

bool AppState::canNavigateMainEditorBack() const
{
    assertMainThread();
    return m_canNavigateMainEditorBack;
}

// Stores the flag only. The history and its index are kept separately, so the caller has to keep
// the flag in step with them.
void AppState::setCanNavigateMainEditorBack(bool value)
{
    publish(m_canNavigateMainEditorBack, std::move(value), &AppState::canNavigateMainEditorBackChanged);
}

bool AppState::canNavigateMainEditorForward() const
{
    assertMainThread();
    return m_canNavigateMainEditorForward;
}

void AppState::setCanNavigateMainEditorForward(bool value)
{
    publish(m_canNavigateMainEditorForward, std::move(value), &AppState::canNavigateMainEditorForwardChanged);
}

std::optional<QUuid> AppState::binderPaneNoteID() const
{
    assertMainThread();
    return m_binderPaneNoteID;
}

void AppState::setBinderPaneNoteID(std::optional<QUuid> value)
{
    // A project opens without its notes' content, so it is read before the signal; a pane that
    // reacts at once would otherwise find a record with an empty body.
    ensureNoteContentToShow(value);
    publish(m_binderPaneNoteID, std::move(value), &AppState::binderPaneNoteIDChanged);
}

std::optional<QUuid> AppState::inspectorPaneNoteID() const
{
    assertMainThread();
    return m_inspectorPaneNoteID;
}

void AppState::setInspectorPaneNoteID(std::optional<QUuid> value)
{
    ensureNoteContentToShow(value);
    publish(m_inspectorPaneNoteID, std::move(value), &AppState::inspectorPaneNoteIDChanged);
}

bool AppState::isAppTerminating() const
{
    assertMainThread();
    return m_isAppTerminating;
}

void AppState::setIsAppTerminating(bool value)
{
    publish(m_isAppTerminating, std::move(value), &AppState::isAppTerminatingChanged);
}

std::optional<IconsTitlesTab> AppState::iconsAndTitlesInitialTab() const
{
    assertMainThread();
    return m_iconsAndTitlesInitialTab;
}

void AppState::setIconsAndTitlesInitialTab(std::optional<IconsTitlesTab> value)
{
    publish(m_iconsAndTitlesInitialTab, std::move(value), &AppState::iconsAndTitlesInitialTabChanged);
}

const QList<QUuid> &AppState::rootFolderOrder() const
{
    assertMainThread();
    return m_rootFolderOrder;
}

void AppState::setRootFolderOrder(QList<QUuid> value)
{
    publish(m_rootFolderOrder, std::move(value), &AppState::rootFolderOrderChanged);
}

const AppState::IdListMap &AppState::childFolderOrder() const
{
    assertMainThread();
    return m_childFolderOrder;
}

// Replaces the whole map, so a parent absent from `value` loses its stored order. To change single
// entries use modifyChildFolderOrder().
void AppState::setChildFolderOrder(IdListMap value)
{
    publish(m_childFolderOrder, std::move(value), &AppState::childFolderOrderChanged);
}

const AppState::IdListMap &AppState::noteOrderByFolder() const
{
    assertMainThread();
    return m_noteOrderByFolder;
}

// Changes the order lists only. The note records are not refiled, so moving a note to another
// folder takes a change of its record as well.
void AppState::setNoteOrderByFolder(IdListMap value)
{
    publish(m_noteOrderByFolder, std::move(value), &AppState::noteOrderByFolderChanged);
}

const QSet<UuidKey> &AppState::expandedFolderIDs() const
{
    assertMainThread();
    return m_expandedFolderIDs;
}

void AppState::setExpandedFolderIDs(QSet<UuidKey> value)
{
    publish(m_expandedFolderIDs, std::move(value), &AppState::expandedFolderIDsChanged);
}

const QSet<QString> &AppState::activeTagFilter() const
{
    assertMainThread();
    return m_activeTagFilter;
}

void AppState::setActiveTagFilter(QSet<QString> value)
{
    publish(m_activeTagFilter, std::move(value), &AppState::activeTagFilterChanged);
}

const QMap<QString, QString> &AppState::tagColorHexes() const
{
    assertMainThread();
    return m_tagColorHexes;
}

// Keys are stored as given and looked up with case respected, so the caller lower-cases them: a
// colour kept under "Draft" is not found for "draft".
void AppState::setTagColorHexes(QMap<QString, QString> value)
{
    publish(m_tagColorHexes, std::move(value), &AppState::tagColorHexesChanged);
}

bool AppState::autoTagEnabled() const
{
    assertMainThread();
    return m_autoTagEnabled;
}

void AppState::setAutoTagEnabled(bool value)
{
    publish(m_autoTagEnabled, std::move(value), &AppState::autoTagEnabledChanged);
}

bool AppState::autoColorTagWords() const
{
    assertMainThread();
    return m_autoColorTagWords;
}

void AppState::setAutoColorTagWords(bool value)
{
    publish(m_autoColorTagWords, std::move(value), &AppState::autoColorTagWordsChanged);
}

bool AppState::autoCapitalizeTagWords() const
{
    assertMainThread();
    return m_autoCapitalizeTagWords;
}

void AppState::setAutoCapitalizeTagWords(bool value)
{
    publish(m_autoCapitalizeTagWords, std::move(value), &AppState::autoCapitalizeTagWordsChanged);
}

bool AppState::autoIncreaseTagFontSize() const
{
    assertMainThread();
    return m_autoIncreaseTagFontSize;
}

void AppState::setAutoIncreaseTagFontSize(bool value)
{
    publish(m_autoIncreaseTagFontSize, std::move(value), &AppState::autoIncreaseTagFontSizeChanged);
}

double AppState::autoTagFontSizeDelta() const
{
    assertMainThread();
    return m_autoTagFontSizeDelta;
}

// No clamp here: a value of 100 is published and read back as 100, and the limit of 72 applies
// when the setting is saved or loaded.
void AppState::setAutoTagFontSizeDelta(double value)
{
    publish(m_autoTagFontSizeDelta, std::move(value), &AppState::autoTagFontSizeDeltaChanged);
}

bool AppState::autoBoldTagWords() const
{
    assertMainThread();
    return m_autoBoldTagWords;
}

void AppState::setAutoBoldTagWords(bool value)
{
    publish(m_autoBoldTagWords, std::move(value), &AppState::autoBoldTagWordsChanged);
}

bool AppState::autoItalicTagWords() const
{
    assertMainThread();
    return m_autoItalicTagWords;
}

void AppState::setAutoItalicTagWords(bool value)
{
    publish(m_autoItalicTagWords, std::move(value), &AppState::autoItalicTagWordsChanged);
}

bool AppState::autoUnderlineTagWords() const
{
    assertMainThread();
    return m_autoUnderlineTagWords;
}

void AppState::setAutoUnderlineTagWords(bool value)
{
    publish(m_autoUnderlineTagWords, std::move(value), &AppState::autoUnderlineTagWordsChanged);
}

const QStringList &AppState::autoTagExceptions() const
{
    assertMainThread();
    return m_autoTagExceptions;
}

void AppState::setAutoTagExceptions(QStringList value)
{
    publish(m_autoTagExceptions, std::move(value), &AppState::autoTagExceptionsChanged);
}

const AppState::AliasMap &AppState::tagAliases() const
{
    assertMainThread();
    return m_tagAliases;
}

// Expects a map that is already normalised. The constructor's connection clears the cached tag
// words on this signal ahead of observers connected later, so those read words built from the new
// aliases.
void AppState::setTagAliases(AliasMap value)
{
    publish(m_tagAliases, std::move(value), &AppState::tagAliasesChanged);
}
