#include "NoteContentReadAhead.h"

#include "StoreReadCancellation.h"

#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Process/BackgroundPriority.h"
#include "Utilities/Text/WordCount.h"
#include "Platform/MainThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// A pointer resting on a row after another, or a row made current with its
// neighbours above and below, asks again before an earlier read is done;
// more at once would only slow the one shown next.
constexpr std::size_t maxReadsUnderway = 3;
constexpr std::size_t maxReadsKept = 4;
constexpr qsizetype bytesKept = 64 * 1024 * 1024;

std::atomic<quint64> begun{0};
std::atomic<quint64> given{0};

qsizetype bytesOf(const std::optional<QByteArray> &bytes)
{
    return bytes ? bytes->size() : 0;
}

} // namespace

NoteContentReadAhead::NoteContentReadAhead(Reader reader) : m_reader(std::move(reader)) {}

NoteContentReadAhead::~NoteContentReadAhead()
{
    for (const std::unique_ptr<Read> &read : m_reads)
        read->cancellation->cancel();
    // Each pending future waits for its read as it goes.
}

quint64 NoteContentReadAhead::readsBegun()
{
    return begun.load();
}

quint64 NoteContentReadAhead::notesGiven()
{
    return given.load();
}

NoteContentReadAhead::Ahead NoteContentReadAhead::readApart(const Reader &reader, const QUuid &id,
                                                           std::optional<qsizetype> editableCharacters,
                                                           const std::shared_ptr<StoreReadCancellation> &cancellation)
{
    // The window answers meanwhile: the read takes what the main thread leaves.
    BackgroundPriority::applyToCurrentThread();
    Ahead ahead{reader(id, editableCharacters, cancellation), std::nullopt};
    if (!ahead.note || cancellation->isCancelled())
        return ahead;
    if (ahead.note->richContentPayload)
        ahead.archive = AttachmentManager::decodedArchive(*ahead.note->richContentPayload);
    // The status bar shows the count with the note.
    ahead.words = WordCount::of(ahead.note->body);
    return ahead;
}

qsizetype NoteContentReadAhead::contentBytes(const Ahead &ahead)
{
    if (!ahead.note)
        return 0;
    const NoteRecord &note = *ahead.note;
    return note.body.size() * qsizetype(sizeof(QChar)) + bytesOf(note.bodyRTF) + bytesOf(note.richContentPayload)
           + bytesOf(note.editorTypingAttributesPayload) + bytesOf(note.embeddedFilePayload) + bytesOf(note.shapesPayload)
           + bytesOf(ahead.archive);
}

void NoteContentReadAhead::settle()
{
    for (const std::unique_ptr<Read> &read : m_reads) {
        if (read->pending.valid() && read->pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            read->done = read->pending.get();
    }
    // A stale read is dropped once done; dropping one under way would wait for it.
    std::erase_if(m_reads, [](const std::unique_ptr<Read> &read) { return read->stale && read->done; });
    qsizetype bytes = 0;
    for (auto read = m_reads.rbegin(); read != m_reads.rend(); ++read) {
        if ((*read)->done)
            bytes += contentBytes(*(*read)->done);
    }
    for (auto read = m_reads.begin(); read != m_reads.end() && (m_reads.size() > maxReadsKept || bytes > bytesKept);) {
        if (!(*read)->done) {
            ++read;
            continue;
        }
        bytes -= contentBytes(*(*read)->done);
        read = m_reads.erase(read);
    }
}

void NoteContentReadAhead::start(const QUuid &id, std::optional<qsizetype> editableCharacters, qint64 storeVersion)
{
    assertMainThread();
    settle();
    const auto same = [&](const std::unique_ptr<Read> &read) {
        return !read->stale && read->id == id && read->editableCharacters == editableCharacters
               && read->storeVersion == storeVersion;
    };
    if (std::any_of(m_reads.cbegin(), m_reads.cend(), same))
        return;
    // The oldest read under way was asked for by a row left since: it stops.
    std::vector<Read *> underway;
    for (const std::unique_ptr<Read> &read : m_reads) {
        if (!read->done && !read->stale)
            underway.push_back(read.get());
    }
    if (underway.size() >= maxReadsUnderway) {
        underway.front()->stale = true;
        underway.front()->cancellation->cancel();
    }
    auto read = std::make_unique<Read>();
    read->id = id;
    read->editableCharacters = editableCharacters;
    read->storeVersion = storeVersion;
    read->cancellation = std::make_shared<StoreReadCancellation>();
    read->pending = std::async(std::launch::async, &NoteContentReadAhead::readApart, m_reader, id, editableCharacters,
                               read->cancellation);
    m_reads.push_back(std::move(read));
    ++begun;
}

bool NoteContentReadAhead::take(NoteRecord &note, std::optional<qsizetype> editableCharacters, qint64 storeVersion)
{
    assertMainThread();
    const auto found = std::find_if(m_reads.begin(), m_reads.end(), [&](const std::unique_ptr<Read> &read) {
        return !read->stale && read->id == note.id && read->editableCharacters == editableCharacters
               && read->storeVersion == storeVersion;
    });
    if (found == m_reads.end())
        return false;
    const std::unique_ptr<Read> read = std::move(*found);
    m_reads.erase(found);
    // Read beside this thread, it is sooner done than read again here.
    Ahead ahead = read->done ? std::move(*read->done) : read->pending.get();
    if (!ahead.note)
        return false;
    fill(note, *ahead.note);
    if (ahead.archive && note.richContentPayload)
        AttachmentManager::keepDecodedArchive(*note.richContentPayload, *ahead.archive);
    WordCount::keep(note.body, ahead.words);
    ++given;
    return true;
}

void NoteContentReadAhead::forget()
{
    for (const std::unique_ptr<Read> &read : m_reads) {
        read->stale = true;
        read->cancellation->cancel();
    }
    settle();
}

void NoteContentReadAhead::fill(NoteRecord &note, const NoteRecord &read)
{
    // As the store's own read fills a record: a cut body leaves the rest unread.
    if (read.bodyCut) {
        note.unloadContent();
        note.body = read.body;
        note.bodyCut = true;
        return;
    }
    note.loadContentFrom(read);
}
