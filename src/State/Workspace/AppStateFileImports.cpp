#include "AppState.h"
#include "AppStateFileImport.h"

#include "Platform/MainThread.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// A slice makes notes for about this long, so a paint fits in the frame.
constexpr qint64 sliceNanoseconds = 4'000'000;
// Each filing announces the notes to every view and writes their rows in
// one transaction, a durable write: the notes made meanwhile are filed
// together, a few times a second, in batches small enough to file in a
// few milliseconds.
constexpr qint64 filingIntervalMilliseconds = 200;
constexpr qsizetype maxNotesPerFiling = 64;

} // namespace

Status AppState::importFilesIntoCurrentProject(const QStringList &filePaths)
{
    assertMainThread();
    if (m_fileImport)
        return Error{QStringLiteral("Files are being imported already.")};
    if (!projectRootContainerID())
        return noOpenProjectError();
    QStringList paths = filePaths;
    paths.removeAll(QString());
    m_fileImport = std::make_unique<FileImport>(std::move(paths), [this] { continueFileImport(); });
    // Received by the reader, so none is left once it is gone.
    connect(&m_fileImport->reader, &ImportFileReader::readsReady, &m_fileImport->reader,
            [run = m_fileImport.get()] { run->turn.start(); });
    m_fileImport->sinceFiled.start();
    m_fileImport->turn.start();
    return {};
}

bool AppState::isImportingFiles() const
{
    assertMainThread();
    return m_fileImport != nullptr;
}

void AppState::continueFileImport()
{
    FileImport &run = *m_fileImport;
    // What the import announces may end it: nothing of it is touched after.
    const QPointer<ImportFileReader> running = &run.reader;
    // Taken once the reads taken before are made into notes: the reader then
    // stays its bounded way ahead of the notes made, not of the turns.
    const auto takeReads = [&run] {
        if (!run.waiting.empty())
            return;
        for (ImportFileReader::Read &read : run.reader.take())
            run.waiting.push_back(std::move(read));
    };
    takeReads();
    const bool everyFileMade = run.waiting.empty() && run.reader.isDone();
    if (!run.unfiled.isEmpty()
        && (everyFileMade || run.unfiled.size() >= maxNotesPerFiling
            || run.sinceFiled.elapsed() >= filingIntervalMilliseconds)) {
        // A turn of its own: the views take the batch after it.
        fileImportedNotes(run);
        if (!running)
            return;
    } else if (const std::optional<QUuid> root = projectRootContainerID()) {
        QElapsedTimer clock;
        clock.start();
        while (!run.waiting.empty() && run.unfiled.size() < maxNotesPerFiling && clock.nsecsElapsed() < sliceNanoseconds) {
            const ImportFileReader::Read read = std::move(run.waiting.front());
            run.waiting.pop_front();
            const Result<ImportedNotePayload> payload =
                read.file ? importPayload(read.file.value()) : Result<ImportedNotePayload>(read.file.error());
            if (!payload) {
                run.failures.append({QFileInfo(read.path).fileName(), payload.errorMessage()});
                continue;
            }
            NoteRecord note = makeNewNote(*root);
            note.title = importedTitle(payload->title);
            note.body = payload->body;
            note.bodyRTF = payload->bodyRTF;
            note.richContentPayload = payload->richContentPayload;
            run.unfiled.append(note);
            run.picturesLeftOut.add(payload->picturesLeftOut);
        }
    }
    // Those read meanwhile were told of already: nothing else asks for their turn.
    takeReads();
    const bool finished = run.waiting.empty() && run.reader.isDone() && run.unfiled.isEmpty();
    // Otherwise the reader's next files ask for the next turn.
    if (!finished && (!run.waiting.empty() || run.reader.isDone() || run.unfiled.size() >= maxNotesPerFiling))
        run.turn.start();
    if (run.done() != run.toldDone) {
        run.toldDone = run.done();
        emit fileImportProgressed(run.toldDone, int(run.reader.count()));
        if (!running)
            return;
    }
    if (finished)
        endFileImport(FileImportOutcome::End::finished);
}

void AppState::fileImportedNotes(FileImport &run)
{
    run.sinceFiled.restart();
    if (run.unfiled.isEmpty())
        return;
    const QList<NoteRecord> notes = std::exchange(run.unfiled, {});
    run.importedCount += int(notes.size());
    run.lastImported = notes.last();
    appendNotes(notes);
    modifyNoteOrderByFolder([&notes](IdListMap &order) {
        QList<QUuid> &root = order[notes.first().folderID];
        for (const NoteRecord &note : notes)
            root.append(note.id);
    });
    // The layout is written once, as the import ends: a big project's order
    // takes long to encode, and a store whose order lacks a note lists it at
    // the end of its folder when it opens.
    persistRows(std::vector<PendingStoreWrites::Write>(notes.cbegin(), notes.cend()), true);
}

void AppState::endFileImport(FileImportOutcome::End end)
{
    // Taken out first: an import ended from within what this announces finds none.
    std::unique_ptr<FileImport> run = std::move(m_fileImport);
    run->turn.stop();
    run->reader.stop();
    fileImportedNotes(*run);
    if (run->importedCount > 0)
        persistLayout();
    FileImportOutcome outcome;
    outcome.end = end;
    outcome.total = int(run->reader.count());
    outcome.importedCount = run->importedCount;
    outcome.lastImported = run->lastImported;
    outcome.failures = run->failures;
    outcome.picturesLeftOut = run->picturesLeftOut;
    // Also from within its own slice, which a turn allows.
    run.reset();
    if (end != FileImportOutcome::End::stopped && outcome.lastImported) {
        selectNote(outcome.lastImported->id);
        emit noteCreated(outcome.lastImported->id);
    }
    emit fileImportFinished(outcome);
}

void AppState::cancelFileImport()
{
    assertMainThread();
    if (m_fileImport)
        endFileImport(FileImportOutcome::End::cancelled);
}

void AppState::stopFileImport()
{
    if (m_fileImport)
        endFileImport(FileImportOutcome::End::stopped);
}
