#include "AppState.h"

#include "AppStateSupport.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"

#include "Models/Store/PersistenceController.h"

#include "Platform/Diagnostics.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"

#include <algorithm>

namespace {

const QString autoSnapshotIntervalKey = QStringLiteral("settings.versionHistory.autoSnapshotInterval");
constexpr double defaultAutoSnapshotInterval = 300.0;

double autoSnapshotIntervalSeconds()
{
    const std::optional<double> stored = AppStateSupport::preferenceAsDouble(UserDefaults::standard(), autoSnapshotIntervalKey);
    return stored && *stored > 0 ? *stored : defaultAutoSnapshotInterval;
}

} // namespace

void AppState::setClock(std::function<QDateTime()> clock)
{
    assertMainThread();
    m_clock = std::move(clock);
}

QDateTime AppState::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void AppState::modifyNotesAt(const QList<qsizetype> &indexes, const std::function<void(QList<NoteRecord> &)> &change)
{
    assertMainThread();
    QList<QUuid> ids;
    ids.reserve(indexes.size());
    for (const qsizetype index : indexes) {
        ids.append(m_notes.at(index).id);
        m_notesByContainer.remove(m_notes.at(index), index);
    }
    change(m_notes);
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const NoteRecord &note = m_notes.at(indexes.at(i));
        // A note given another id stands where no index has it.
        if (note.id != ids.at(i)) {
            m_noteIDs.forget();
            m_notesByContainer.restart();
            break;
        }
        m_notesByContainer.insert(note, indexes.at(i));
    }
    emit notesChanged();
}

void AppState::appendNotes(const QList<NoteRecord> &notes)
{
    assertMainThread();
    const qsizetype first = m_notes.size();
    m_notes.append(notes);
    for (qsizetype at = first; at < m_notes.size(); ++at) {
        m_noteIDs.add(m_notes.at(at).id, at);
        m_notesByContainer.insert(m_notes.at(at), at);
    }
    emit notesChanged();
}

void AppState::removeNotes(const QSet<UuidKey> &ids)
{
    assertMainThread();
    m_noteIDs.ensureSure(m_notes);
    // A repeated id stands in more than one place: every note is looked at.
    if (m_noteIDs.hasRepeats()) {
        m_notes.removeIf([&ids](const NoteRecord &note) { return ids.contains(note.id); });
        m_noteIDs.forget();
        m_notesByContainer.restart();
        emit notesChanged();
        return;
    }
    QList<qsizetype> places;
    QList<QUuid> removed;
    for (const UuidKey &id : ids) {
        if (const qsizetype at = m_noteIDs.placeOf(id); at >= 0) {
            places.append(at);
            removed.append(id);
        }
    }
    if (places.isEmpty()) {
        emit notesChanged();
        return;
    }
    std::sort(places.begin(), places.end());
    for (auto at = places.crbegin(); at != places.crend(); ++at)
        m_notesByContainer.erase(m_notes.at(*at), *at);
    // The notes between those taken out move back, in order.
    NoteRecord *const notes = m_notes.data();
    NoteRecord *kept = notes + places.constFirst();
    for (qsizetype i = 0; i < places.size(); ++i) {
        NoteRecord *const from = notes + places.at(i) + 1;
        NoteRecord *const to = notes + (i + 1 < places.size() ? places.at(i + 1) : m_notes.size());
        kept = std::move(from, to, kept);
    }
    m_notes.resize(m_notes.size() - places.size());
    m_noteIDs.removed(places, removed);
    emit notesChanged();
}

void AppState::modifyFolders(const std::function<void(QList<FolderRecord> &)> &change)
{
    assertMainThread();
    change(m_folders);
    emit foldersChanged();
}

qsizetype AppState::noteIndex(const QUuid &id) const
{
    return m_noteIDs.find(m_notes, id);
}

qsizetype AppState::noteIndexTakingArrival(const QUuid &id)
{
    const NoteRecord *note = noteAskedFor(id);
    return note ? noteIndex(note->id) : -1;
}

qsizetype AppState::folderIndex(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_folders.size(); ++i) {
        if (m_folders.at(i).id == id)
            return i;
    }
    return -1;
}

std::optional<QString> AppState::currentProjectRootURL() const
{
    return m_currentProject ? std::optional<QString>(m_currentProject->rootURL) : std::nullopt;
}

bool AppState::updateNote(const QUuid &id, const QString &title, const QString &body, const std::optional<QByteArray> &bodyRTF,
                          const std::optional<QByteArray> &richContentPayload,
                          const std::optional<QByteArray> &editorTypingAttributesPayload,
                          const std::optional<QByteArray> &shapesPayload)
{
    assertMainThread();
    // A note shown is among the notes shown first: an edit of it while the
    // rest arrive changes it in place, and the arrival keeps it.
    const qsizetype index = noteIndex(id);
    if (index < 0)
        return false;
    // A note shown with its body cut gets that cut content handed back with
    // its title: only the title is written, never the cut body over the whole.
    const NoteRecord &shown = m_notes.at(index);
    const bool cutContentHandedBack = shown.bodyCut && body == shown.body && bodyRTF == shown.bodyRTF
        && richContentPayload == shown.richContentPayload
        && editorTypingAttributesPayload == shown.editorTypingAttributesPayload && shapesPayload == shown.shapesPayload;
    // The snapshot rule compares with the stored content, and the note is
    // written whole.
    if (!cutContentHandedBack && !ensureNoteContent(index))
        return false;
    const NoteRecord previous = m_notes.at(index);
    NoteRecord current = previous;
    // A retitled note drops its rich title, which would still show the old words.
    if (!NoteVersionHistoryStore::canonicallyEqual(previous.title, title))
        current.titleRTF.reset();
    current.title = title;
    if (!cutContentHandedBack) {
        current.body = body;
        current.bodyRTF = bodyRTF;
        current.richContentPayload = richContentPayload;
        current.editorTypingAttributesPayload = editorTypingAttributesPayload;
        current.shapesPayload = shapesPayload;
    }
    current.updatedAt = now();
    modifyNotesAt({index}, [index, &current](QList<NoteRecord> &notes) { notes[index] = current; });
    captureVersionSnapshotIfNeeded(previous, current);
    return persistLargeNote(current);
}

void AppState::captureVersionSnapshotIfNeeded(const NoteRecord &previous, const NoteRecord &current)
{
    // Only the title of a note too long to edit changes: a snapshot would
    // read and copy its whole stored body for a new title.
    if (!NoteVersionHistoryStore::isAutoSnapshotEnabled() || current.bodyCut)
        return;
    // Whether one may be due is known here; whether the note changed is read
    // where the snapshot is written, beside the window: comparing a long
    // note's text held the window a tenth of a second and more.
    const QDateTime time = now();
    const double interval = autoSnapshotIntervalSeconds();
    if (!m_snapshotTimes->isDue(current.id, time, interval))
        return;
    const std::optional<NoteRecord> snapshot = withContent(current);
    // Nowhere to keep it: the next interval starts all the same, so a
    // broken disk is not retried on every keystroke save.
    if (!snapshot
        || !NoteVersionHistoryStore::appendSnapshotIfChanged(previous, *snapshot, currentProjectRootURL(), m_snapshotTimes,
                                                             time, interval))
        m_snapshotTimes->taken(current.id, time);
}

void AppState::flushNoteDrafts(const QUuid &noteID)
{
    assertMainThread();
    emit noteDraftsFlushRequested(noteID);
}

void AppState::appendVersionSnapshot(const QUuid &noteID, const std::optional<QString> &label)
{
    assertMainThread();
    // The note shown is here already while the rest arrive.
    const qsizetype index = noteIndexTakingArrival(noteID);
    // A note too long to edit was not changed by a save.
    if (index < 0 || m_notes.at(index).bodyCut)
        return;
    // It restarts the automatic snapshots' interval of the note.
    if (const std::optional<NoteRecord> snapshot = withContent(m_notes.at(index)))
        NoteVersionHistoryStore::appendSnapshotInBackground(*snapshot, currentProjectRootURL(), label,
                                                            NoteVersionHistoryStore::ShapesKept::no, m_snapshotTimes, now());
}

void AppState::updatePDFAttachment(const QUuid &id, const std::optional<QString> &assetID, const std::optional<QByteArray> &payload)
{
    assertMainThread();
    const qsizetype index = noteIndexTakingArrival(id);
    if (!ensureNoteContent(index))
        return;
    const QDateTime time = now();
    modifyNotesAt({index}, [&](QList<NoteRecord> &notes) {
        NoteRecord &note = notes[index];
        note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
        note.embeddedFileAssetID = assetID;
        note.embeddedFilePayload = payload;
        note.updatedAt = time;
    });
    persistNote(m_notes.at(index));
}

void AppState::saveShapesPayload(const std::optional<QByteArray> &payload, const QUuid &noteID)
{
    assertMainThread();
    const qsizetype index = noteIndexTakingArrival(noteID);
    if (index < 0) {
        Diagnostics::printLine(QStringLiteral("Quillstead shapes save error: no note found for id=") + JsonCodec::uuidString(noteID));
        return;
    }
    if (!ensureNoteContent(index))
        return;
    modifyNotesAt({index}, [&](QList<NoteRecord> &notes) { notes[index].shapesPayload = payload; });
    persistNote(m_notes.at(index));
}

void AppState::persistRowsAndLayout(std::vector<PendingStoreWrites::Write> rows)
{
    rows.emplace_back(currentLayoutSnapshot());
    persistRows(std::move(rows), true);
}

bool AppState::persistRows(std::vector<PendingStoreWrites::Write> rows, bool standsForWholeSave)
{
    assertMainThread();
    if (!m_persistenceController)
        return false;
    // Once every note is here, written now as the whole save it stands for was.
    if (standsForWholeSave && !m_notesArriving)
        m_persistenceController->settleVerdict();
    // A large row is still written beside the window: these follow it
    // there, in turn, rather than hold the window until it is in.
    if (m_persistenceController->writesBesideUnderWay()) {
        writeRowsBeside(std::move(rows));
        return true;
    }
    QList<QUuid> notes;
    for (const PendingStoreWrites::Write &row : rows) {
        if (const auto *note = std::get_if<NoteRecord>(&row))
            notes.append(note->id);
    }
    if (!reportSaveResult(m_persistenceController->saveRows(std::move(rows)),
                          QStringLiteral("Quillstead persistence error: "))) {
        // Their content is now only here: it must not be given up.
        for (const QUuid &id : std::as_const(notes))
            m_notesWithReadContent.removeOne(id);
        return false;
    }
    touchCurrentProjectUpdatedAt();
    return true;
}

bool AppState::persistLargeNote(const NoteRecord &note)
{
    assertMainThread();
    if (!m_persistenceController)
        return false;
    const qint64 content = note.body.size() * qint64(sizeof(QChar)) + note.bodyRTF.value_or(QByteArray()).size()
        + note.richContentPayload.value_or(QByteArray()).size() + note.shapesPayload.value_or(QByteArray()).size();
    if (content < PersistenceController::largeRowBytes)
        return persistNote(note);
    writeRowsBeside({note});
    return true;
}

void AppState::writeRowsBeside(std::vector<PendingStoreWrites::Write> rows)
{
    QList<QUuid> notes;
    for (const PendingStoreWrites::Write &row : rows) {
        if (const auto *note = std::get_if<NoteRecord>(&row))
            notes.append(note->id);
    }
    m_persistenceController->saveRowsBeside(std::move(rows), [this, notes](const Status &saved) {
        if (!reportSaveResult(saved, QStringLiteral("Quillstead persistence error: "))) {
            // Their content is now only here: it must not be given up.
            for (const QUuid &id : notes) {
                m_notesWithReadContent.removeOne(id);
                emit noteWriteFailed(id);
            }
            return;
        }
        touchCurrentProjectUpdatedAt();
    });
}

bool AppState::storeWritesUnderWay() const
{
    return m_persistenceController && m_persistenceController->writesBesideUnderWay();
}

void AppState::settleStoreWrites()
{
    assertMainThread();
    if (m_persistenceController)
        m_persistenceController->settleWritesBeside();
}

bool AppState::persistFolder(const FolderRecord &folder)
{
    assertMainThread();
    if (!m_persistenceController)
        return false;
    if (!reportSaveResult(m_persistenceController->saveFolder(folder),
                          QStringLiteral("Quillstead single-folder persistence error: ")))
        return false;
    touchCurrentProjectUpdatedAt();
    return true;
}
