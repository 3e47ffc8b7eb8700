// The notebook store against raw SQLite on a generated project of 10,000
// notes (about 2 KB of rich text each), 200 folders and tags.
//   load()             vs a raw SELECT of the same rows (sqlite3 C API)
//   saveNote()         vs a raw single-row upsert
//   save()             of the whole notebook with one note changed
#include "Models/PersistenceController.h"

#include "Platform/JsonCodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

constexpr int noteCount = 10000;
constexpr int folderCount = 200;

struct Fixture {
    QTemporaryDir dir;
    NotebookSnapshot snapshot;
    std::unique_ptr<PersistenceController> controller;
    QString rawStorePath;
};

Fixture *fixture = nullptr;

QString words(QRandomGenerator &random, int count)
{
    static const QStringList vocabulary = QStringLiteral(
        "the draft chapter river lantern quiet harbour notes outline scene winter letter garden "
        "morning argument evidence margin revision sketch voice thread archive signal")
        .split(QLatin1Char(' '));
    QStringList picked;
    for (int i = 0; i < count; ++i)
        picked.append(vocabulary.at(random.bounded(int(vocabulary.size()))));
    return picked.join(QLatin1Char(' '));
}

NotebookSnapshot generate()
{
    QRandomGenerator random(42);
    NotebookSnapshot snapshot;
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < folderCount; ++i) {
        FolderRecord folder;
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Folder %1").arg(i);
        folder.createdAt = base.addSecs(i);
        if (i >= 20)
            folder.parentFolderID = snapshot.folders.at(random.bounded(20)).id;
        folder.tags = {QStringLiteral("tag%1").arg(i % 7)};
        snapshot.folders.append(folder);
    }
    for (int i = 0; i < noteCount; ++i) {
        NoteRecord note;
        note.id = QUuid::createUuid();
        note.folderID = snapshot.folders.at(random.bounded(folderCount)).id;
        note.title = words(random, 4);
        note.body = words(random, 120);
        note.createdAt = base.addSecs(1000 + i);
        note.updatedAt = base.addMSecs(qint64(1000 + i) * 1500);
        note.tags = {QStringLiteral("tag%1").arg(i % 13), QStringLiteral("Project")};
        // About 2 KB of rich text: the RTF body and the archived rich content.
        note.bodyRTF = (QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs26 ") + note.body
                        + QStringLiteral("\\par }")).toUtf8();
        QByteArray payload(1200, Qt::Uninitialized);
        for (char &byte : payload)
            byte = char(random.bounded(256));
        note.richContentPayload = payload;
        snapshot.notes.append(note);
    }
    snapshot.binderLayout = BinderLayoutSnapshot{};
    return snapshot;
}

void setUp()
{
    fixture = new Fixture;
    fixture->snapshot = generate();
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

const char *const noteColumns =
    "id, folderID, title, body, createdAt, updatedAt, tagsJSON, bodyRTF, richContentPayload, "
    "editorTypingAttributesPayload, titleRTF, iconName, embeddedFileType, embeddedFileAssetID, "
    "embeddedFilePayload, isPinned, shapesPayload, pdfSourceURLString";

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
    const std::string notes = std::string("SELECT rowid, ") + noteColumns + " FROM QuillNote";
    const char *const folders =
        "SELECT rowid, id, name, createdAt, parentFolderID, iconName, titleRTF, tagsJSON, isPinned FROM QuillFolder";
    for (auto _ : state) {
        size_t bytes = 0;
        int rows = 0;
        for (const std::string &sql : {std::string(folders), notes}) {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
            const int columns = sqlite3_column_count(statement);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < columns; ++c) {
                    const auto *data = static_cast<const unsigned char *>(sqlite3_column_blob(statement, c));
                    const int size = sqlite3_column_bytes(statement, c);
                    bytes += size_t(size) + (data && size > 0 ? data[size - 1] : 0);
                }
            }
            sqlite3_finalize(statement);
        }
        benchmark::DoNotOptimize(bytes);
        if (rows != noteCount + folderCount)
            state.SkipWithError("wrong row count");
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
    sqlite3_prepare_v2(db, (std::string("INSERT INTO QuillNote (") + noteColumns +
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
            sqlite3_bind_text(statement, 7, "[\"Project\"]", -1, SQLITE_STATIC);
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

void BM_OpenProjectStore(benchmark::State &state)
{
    const QString storage = fixture->controller->storageDirectoryURL();
    for (auto _ : state) {
        PersistenceController controller(storage);
        benchmark::DoNotOptimize(controller.isStoreLoaded());
    }
}

} // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNote)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawUpsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWholeNotebookWithOneChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProjectStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFirstLoad)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete fixture;
    return 0;
}
