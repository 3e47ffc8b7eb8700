#pragma once

#include "Models/Records/NoteRecord.h"

#include "Platform/Result.h"

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class StoreReadCancellation;

// Notes' stored content read before it is asked for (a note about to be
// shown), each on a thread and connection of its own, with a rich payload's
// archive decoded and its words counted there too; the archive is still
// checked where it is built.
// A read is given only if nothing was written to the store since it began,
// so a note always shows as the store holds it. A few notes within a byte
// budget; main thread only.
class NoteContentReadAhead final {
public:
    // Reads the stored content of the note with `id` into a record holding
    // only that id, as NotebookDatabase::readNoteContent does; on any thread.
    using Reader = std::function<Result<NoteRecord>(const QUuid &id, std::optional<qsizetype> editableCharacters,
                                                    const std::shared_ptr<StoreReadCancellation> &reads)>;

    explicit NoteContentReadAhead(Reader reader);
    // Stops the reads under way and waits only for them to stop.
    ~NoteContentReadAhead();
    NoteContentReadAhead(const NoteContentReadAhead &) = delete;
    NoteContentReadAhead &operator=(const NoteContentReadAhead &) = delete;

    // Starts reading the note, unless it is being read or was read with the
    // same bound since the store's version `storeVersion`; with too many
    // reads under way, the oldest stops.
    void start(const QUuid &id, std::optional<qsizetype> editableCharacters, qint64 storeVersion);
    // Fills `note` with its content as read ahead, waiting for a read under
    // way; false when none began at `storeVersion` with that bound. Given once.
    bool take(NoteRecord &note, std::optional<qsizetype> editableCharacters, qint64 storeVersion);
    // The store was written: nothing read so far is given.
    void forget();

    // Reads begun and notes given since launch, in every store.
    static quint64 readsBegun();
    static quint64 notesGiven();

private:
    struct Ahead {
        Result<NoteRecord> note = Error{};
        std::optional<QByteArray> archive;
        qint64 words = 0;
    };
    struct Read {
        QUuid id;
        std::optional<qsizetype> editableCharacters;
        qint64 storeVersion = 0;
        std::shared_ptr<StoreReadCancellation> cancellation;
        std::future<Ahead> pending;
        std::optional<Ahead> done;
        // Begun before the store was last written: never given.
        bool stale = false;
    };

    static Ahead readApart(const Reader &reader, const QUuid &id, std::optional<qsizetype> editableCharacters,
                           const std::shared_ptr<StoreReadCancellation> &cancellation);
    static qsizetype contentBytes(const Ahead &ahead);
    // Takes the results of reads that are done, then drops the oldest past the bounds.
    void settle();
    static void fill(NoteRecord &note, const NoteRecord &read);

    Reader m_reader;
    // Oldest first.
    std::vector<std::unique_ptr<Read>> m_reads;
};
