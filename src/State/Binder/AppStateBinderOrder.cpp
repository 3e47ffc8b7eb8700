/*
 * Keeps the binder's saved order in step with its records, saves the notebook and follows up on
 * failed saves. Order lives in a root list and two maps keyed by container, one for child folders
 * and one for notes; a layout snapshot carries these and the expanded folders to and from the
 * store. Store saves report through reportSaveResult, whose failure flags steer the retry, repair
 * and alert code. A whole save that succeeds also dates the project, whose manifest is written
 * separately afterwards.
 */
#include "State/Workspace/AppState.h"

#include "State/Workspace/AppStateSupport.h"

#include "Models/Binder/BinderActions.h"
#include "Models/Store/NotebookSnapshot.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"

#include "Platform/Diagnostics.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"

#include <QSet>
#include <QTimer>

#include <utility>

namespace {

// Keeps the order of what remains: [a, x, b] against {a, b} gives [a, b]. Repeats of an existing
// id are kept too.
QList<QUuid> filteredToExisting(const QList<QUuid> &ids, const QSet<UuidKey> &existing)
{
    QList<QUuid> kept;
    kept.reserve(ids.size());
    for (const QUuid &id : ids) {
        if (existing.contains(id))
            kept.append(id);
    }
    return kept;
}

// Appends an id to a container's list unless the list holds it already,
// creating the list when missing. Membership is kept in a set per list so a
// large project is repaired in linear time.
class MissingIdAppender {
public:
    explicit MissingIdAppender(AppState::IdListMap &lists) : m_lists(lists) {}

    void append(const QUuid &container, const QUuid &id)
    {
        auto listed = m_listed.find(container);
        if (listed == m_listed.end()) {
            // The subscript creates a missing list, so a container seen for the first time starts
            // from an empty one.
            const QList<QUuid> &list = m_lists[container];
            listed = m_listed.insert(container, QSet<UuidKey>(list.cbegin(), list.cend()));
        }
        if (listed->contains(id))
            return;
        m_lists[container].append(id);
        listed->insert(id);
    }

private:
    // Borrowed and edited in place, so the map must outlive this object.
    AppState::IdListMap &m_lists;
    // Filled from a container's list at its first append. From then on that list must grow only
    // through append, or the set would no longer match it.
    QHash<UuidKey, QSet<UuidKey>> m_listed;
};

} // namespace

// Replaces the root, child and note order and the expanded folders with those of the layout. Ids
// are not compared with the records here; reconcileOrdering does that.
void AppState::applyLayout(const BinderLayoutSnapshot &layout)
{
    assertMainThread();
    // An id listed twice in one list (never written by us) keeps its first
    // place: every page and drag counts each row once.
    const auto firstOccurrences = [](const QList<QUuid> &ids) {
        // [a, b, a, c] becomes [a, b, c].
        QList<QUuid> unique;
        unique.reserve(ids.size());
        QSet<UuidKey> seen;
        for (const QUuid &id : ids) {
            if (!seen.contains(id)) {
                seen.insert(id);
                unique.append(id);
            }
        }
        return unique;
    };
    QList<QUuid> rootOrder;
    bool rootSeen = false;
    IdListMap childOrder;
    for (const BinderFolderOrderEntry &entry : layout.folderOrderEntries) {
        if (!entry.parentFolderID) {
            // Here the first entry without a parent wins and later ones are ignored, the reverse
            // of the rule for named parents below.
            if (!rootSeen)
                rootOrder = firstOccurrences(entry.childFolderIDs);
            rootSeen = true;
        } else {
            // A parent named twice (never written by us): the later entry wins.
            childOrder.insert(*entry.parentFolderID, firstOccurrences(entry.childFolderIDs));
        }
    }
    IdListMap noteOrder;
    for (const BinderNoteOrderEntry &entry : layout.noteOrderEntries)
        noteOrder.insert(entry.folderID, firstOccurrences(entry.noteIDs));

    setRootFolderOrder(std::move(rootOrder));
    setChildFolderOrder(std::move(childOrder));
    setNoteOrderByFolder(std::move(noteOrder));
    setExpandedFolderIDs(QSet<UuidKey>(layout.expandedFolderIDs.cbegin(), layout.expandedFolderIDs.cend()));
}

void AppState::ensureTrashFolderExists()
{
    assertMainThread();
    if (hasFolder(FolderRecord::trashFolderID))
        return;
    QList<FolderRecord> folders = m_folders;
    folders.append(AppStateSupport::makeTrashFolder());
    setFolders(std::move(folders));
    // value() gives the list already stored or an empty one, so an existing trash order survives
    // and a missing one gains an entry.
    modifyNoteOrderByFolder([](IdListMap &order) { order.insert(FolderRecord::trashFolderID, order.value(FolderRecord::trashFolderID)); });
    persist();
}

// Moves notes whose folder does not exist to the top level of the project, then saves just those
// notes and the layout instead of the whole notebook.
void AppState::fileStrayNotesUnderProject()
{
    assertMainThread();
    if (!m_currentProject || !m_persistenceController)
        return;
    const QUuid root = m_currentProject->id;
    // The project's own id counts as a container, because notes at the top level carry it as their
    // folderID. Without it they would all be taken for strays.
    QSet<UuidKey> containers{root};
    for (const FolderRecord &folder : std::as_const(m_folders))
        containers.insert(folder.id);
    // Positions are gathered first, so when nothing is stray the function ends without touching
    // the published lists.
    QList<qsizetype> stray;
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (!containers.contains(m_notes.at(i).folderID))
            stray.append(i);
    }
    if (stray.isEmpty())
        return;
    // The moves edit this copy, which is published once after the last of them.
    IdListMap order = m_noteOrderByFolder;
    std::vector<PendingStoreWrites::Write> rows;
    rows.reserve(stray.size());
    modifyNotesAt(stray, [&](QList<NoteRecord> &notes) {
        for (const qsizetype i : std::as_const(stray)) {
            // Filed back, not edited: the note keeps its date.
            const QDateTime updated = notes.at(i).updatedAt;
            BinderActions::moveNote(notes[i], root, std::nullopt, order, updated);
            // Copied after the move, so the saved row already names the new folder.
            rows.emplace_back(notes.at(i));
        }
    });
    setNoteOrderByFolder(std::move(order));
    qCWarning(lcProjectBootstrap).noquote()
        << QStringLiteral("filed %1 notes of no folder back under projectID=%2").arg(stray.size()).arg(JsonCodec::uuidString(root));
    // The moves changed the note order as well, so the layout is saved along with the notes.
    rows.emplace_back(currentLayoutSnapshot());
    // Not an edit: the project keeps its date.
    reportSaveResult(m_persistenceController->saveRows(std::move(rows)), QStringLiteral("Quillstead persistence error: "));
}

void AppState::reconcileOrdering()
{
    assertMainThread();
    reconcileFolderOrdering();
    setNoteOrderByFolder(reconciledNoteOrder(m_noteOrderByFolder, m_notes));
}

// Drops ids that have no note, then adds unlisted notes to the end of their folder's list in the
// order of `notes`. With notes a, b and c in one folder, [c, x] is first cut to [c] and then grows
// to [c, a, b]. It works on its arguments alone. Once `stopped` is seen set it returns an empty
// map, which a caller that passes the flag must not take for a finished order.
AppState::IdListMap AppState::reconciledNoteOrder(IdListMap noteOrder, const QList<NoteRecord> &notes,
                                                  const std::atomic<bool> *stopped)
{
    const auto stopsAt = [stopped](qsizetype i) {
        // The flag is read at index 0 and then once per interval, which keeps the loops cheap.
        // Relaxed order is enough for a flag whose value alone is used here.
        return stopped && i % NoteIdIndex::itemsBetweenStopLooks == 0 && stopped->load(std::memory_order_relaxed);
    };
    QSet<UuidKey> noteIDs;
    noteIDs.reserve(notes.size());
    // Read only: the published lists stay shared with the store's.
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (stopsAt(i))
            return {};
        noteIDs.insert(notes.at(i).id);
    }
    for (auto it = noteOrder.begin(); it != noteOrder.end(); ++it) {
        // Passing 0 reads the flag at each container, since filtering a single one may already be
        // long.
        if (stopsAt(0))
            return {};
        it.value() = filteredToExisting(it.value(), noteIDs);
    }
    MissingIdAppender noteAppender(noteOrder);
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (stopsAt(i))
            return {};
        noteAppender.append(notes.at(i).folderID, notes.at(i).id);
    }
    return noteOrder;
}

// Does for folders what reconciledNoteOrder does for notes, with the root list kept apart from the
// child lists. It works on copies and publishes them at the end.
void AppState::reconcileFolderOrdering()
{
    assertMainThread();
    QSet<UuidKey> folderIDs;
    folderIDs.reserve(m_folders.size());
    for (const FolderRecord &folder : std::as_const(m_folders))
        folderIDs.insert(folder.id);

    QList<QUuid> rootOrder = m_rootFolderOrder;
    // The trash is kept out of the root order, and the loop below skips it for the same reason;
    // otherwise it would be added straight back.
    rootOrder.removeAll(FolderRecord::trashFolderID);
    rootOrder = filteredToExisting(rootOrder, folderIDs);
    IdListMap childOrder = m_childFolderOrder;
    for (auto it = childOrder.begin(); it != childOrder.end(); ++it)
        it.value() = filteredToExisting(it.value(), folderIDs);

    // MissingIdAppender works on the child map only, so the root list needs a set of its own to
    // avoid a search per folder.
    QSet<UuidKey> listedAtRoot(rootOrder.cbegin(), rootOrder.cend());
    MissingIdAppender childAppender(childOrder);
    for (const FolderRecord &folder : std::as_const(m_folders)) {
        if (folder.parentFolderID) {
            childAppender.append(*folder.parentFolderID, folder.id);
        } else if (folder.id != FolderRecord::trashFolderID && !listedAtRoot.contains(folder.id)) {
            rootOrder.append(folder.id);
            listedAtRoot.insert(folder.id);
        }
    }

    setRootFolderOrder(std::move(rootOrder));
    setChildFolderOrder(std::move(childOrder));
}

QList<BinderFolderOrderEntry> AppState::folderOrderEntries() const
{
    assertMainThread();
    QList<BinderFolderOrderEntry> entries;
    entries.reserve(m_childFolderOrder.size() + 1);
    // The entry without a parent stands for the root list, which is how applyLayout recognises it.
    // It is written even when empty, hence the extra place reserved above.
    entries.append(BinderFolderOrderEntry{std::nullopt, m_rootFolderOrder});
    for (auto it = m_childFolderOrder.cbegin(); it != m_childFolderOrder.cend(); ++it)
        entries.append(BinderFolderOrderEntry{it.key(), it.value()});
    return entries;
}

// The counterpart of applyLayout: what is gathered here can be handed back to it.
BinderLayoutSnapshot AppState::currentLayoutSnapshot() const
{
    BinderLayoutSnapshot layout;
    layout.folderOrderEntries = folderOrderEntries();
    layout.noteOrderEntries.reserve(m_noteOrderByFolder.size());
    for (auto it = m_noteOrderByFolder.cbegin(); it != m_noteOrderByFolder.cend(); ++it)
        layout.noteOrderEntries.append(BinderNoteOrderEntry{it.key(), it.value()});
    layout.expandedFolderIDs = QList<QUuid>(m_expandedFolderIDs.cbegin(), m_expandedFolderIDs.cend());
    return layout;
}

// Saves order and expansion without the records. Unlike persist, it does not itself date the
// project.
void AppState::persistLayout()
{
    assertMainThread();
    if (!m_persistenceController)
        return;
    reportSaveResult(m_persistenceController->saveLayout(currentLayoutSnapshot()),
                     QStringLiteral("Quillstead layout persistence error: "));
}

void AppState::persist()
{
    assertMainThread();
    // Comes before the snapshot, so the lists copied below are as this call leaves them.
    completeNotebook();
    if (!m_persistenceController)
        return;
    NotebookSnapshot snapshot;
    snapshot.folders = m_folders;
    snapshot.notes = m_notes;
    snapshot.binderLayout = currentLayoutSnapshot();
    // Only a save that went through dates the project; after a failure updatedAt stays as it was.
    if (!reportSaveResult(m_persistenceController->save(snapshot), QStringLiteral("Quillstead persistence error: ")))
        return;
    touchCurrentProjectUpdatedAt();
}

// Takes the outcome of a store save, updates the failure flags and passes the outcome on. The
// first success after a failure triggers a whole save, because the save that succeeded may have
// covered only a few rows or the layout.
bool AppState::reportSaveResult(const Status &saved, const QString &failurePrefix)
{
    if (saved) {
        // What failed before is still in memory only; one whole save writes it.
        if (std::exchange(m_storeSavesFailing, false)) {
            // The flag is already false here, so when persist comes back into this function with a
            // success it does not start yet another save.
            m_storeSaveRetryTimer->stop();
            persist();
        }
        // This answers for the save passed in. If the whole save above failed, m_storeSavesFailing
        // is set again, so ask that flag whether anything is still unsaved.
        return true;
    }
    Diagnostics::printLine(failurePrefix + saved.errorMessage());
    // A store refused after it was shown closes with an alert of its own.
    if (m_persistenceController && m_persistenceController->isRefusedAfterOpening())
        return false;
    // Updated on each failure that gets this far, even during a repair, while the damage flag and
    // the reason below keep their earlier values then.
    m_lastStoreSaveError = saved.errorMessage();
    // A store being repaired refuses saves meanwhile; that says nothing new.
    const bool repairing = m_persistenceController && m_persistenceController->isRepairingIndexes();
    if (!repairing) {
        m_lastStoreSaveFoundDamage = m_persistenceController && m_persistenceController->lastSaveFoundDamage();
        m_lastStoreSaveFailureReason = m_persistenceController ? m_persistenceController->lastSaveFailureReason()
                                                               : StoreOpenProblem::Reason::other;
    }
    // Nothing else may save for a while (a lock released, space freed):
    // the edits are tried again by themselves.
    if (!m_storeSaveRetryTimer->isActive())
        m_storeSaveRetryTimer->start();
    // One alert per run of failures: the edits stay in memory and every
    // later save retries, so a run of autosaves must not stack alerts. A
    // manifest the same disk refused has said it already.
    if (!std::exchange(m_storeSavesFailing, true) && !m_manifestWritesFailing) {
        // The exchange is the left operand and so runs first: the failure is recorded even when a
        // failing manifest holds the alert back.
        setStoreSaveFailureAlert(StoreSaveFailureAlert{
            QUuid::createUuid(), m_currentProject ? m_currentProject->titleForDisplay() : QString(),
            saved.errorMessage(),
            m_lastStoreSaveFoundDamage ? StoreSaveFailureAlert::Cause::storeDamaged : StoreSaveFailureAlert::Cause::notSaved,
            m_lastStoreSaveFailureReason});
    }
    return false;
}

// A later success does not reset the damage flag, so it counts only together with the failing
// flag.
bool AppState::unsavedChangesFromDamage() const
{
    return m_storeSavesFailing && m_lastStoreSaveFoundDamage;
}

// Rebuilds the store's indexes, then saves the edits still held in memory. A failure of either
// step raises an alert; success calls onceSaved if there is one and otherwise raises an alert that
// names the copy.
void AppState::repairDamagedStore(std::function<void()> onceSaved)
{
    assertMainThread();
    if (!m_persistenceController || !m_currentProject || m_persistenceController->isRepairingIndexes())
        return;
    // Told only while its controller is the open project's.
    m_persistenceController->repairIndexes(
        [this, project = *m_currentProject, onceSaved = std::move(onceSaved)](
            const Result<PersistenceController::IndexRebuild> &rebuilt) {
            // The retry runs only after a successful rebuild. A failed rebuild supplies its own
            // message, a failed retry that of the last save.
            const QString problem = !rebuilt ? rebuilt.errorMessage() : retryFailedSaves() ? QString() : m_lastStoreSaveError;
            if (!problem.isEmpty()) {
                Diagnostics::printLine(QStringLiteral("Quillstead store repair failed: ") + problem);
                setStoreSaveFailureAlert(StoreSaveFailureAlert{QUuid::createUuid(), project.titleForDisplay(), problem,
                                                               StoreSaveFailureAlert::Cause::repairFailed});
                return;
            }
            if (onceSaved) {
                // Nobody is told on screen: the copy is named where diagnostics go.
                Diagnostics::printLine(QStringLiteral("Quillstead store repaired; a copy of it as it was is in ")
                                       + rebuilt->copyDirectory);
                onceSaved();
                return;
            }
            setProjectDataRepairedAlert(ProjectDataRepairedAlert{QUuid::createUuid(), project.titleForDisplay(),
                                                                 rebuilt->copyDirectory, {}, rebuilt->rebuilt, false});
        });
}

std::optional<QString> AppState::unsavedChangesError() const
{
    assertMainThread();
    return m_storeSavesFailing ? std::optional<QString>(m_lastStoreSaveError) : std::nullopt;
}

// Returns true when no failed save is outstanding, whether there was none or the retry cleared it.
bool AppState::retryFailedSaves()
{
    assertMainThread();
    if (!m_storeSavesFailing)
        return true;
    if (!m_persistenceController) {
        m_storeSavesFailing = false;
        m_storeSaveRetryTimer->stop();
        return true;
    }
    persist();
    // persist returns nothing; its outcome reaches this flag through reportSaveResult.
    return !m_storeSavesFailing;
}

void AppState::touchCurrentProjectUpdatedAt()
{
    assertMainThread();
    if (!m_currentProject)
        return;
    // Whole seconds, as the manifest keeps them; saves within one second change nothing.
    QuillProjectRecord touched = *m_currentProject;
    // Saves at 5.2 and 5.9 seconds past the minute both give 5, so the second one returns below.
    touched.updatedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    if (touched.updatedAt == m_currentProject->updatedAt)
        return;
    // The list holds its own copy of the record, so it is updated too and sorted again by the new
    // values.
    QList<QuillProjectRecord> projects = m_projects;
    for (QuillProjectRecord &project : projects) {
        if (project.id == touched.id)
            project = touched;
    }
    setProjects(ProjectLibraryController::sortProjects(std::move(projects)));
    setCurrentProject(touched);
    m_manifestTouchPending = true;
    // Starting a running QTimer begins its interval anew, so saves in quick succession share one
    // manifest write.
    m_manifestTouchTimer->start();
}

// Writes the manifest only if a touch is waiting. The timer is stopped first, so a direct call
// does not lead to a second write.
void AppState::writePendingManifestTouch()
{
    assertMainThread();
    m_manifestTouchTimer->stop();
    if (!m_manifestTouchPending)
        return;
    // Cleared before the write, so a failed write is not tried again until the next touch marks it
    // as due.
    m_manifestTouchPending = false;
    if (!m_currentProject)
        return;
    const Status saved = ProjectLibraryController::saveManifest(*m_currentProject);
    if (saved) {
        // Ends the run of failures, so a later one may raise an alert again.
        m_manifestWritesFailing = false;
        return;
    }
    Diagnostics::printLine(QStringLiteral("Quillstead project touch error: ") + saved.errorMessage());
    // The project's listing in the browser depends on its manifest: say so
    // once, unless the store's saves failing said it already.
    if (!std::exchange(m_manifestWritesFailing, true) && !m_storeSavesFailing)
        setStoreSaveFailureAlert(StoreSaveFailureAlert{QUuid::createUuid(), m_currentProject->titleForDisplay(),
                                                       saved.errorMessage()});
}
