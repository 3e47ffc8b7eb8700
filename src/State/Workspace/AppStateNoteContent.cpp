#include "AppState.h"
#include "AppStateNotesMerge.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"

#include "Utilities/Pdf/PDFSourceLink.h"
#include "Utilities/Text/PastedTextCap.h"

#include "Models/Store/PersistenceController.h"

#include "Platform/Diagnostics.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"

#include "Utilities/Process/BackgroundPriority.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

std::optional<NoteRecord> AppState::noteWithContent(const QUuid &id) const
{
    assertMainThread();
    const NoteRecord *note = findNote(id);
    return note ? withContent(*note) : std::nullopt;
}

std::optional<NoteRecord> AppState::withContent(const NoteRecord &note,
                                                std::optional<qsizetype> editableCharacters) const
{
    if (note.contentLoaded)
        return note;
    NoteRecord loaded = note;
    const Status read = m_persistenceController ? m_persistenceController->loadNoteContent(loaded, editableCharacters)
                                                : Status(Error{QStringLiteral("No project is open.")});
    if (!read) {
        Diagnostics::printLine(QStringLiteral("Quillstead note content read error for id=%1: %2")
                                   .arg(JsonCodec::uuidString(note.id), read.errorMessage()));
        return std::nullopt;
    }
    return loaded;
}

namespace {

// `kept` laid over `under`, which it takes the place of: what `kept` holds stands.
template <typename Hash>
void layOver(Hash &kept, Hash under)
{
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        under.insert(it.key(), it.value());
    kept.swap(under);
}

} // namespace

QString AppState::bodyPrefix(const NoteRecord &note, int length) const
{
    assertMainThread();
    // An untitled note read without its content keeps its body.
    if (note.contentLoaded || !note.body.isEmpty())
        return note.body.left(length);
    const std::optional<QUuid> projectID = m_currentProject ? std::optional<QUuid>(m_currentProject->id) : std::nullopt;
    if (m_bodyPrefixesProjectID != projectID || m_bodyPrefixLength < length) {
        m_bodyPrefixes.clear();
        m_bodyPrefixesOfArrivingNotes.clear();
        m_bodyPrefixStamping.reset();
        m_bodyPrefixesProjectID = projectID;
        m_bodyPrefixLength = length;
    }
    takeStampedBodyPrefixes(false);
    const auto kept = [this, &note]() -> std::optional<QString> {
        const auto found = m_bodyPrefixes.constFind(note.id);
        if (found != m_bodyPrefixes.cend() && found->updatedAt == note.updatedAt)
            return found->text;
        return std::nullopt;
    };
    if (const std::optional<QString> text = kept())
        return text->left(length);
    // A note changed since the last read: the stamps of that read first.
    if (m_bodyPrefixStamping && m_bodyPrefixStamping->notesChanged) {
        takeStampedBodyPrefixes(true);
        if (const std::optional<QString> text = kept())
            return text->left(length);
    }
    // While the notes arrive, one taken ahead of the rest (a folder looked
    // at) has its start in the read of every note, once that was made;
    // without one there, it has none (nothing is written meanwhile).
    if (m_notesArriving && !m_bodyPrefixesOfArrivingNotes.isEmpty()) {
        const QString text = m_bodyPrefixesOfArrivingNotes.value(note.id);
        m_bodyPrefixes.insert(note.id, StoredBodyPrefix{note.updatedAt, text});
        return text.left(length);
    }
    // One read for every note: a page of previews misses them all at once.
    // It runs beside the main thread (a million notes take seconds), and
    // meanwhile this note's start is read alone.
    if (!m_bodyPrefixStamping && m_persistenceController) {
        m_persistenceController->prefetchBodyPrefixes(m_bodyPrefixLength);
        if (m_persistenceController->bodyPrefixesPending()) {
            const Result<QString> read = m_persistenceController->loadBodyPrefix(note.id, m_bodyPrefixLength);
            if (!read) {
                Diagnostics::printLine(QStringLiteral("Quillstead note content read error for id=%1: %2")
                                           .arg(JsonCodec::uuidString(note.id), read.errorMessage()));
                return {};
            }
            m_bodyPrefixes.insert(note.id, StoredBodyPrefix{note.updatedAt, *read});
            return read->left(length);
        }
        // The read is in: taken without waiting.
        takeEveryBodyPrefix();
    }
    if (m_bodyPrefixStamping) {
        // No note changed since the read: the record's time now is the one it was read at.
        const auto stored = m_bodyPrefixStamping->prefixes.constFind(note.id);
        const NoteRecord *record = findNote(note.id);
        if (stored != m_bodyPrefixStamping->prefixes.cend() && record)
            m_bodyPrefixes.insert(note.id, StoredBodyPrefix{record->updatedAt, *stored});
    }
    if (const std::optional<QString> text = kept())
        return text->left(length);
    // Not in the store as the record stands: no preview until the note changes.
    m_bodyPrefixes.insert(note.id, StoredBodyPrefix{note.updatedAt, QString()});
    return {};
}

void AppState::takeEveryBodyPrefix() const
{
    Result<QHash<UuidKey, QString>> read = m_persistenceController->loadBodyPrefixes(m_bodyPrefixLength);
    if (!read) {
        Diagnostics::printLine(QStringLiteral("Quillstead note content read error: ") + read.errorMessage());
    } else if (m_notesArriving) {
        // The few notes here now; the rest are stamped as they arrive.
        for (const NoteRecord &record : m_notes) {
            const auto stored = read->constFind(record.id);
            if (stored != read->cend())
                m_bodyPrefixes.insert(record.id, StoredBodyPrefix{record.updatedAt, *stored});
        }
        m_bodyPrefixesOfArrivingNotes = std::move(*read);
    } else {
        // What was kept before is older than this read.
        m_bodyPrefixes.clear();
        stampBodyPrefixesBeside(std::move(*read));
    }
}

void AppState::stampBodyPrefixesBeside(QHash<UuidKey, QString> prefixes) const
{
    assertMainThread();
    m_bodyPrefixStamping.reset();
    // The records' times as they stand now; the records themselves stay here,
    // so no change to a note copies the whole list.
    QList<std::pair<QUuid, QDateTime>> times;
    times.reserve(m_notes.size());
    for (const NoteRecord &note : m_notes)
        times.append({note.id, note.updatedAt});
    auto stamping = std::make_unique<BodyPrefixStamping>();
    stamping->prefixes = std::move(prefixes);
    // Only read there while it works; the context reports back to this thread.
    QObject *context = const_cast<AppState *>(this);
    stamping->stamped = std::async(std::launch::async, [context, this, stamping = stamping.get(),
                                                        times = std::move(times)]() mutable {
        BackgroundPriority::applyToCurrentThread();
        const QHash<UuidKey, QString> &prefixes = stamping->prefixes;
        QHash<UuidKey, StoredBodyPrefix> stamped;
        stamped.reserve(times.size());
        for (qsizetype i = 0; i < times.size(); ++i) {
            if (i % NoteIdIndex::itemsBetweenStopLooks == 0 && stamping->stopped.load(std::memory_order_relaxed))
                break;
            const auto stored = prefixes.constFind(times.at(i).first);
            if (stored != prefixes.cend())
                stamped.insert(times.at(i).first, StoredBodyPrefix{times.at(i).second, *stored});
        }
        // Freed here; stopped, it is dropped unseen.
        times = {};
        if (stamping->stopped)
            return QHash<UuidKey, StoredBodyPrefix>();
        QMetaObject::invokeMethod(
            context,
            [this, stamping] {
                if (m_bodyPrefixStamping.get() == stamping)
                    takeStampedBodyPrefixes(false);
            },
            Qt::QueuedConnection);
        return stamped;
    });
    m_bodyPrefixStamping = std::move(stamping);
}

void AppState::takeStampedBodyPrefixes(bool wait) const
{
    assertMainThread();
    if (!m_bodyPrefixStamping)
        return;
    std::future<QHash<UuidKey, StoredBodyPrefix>> &stamped = m_bodyPrefixStamping->stamped;
    if (!wait && stamped.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    QHash<UuidKey, StoredBodyPrefix> ready = stamped.get();
    // The read's table, a preview for every note, is freed beside: at a
    // hundred thousand notes freeing it held the main thread for a frame.
    static_cast<void>(QtConcurrent::run([done = std::move(m_bodyPrefixStamping)]() mutable { done.reset(); }));
    // Those stamped here meanwhile are as new.
    layOver(m_bodyPrefixes, std::move(ready));
}

void AppState::keepBodyPrefixesOfArrivedNotes(ArrivedNotes &arrived)
{
    // Those read at another length since the merge began are of no use; what
    // this thread read or stamped meanwhile stands.
    if (!arrived.bodyPrefixes.isEmpty() && arrived.bodyPrefixLength == m_bodyPrefixLength)
        layOver(m_bodyPrefixes, std::move(arrived.bodyPrefixes));
}

qint64 AppState::wordCount(const NoteRecord &note) const
{
    assertMainThread();
    const auto found = m_wordCounts.constFind(note.id);
    if (found != m_wordCounts.cend() && found->body.isSharedWith(note.body))
        return found->words;
    constexpr qsizetype keptCounts = 8;
    if (m_wordCounts.size() >= keptCounts)
        m_wordCounts.clear();
    const qint64 words = NoteVersionHistoryStore::wordCount(note.body);
    m_wordCounts.insert(note.id, CountedBody{note.body, words});
    return words;
}

bool AppState::bodyPrefixesPending() const
{
    return m_persistenceController && m_persistenceController->bodyPrefixesPending();
}

QString AppState::bodyPrefixWithoutWaiting(const NoteRecord &note, int length) const
{
    assertMainThread();
    if (note.contentLoaded || !note.body.isEmpty() || !bodyPrefixesPending())
        return bodyPrefix(note, length);
    const Result<QString> read = m_persistenceController->loadBodyPrefix(note.id, length);
    if (!read) {
        Diagnostics::printLine(QStringLiteral("Quillstead note content read error for id=%1: %2")
                                   .arg(JsonCodec::uuidString(note.id), read.errorMessage()));
        return {};
    }
    return *read;
}

QHash<UuidKey, QString> AppState::storedBodiesWithPDFLinks() const
{
    assertMainThread();
    const bool anyUnread = std::any_of(m_notes.cbegin(), m_notes.cend(),
                                       [](const NoteRecord &note) { return !note.contentLoaded; });
    if (!anyUnread || !m_persistenceController)
        return {};
    Result<QHash<UuidKey, QString>> read = m_persistenceController->loadBodiesContaining(PDFSourceLink::prefixes());
    if (!read) {
        Diagnostics::printLine(QStringLiteral("Quillstead note content read error: ") + read.errorMessage());
        return {};
    }
    return std::move(*read);
}

bool AppState::ensureNoteContent(qsizetype index)
{
    return ensureNoteContent(index, std::nullopt);
}

void AppState::ensureNoteContentToShow(const std::optional<QUuid> &id)
{
    if (id)
        ensureNoteContent(noteIndex(*id), PastedTextCap::maximumCharacters(false));
}

void AppState::readNoteContentAhead(const QUuid &id)
{
    assertMainThread();
    const NoteRecord *note = findNote(id);
    // A note not here yet is read by id alone: its showing reads its record
    // first (noteAskedFor), then takes this.
    const bool wanted = note ? !note->contentLoaded && !note->bodyCut : m_notesArriving;
    // Read with the bound of ensureNoteContentToShow(), whose read takes it.
    if (wanted && m_persistenceController)
        m_persistenceController->readNoteContentAhead(id, PastedTextCap::maximumCharacters(false));
}

bool AppState::ensureNoteContent(qsizetype index, std::optional<qsizetype> editableCharacters)
{
    assertMainThread();
    if (index < 0 || index >= m_notes.size())
        return false;
    const NoteRecord &note = m_notes.at(index);
    const QUuid id = note.id;
    if (note.contentLoaded || (editableCharacters && note.bodyCut)) {
        // Used again: the last to give its content up.
        if (m_notesWithReadContent.removeOne(id))
            m_notesWithReadContent.append(id);
        return true;
    }
    std::optional<NoteRecord> loaded = withContent(note, editableCharacters);
    if (!loaded)
        return false;
    m_notes[index] = std::move(*loaded);
    // A cut body read before is now whole.
    m_notesWithReadContent.removeOne(id);
    m_notesWithReadContent.append(id);
    releaseUnusedNoteContent();
    return true;
}

void AppState::releaseUnusedNoteContent()
{
    for (qsizetype i = 0; i < m_notesWithReadContent.size() && m_notesWithReadContent.size() > maxNotesWithReadContent;) {
        const QUuid id = m_notesWithReadContent.at(i);
        if (isNoteInUse(id)) {
            ++i;
            continue;
        }
        m_notesWithReadContent.removeAt(i);
        if (const qsizetype index = noteIndex(id); index >= 0)
            m_notes[index].unloadContent();
    }
}

bool AppState::isNoteInUse(const QUuid &id) const
{
    if (m_selectedNoteID == id || m_binderPaneNoteID == id || m_inspectorPaneNoteID == id)
        return true;
    return std::any_of(m_rogueEditorStates.cbegin(), m_rogueEditorStates.cend(),
                       [&id](const RogueEditorWindowState &state) { return state.isOpen && state.sourceNoteID == id; });
}
