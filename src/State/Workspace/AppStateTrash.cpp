#include "AppState.h"

#include "AppStateNotesMerge.h"
#include "AppStateSupport.h"
#include "AppStateTrashEmptying.h"

#include "Models/Store/PersistenceController.h"

#include "Platform/MainThread.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

void AppState::selectFirstFilteredNote()
{
    const QList<NoteRecord> remaining = filteredNotes();
    selectNote(remaining.isEmpty() ? std::nullopt : std::optional<QUuid>(remaining.first().id));
}

void AppState::moveNoteToTrash(const QUuid &id)
{
    assertMainThread();
    const qsizetype index = noteIndexTakingArrival(id);
    if (index < 0)
        return;
    const QUuid oldFolder = m_notes.at(index).folderID;
    const QDateTime time = now();
    modifyNotesAt({index}, [&](QList<NoteRecord> &notes) {
        notes[index].folderID = FolderRecord::trashFolderID;
        notes[index].updatedAt = time;
    });
    modifyNoteOrderByFolder([&](IdListMap &order) {
        if (const auto old = order.find(oldFolder); old != order.end())
            old->removeAll(id);
        QList<QUuid> &trash = order[FolderRecord::trashFolderID];
        if (!trash.contains(id))
            trash.prepend(id);
    });
    const NoteRecord trashed = m_notes.at(index);
    if (m_selectedNoteID == id)
        selectFirstFilteredNote();
    persistNoteAndLayout(trashed);
}

void AppState::restoreNoteFromTrash(const QUuid &id)
{
    assertMainThread();
    std::optional<QUuid> target = projectRootContainerID();
    if (!target) {
        for (const FolderRecord &folder : m_folders) {
            if (folder.id != FolderRecord::trashFolderID) {
                target = folder.id;
                break;
            }
        }
    }
    if (!target)
        return;
    const qsizetype index = noteIndexTakingArrival(id);
    if (index < 0 || m_notes.at(index).folderID != FolderRecord::trashFolderID)
        return;
    const QDateTime time = now();
    modifyNotesAt({index}, [&](QList<NoteRecord> &notes) {
        notes[index].folderID = *target;
        notes[index].updatedAt = time;
    });
    modifyNoteOrderByFolder([&](IdListMap &order) {
        order[FolderRecord::trashFolderID].removeAll(id);
        order[*target].prepend(id);
    });
    persistNoteAndLayout(m_notes.at(index));
}

void AppState::eraseNotePermanently(const QUuid &id)
{
    // `id` may be the note's own, which its removal frees.
    const QUuid erased = id;
    takeOutErasedNotes({UuidKey(erased)});
    persistRowsAndLayout({PendingStoreWrites::Erasure{{erased}, {}}});
}

void AppState::takeOutErasedNotes(const QSet<UuidKey> &ids)
{
    assertMainThread();
    if (ids.isEmpty())
        return;
    removeNotes(ids);
    modifyNoteOrderByFolder([&ids](IdListMap &order) {
        for (auto it = order.begin(); it != order.end(); ++it)
            it->removeIf([&ids](const QUuid &id) { return ids.contains(id); });
    });
    if (m_selectedNoteID && ids.contains(*m_selectedNoteID))
        selectFirstFilteredNote();
    // Whether here or not yet, their arriving copies are dropped: by the
    // store's loads while the erasure is kept, by the merge once it has begun.
    if (m_notesArriving && m_arrivedNotes)
        m_arrivedNotes->erased.unite(ids);
}

bool AppState::isEmptyingTrash() const
{
    assertMainThread();
    return m_trashEmptying != nullptr;
}

void AppState::emptyTrashToMacOSUserTrash()
{
    assertMainThread();
    if (m_trashEmptying)
        return;
    // Its notes not here yet are read now; the rest may go on arriving.
    if (m_notesArriving && m_persistenceController)
        takeNotesAhead(AppStateSupport::everyNoteOf({FolderRecord::trashFolderID}));
    QList<QUuid> trashed;
    for (const NoteRecord &note : m_notes) {
        if (note.folderID == FolderRecord::trashFolderID)
            trashed.append(note.id);
    }
    if (trashed.isEmpty()) {
        emit trashEmptyingFinished(QString());
        return;
    }
    const std::optional<QString> directory = TrashHandOver::makeDirectory();
    if (!directory) {
        emit trashEmptyingFinished(
            QStringLiteral("The Trash could not be emptied because no private folder for its files could be made."));
        return;
    }
    m_trashEmptying = std::make_unique<TrashEmptying>(*directory, QFontDatabase::systemFont(QFontDatabase::GeneralFont),
                                                      QGuiApplication::palette().color(QPalette::Text),
                                                      [this] { continueEmptyingTrash(); });
    m_trashEmptying->queue = std::move(trashed);
    m_trashEmptying->sinceErase.start();
    // Received by the hand-over, so none is left once it is gone.
    connect(&m_trashEmptying->handOver, &TrashHandOver::resultsReady, &m_trashEmptying->handOver,
            [run = m_trashEmptying.get()] { run->turn.start(); });
    m_trashEmptying->turn.start();
}

void AppState::continueEmptyingTrash()
{
    // A slice reads a few notes' content from the store; the copies waiting
    // for the thread stay few, so little is held and a note put back soon
    // after its turn came is the only one copied for nothing.
    constexpr qint64 sliceNanoseconds = 4'000'000;
    constexpr int copiesWaiting = 32;
    // A batch of erasures changes the notes and every view of them, work
    // over every note that mostly comes after the batch (the views rebuild
    // their rows, the notes' index by id is made again): most of a second
    // at a million notes. Batches come a second apart per hundred thousand
    // notes, at least one a second and at most ten.
    constexpr qint64 eraseIntervalMilliseconds = 1'000;
    constexpr qint64 notesPerEraseIntervalMillisecond = 100;
    constexpr qint64 longestEraseIntervalMilliseconds = 10'000;

    TrashEmptying &run = *m_trashEmptying;
    run.takeHandOverResults();
    QElapsedTimer clock;
    clock.start();
    while (!run.failure && run.next < run.queue.size() && run.handOver.unfinished() < copiesWaiting
           && clock.nsecsElapsed() < sliceNanoseconds) {
        const QUuid id = run.queue.at(run.next++);
        // The copy takes what an editor of the note shows.
        if (isNoteInUse(id))
            flushNoteDrafts(id);
        // Put back, or erased, before its turn came.
        const NoteRecord *note = findNote(id);
        if (!note || note->folderID != FolderRecord::trashFolderID)
            continue;
        const std::optional<NoteRecord> loaded = withContent(*note);
        if (!loaded) {
            run.failure = QStringLiteral("“%1” could not be read for the Trash.").arg(note->titleForList());
            break;
        }
        // A copy failed meanwhile: its failure comes with the next results.
        if (!run.handOver.add({id, TrashHandOver::fileName(*loaded), loaded->body, loaded->bodyRTF}))
            break;
        run.copiedAt.insert(id, loaded->updatedAt);
    }
    const bool done = (run.failure || run.next == run.queue.size()) && run.handOver.unfinished() == 0;
    if (done
        || run.sinceErase.elapsed() >= std::clamp(qint64(m_notes.size()) / notesPerEraseIntervalMillisecond,
                                                  eraseIntervalMilliseconds, longestEraseIntervalMilliseconds))
        eraseNotesHandedOver();
    if (done) {
        endTrashEmptying();
        return;
    }
    // Otherwise the thread's next results ask for the next turn.
    if (!run.failure && run.next < run.queue.size() && run.handOver.unfinished() < copiesWaiting)
        run.turn.start();
}

void AppState::eraseNotesHandedOver()
{
    TrashEmptying &run = *m_trashEmptying;
    QSet<UuidKey> erased;
    for (const QUuid &id : std::as_const(run.handedOver)) {
        if (isNoteInUse(id))
            flushNoteDrafts(id);
        // Put back, or changed since its copy was made: it stays.
        if (const NoteRecord *note = findNote(id);
            note && note->folderID == FolderRecord::trashFolderID && note->updatedAt == run.copiedAt.value(id))
            erased.insert(id);
        run.copiedAt.remove(id);
    }
    run.handedOver.clear();
    if (!erased.isEmpty()) {
        takeOutErasedNotes(erased);
        // The layout is written once, at the end: a million notes' order
        // takes seconds to write, and the store's loads leave erased notes
        // out of a stored order that still lists them.
        persistRows({PendingStoreWrites::Erasure{QList<QUuid>(erased.cbegin(), erased.cend()), {}}}, true);
        run.erasedAny = true;
    }
    run.sinceErase.restart();
}

void AppState::endTrashEmptying()
{
    if (m_trashEmptying->erasedAny)
        persistLayout();
    const QString failure = m_trashEmptying->failure.value_or(QString());
    // Also from within its own slice, which a turn allows.
    m_trashEmptying.reset();
    emit trashEmptyingFinished(failure);
}

void AppState::stopEmptyingTrash()
{
    if (!m_trashEmptying)
        return;
    m_trashEmptying->turn.stop();
    m_trashEmptying->handOver.stop();
    m_trashEmptying->takeHandOverResults();
    eraseNotesHandedOver();
    endTrashEmptying();
}
