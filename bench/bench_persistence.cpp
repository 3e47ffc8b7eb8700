// The notebook store against raw SQLite on a generated project of 10,000
// notes (about 2 KB of rich text each), 200 folders and tags.
//   load()             vs a raw SELECT of the same rows (sqlite3 C API)
//   saveNote()         vs a raw single-row upsert
//   save()             of the whole notebook with one note changed
// and, on generated stores of 100,000 and a million short notes, closing a
// store right after opening it, against how long its reads beside the main
// connection (check, the rest of the notes, body starts) take when waited for,
// and the check itself against the quick check and the notes' arrival.
#include "BenchFixtures.h"

#include "Models/Store/PersistenceController.h"

#include "Platform/JsonCodec.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int noteCount = BenchFixtures::largeProjectNoteCount;
// With the Trash.
constexpr int folderCount = BenchFixtures::largeProjectFolderCount + 1;

struct Fixture {
    QTemporaryDir dir;
    NotebookSnapshot snapshot;
    std::unique_ptr<PersistenceController> controller;
    QString rawStorePath;
};

Fixture *fixture = nullptr;

void setUp()
{
    fixture = new Fixture;
    fixture->snapshot = BenchFixtures::largeProject();
    fixture->snapshot.binderLayout = BinderLayoutSnapshot{};
    const QString storage = fixture->dir.filePath(QStringLiteral("project/.quillstead"));
    {
        PersistenceController writer(storage);
        if (!writer.save(fixture->snapshot))
            qFatal("could not write the benchmark project");
    }
    // The raw runs get their own copy, so neither side sees the other's commits.
    fixture->rawStorePath = fixture->dir.filePath(QStringLiteral("raw.store"));
    QFile::copy(storage + QStringLiteral("/Quillstead.store"), fixture->rawStorePath);
    fixture->controller = std::make_unique<PersistenceController>(storage);
}

sqlite3 *openRaw()
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fixture->rawStorePath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
    return db;
}

void BM_Load(benchmark::State &state)
{
    for (auto _ : state) {
        NotebookSnapshot loaded = fixture->controller->load();
        benchmark::DoNotOptimize(loaded);
        if (loaded.notes.size() != noteCount)
            state.SkipWithError("wrong note count");
    }
}

// Every column of every row read from SQLite and touched, with nothing kept:
// the floor under any loader.
void BM_RawSelect(benchmark::State &state)
{
    sqlite3 *db = openRaw();
    for (auto _ : state) {
        size_t bytes = 0;
        if (BenchFixtures::rawSelect(db, BenchFixtures::allNoteColumns, &bytes) != noteCount + folderCount)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

// What opening a project reads: every note without its content.
void BM_LoadOutline(benchmark::State &state)
{
    for (auto _ : state) {
        NotebookSnapshot loaded = fixture->controller->loadOutline();
        benchmark::DoNotOptimize(loaded);
        if (loaded.notes.size() != noteCount)
            state.SkipWithError("wrong note count");
    }
}

// The columns a note without its content holds, read raw.
void BM_RawSelectOutline(benchmark::State &state)
{
    sqlite3 *db = openRaw();
    for (auto _ : state) {
        size_t bytes = 0;
        if (BenchFixtures::rawSelect(db, BenchFixtures::outlineNoteColumns, &bytes) != noteCount + folderCount)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

void BM_SaveNote(benchmark::State &state)
{
    NoteRecord note = fixture->snapshot.notes.at(noteCount / 2);
    int revision = 0;
    for (auto _ : state) {
        note.body = QStringLiteral("edit %1 ").arg(++revision) + fixture->snapshot.notes.at(noteCount / 2).body;
        note.updatedAt = note.updatedAt.addSecs(1);
        if (!fixture->controller->saveNote(note))
            state.SkipWithError("saveNote failed");
    }
}

// One prepared UPDATE by id with all eighteen values (an INSERT when no row matched).
void BM_RawUpsert(benchmark::State &state)
{
    sqlite3 *db = openRaw();
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE QuillNote SET id = ?1, folderID = ?2, title = ?3, body = ?4, createdAt = ?5, "
                       "updatedAt = ?6, tagsJSON = ?7, bodyRTF = ?8, richContentPayload = ?9, "
                       "editorTypingAttributesPayload = ?10, titleRTF = ?11, iconName = ?12, embeddedFileType = ?13, "
                       "embeddedFileAssetID = ?14, embeddedFilePayload = ?15, isPinned = ?16, shapesPayload = ?17, "
                       "pdfSourceURLString = ?18 WHERE id = ?1",
                       -1, &update, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, (std::string("INSERT INTO QuillNote (") + BenchFixtures::allNoteColumns +
                            ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)").c_str(),
                       -1, &insert, nullptr);
    const NoteRecord &note = fixture->snapshot.notes.at(noteCount / 2);
    const QByteArray id = JsonCodec::uuidString(note.id).toUtf8();
    const QByteArray folderID = JsonCodec::uuidString(note.folderID).toUtf8();
    const QByteArray title = note.title.toUtf8();
    const QByteArray rtf = *note.bodyRTF;
    const QByteArray payload = *note.richContentPayload;
    int revision = 0;
    for (auto _ : state) {
        const QByteArray body = (QStringLiteral("edit %1 ").arg(++revision) + note.body).toUtf8();
        for (sqlite3_stmt *statement : {update, insert}) {
            sqlite3_reset(statement);
            sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_STATIC);
            sqlite3_bind_text(statement, 2, folderID.constData(), int(folderID.size()), SQLITE_STATIC);
            sqlite3_bind_text(statement, 3, title.constData(), int(title.size()), SQLITE_STATIC);
            sqlite3_bind_text(statement, 4, body.constData(), int(body.size()), SQLITE_STATIC);
            sqlite3_bind_double(statement, 5, 1000.0);
            sqlite3_bind_double(statement, 6, 2000.0 + revision);
            sqlite3_bind_text(statement, 7, "[\"tag1\"]", -1, SQLITE_STATIC);
            sqlite3_bind_blob(statement, 8, rtf.constData(), int(rtf.size()), SQLITE_STATIC);
            sqlite3_bind_blob(statement, 9, payload.constData(), int(payload.size()), SQLITE_STATIC);
            for (int column = 10; column <= 15; ++column)
                sqlite3_bind_null(statement, column);
            sqlite3_bind_int(statement, 16, 0);
            sqlite3_bind_null(statement, 17);
            sqlite3_bind_null(statement, 18);
            if (sqlite3_step(statement) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(db));
            if (statement == update && sqlite3_changes(db) > 0)
                break;
        }
    }
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

void BM_SaveWholeNotebookWithOneChange(benchmark::State &state)
{
    NotebookSnapshot snapshot = fixture->controller->load();
    int revision = 0;
    for (auto _ : state) {
        NoteRecord &note = snapshot.notes[revision % noteCount];
        note.title = QStringLiteral("retitled %1").arg(++revision);
        if (!fixture->controller->save(snapshot))
            state.SkipWithError("save failed");
    }
}

// Opening a project: a new controller and its first load.
void BM_OpenAndFirstLoad(benchmark::State &state)
{
    const QString storage = fixture->controller->storageDirectoryURL();
    for (auto _ : state) {
        PersistenceController controller(storage);
        NotebookSnapshot loaded = controller.load();
        benchmark::DoNotOptimize(loaded);
    }
}

// What opening a project reads from its store: a new controller and its first outline.
void BM_OpenAndFirstOutline(benchmark::State &state)
{
    const QString storage = fixture->controller->storageDirectoryURL();
    for (auto _ : state) {
        PersistenceController controller(storage);
        NotebookSnapshot loaded = controller.loadOutline();
        benchmark::DoNotOptimize(loaded);
        if (loaded.notes.size() != noteCount)
            state.SkipWithError("wrong note count");
    }
}

void BM_OpenProjectStore(benchmark::State &state)
{
    const QString storage = fixture->controller->storageDirectoryURL();
    for (auto _ : state) {
        PersistenceController controller(storage);
        benchmark::DoNotOptimize(controller.isStoreLoaded());
    }
}

// A store of `notes` short notes in ten folders, made once per run.
QString generatedStorage(int notes)
{
    static std::map<int, QString> made;
    if (const auto found = made.find(notes); found != made.end())
        return found->second;
    const QString storage = fixture->dir.filePath(QStringLiteral("generated-%1/.quillstead").arg(notes));
    BenchFixtures::writeGeneratedNotebook(storage, notes);
    made.emplace(notes, storage);
    return storage;
}

// Until a store opened ahead of its check has its verdict and the rest of its
// notes, and, `withPrefixes`, every note's body start.
void waitForReadsBeside(PersistenceController &controller, bool withPrefixes)
{
    bool notesIn = false;
    bool prefixesIn = !withPrefixes;
    QEventLoop loop;
    QObject::connect(&controller, &PersistenceController::notesArrived, &loop, [&] { notesIn = true; });
    QObject::connect(&controller, &PersistenceController::bodyPrefixesArrived, &loop, [&] { prefixesIn = true; });
    while (!notesIn || !prefixesIn || controller.awaitsVerdict())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// Opened as a launch opens a project (before its check, the body starts read
// ahead), then closed at once. Each timed close alternates with an open whose
// reads are waited for: "reads_ms" is how long they take, which a close
// before them waited out; "x_reads" is the ratio of the medians.
void BM_CloseRightAfterOpen(benchmark::State &state)
{
    const QString storage = generatedStorage(int(state.range(0)));
    const PersistenceController::ProjectOpening opening{120, true};
    std::vector<double> closes;
    std::vector<double> reads;
    for (auto _ : state) {
        {
            QElapsedTimer reading;
            reading.start();
            PersistenceController controller(storage, opening);
            waitForReadsBeside(controller, true);
            reads.push_back(double(reading.nsecsElapsed()) / 1e6);
        }
        auto controller = std::make_unique<PersistenceController>(storage, opening);
        if (!controller->notesArriving())
            state.SkipWithError("the notes were not read apart");
        QElapsedTimer closing;
        closing.start();
        controller.reset();
        const double seconds = double(closing.nsecsElapsed()) / 1e9;
        closes.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
    }
    state.counters["reads_ms"] = BenchFixtures::median(reads);
    state.counters["x_reads"] = BenchFixtures::median(closes) / BenchFixtures::median(reads);
}

// What opening a project holds the main thread for: its store opened before
// its check, with its folders and the first notes of a folder read, against
// ("whole_ms") an open that waits for the check's verdict and reads the whole
// outline, as an open beside another project did; "x_whole" is the ratio of
// the medians, each timed open next to one of the other.
void BM_OpenAheadOfVerdict(benchmark::State &state)
{
    const QString storage = generatedStorage(int(state.range(0)));
    std::vector<double> ahead;
    std::vector<double> whole;
    for (auto _ : state) {
        {
            QElapsedTimer opening;
            opening.start();
            PersistenceController controller(storage, PersistenceController::ProjectOpening{std::nullopt, false});
            benchmark::DoNotOptimize(controller.loadOutline());
            whole.push_back(double(opening.nsecsElapsed()) / 1e6);
        }
        QElapsedTimer opening;
        opening.start();
        auto controller = std::make_unique<PersistenceController>(storage, PersistenceController::ProjectOpening{std::nullopt, true});
        const NotebookSnapshot head = controller->loadOutlineHead();
        benchmark::DoNotOptimize(controller->loadNotesAhead(NotesAhead{{}, {{head.folders.last().id, 40}}, 0}));
        const double seconds = double(opening.nsecsElapsed()) / 1e9;
        if (!controller->notesArriving() || !controller->awaitsVerdict())
            state.SkipWithError("the store did not open ahead of its notes and verdict");
        ahead.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
    }
    state.counters["whole_ms"] = BenchFixtures::median(whole);
    state.counters["x_whole"] = BenchFixtures::median(ahead) / BenchFixtures::median(whole);
}

// A note saved right after its store opened ahead of its check: kept until
// the verdict and the rest of the notes are in, against ("waited_ms") how
// long after the open they came, which such a save used to wait for on the
// main thread; "x_waited" is the ratio of the medians.
void BM_SaveNoteRightAfterOpen(benchmark::State &state)
{
    const QString storage = generatedStorage(int(state.range(0)));
    std::vector<double> saves;
    std::vector<double> waits;
    int edits = 0;
    for (auto _ : state) {
        QElapsedTimer opened;
        opened.start();
        PersistenceController controller(storage, PersistenceController::ProjectOpening{std::nullopt, true});
        const NotebookSnapshot head = controller.loadOutlineHead();
        QList<NoteRecord> first = controller.loadNotesAhead(NotesAhead{{}, {{head.folders.last().id, 1}}, 0});
        if (first.isEmpty() || !controller.loadNoteContent(first.first())) {
            state.SkipWithError("no note to edit");
            break;
        }
        NoteRecord edited = first.first();
        edited.body = QStringLiteral("Edited %1").arg(++edits);
        QElapsedTimer saving;
        saving.start();
        const bool saved = bool(controller.saveNote(edited));
        const double seconds = double(saving.nsecsElapsed()) / 1e9;
        if (!saved || !controller.notesArriving())
            state.SkipWithError("the save was not kept");
        saves.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
        waitForReadsBeside(controller, false);
        waits.push_back(double(opened.nsecsElapsed()) / 1e6);
    }
    state.counters["waited_ms"] = BenchFixtures::median(waits);
    state.counters["x_waited"] = BenchFixtures::median(saves) / BenchFixtures::median(waits);
}

// The check a project's store gets as the window opens it, beside the
// window, on a generated store: SQLite's whole integrity check, which also
// compares every index with its table (the check's time, timed on a
// connection of its own), against the quick check the open made before
// ("quick_ms"), and, as the app opens it (shown before its check), how long
// after the open the verdict ("verdict_ms") and the rest of the notes
// ("notes_ms") arrive; "x_notes" is verdict over notes, the ratio of the medians.
void BM_StoreCheck(benchmark::State &state)
{
    const QString storage = generatedStorage(int(state.range(0)));
    const QByteArray store = QFile::encodeName(storage + QStringLiteral("/Quillstead.store"));
    const auto timed = [&store](const char *pragma) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(store.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        QElapsedTimer checking;
        checking.start();
        const bool ran = sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) == SQLITE_OK;
        const double milliseconds = double(checking.nsecsElapsed()) / 1e6;
        sqlite3_close(db);
        return ran ? milliseconds : -1;
    };
    std::vector<double> checks;
    std::vector<double> quick;
    std::vector<double> verdicts;
    std::vector<double> notes;
    for (auto _ : state) {
        const double check = timed("PRAGMA integrity_check");
        quick.push_back(timed("PRAGMA quick_check"));
        if (check < 0 || quick.back() < 0)
            state.SkipWithError("the check did not run");
        checks.push_back(check);
        state.SetIterationTime(check / 1000);
        QElapsedTimer opened;
        opened.start();
        PersistenceController controller(storage, PersistenceController::ProjectOpening{std::nullopt, true});
        std::optional<double> notesIn;
        std::optional<double> verdictIn;
        QEventLoop loop;
        QObject::connect(&controller, &PersistenceController::notesArrived, &loop,
                         [&] { notesIn = double(opened.nsecsElapsed()) / 1e6; });
        while (!notesIn || !verdictIn) {
            loop.processEvents(QEventLoop::WaitForMoreEvents);
            if (!verdictIn && !controller.awaitsVerdict())
                verdictIn = double(opened.nsecsElapsed()) / 1e6;
        }
        if (!controller.isStoreLoaded())
            state.SkipWithError("the store did not pass its check");
        verdicts.push_back(*verdictIn);
        notes.push_back(*notesIn);
    }
    state.counters["quick_ms"] = BenchFixtures::median(quick);
    state.counters["verdict_ms"] = BenchFixtures::median(verdicts);
    state.counters["notes_ms"] = BenchFixtures::median(notes);
    state.counters["x_notes"] = BenchFixtures::median(verdicts) / BenchFixtures::median(notes);
}

} // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelectOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNote)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawUpsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWholeNotebookWithOneChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProjectStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFirstLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFirstOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseRightAfterOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_OpenAheadOfVerdict)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_StoreCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SaveNoteRightAfterOpen)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete fixture;
    return 0;
}
