// Note operations of the workspace store on a generated project of 10,000
// notes (rich bodies with a payload and RTF, 10% rich titles) in 200 folders:
//   updateNote()                       vs saveNote() alone and a raw single-row upsert
//   projectSearchResults()             for a word in about one title in five, and
//                                      for a query of 5,000 characters (ASCII, accented)
//   replaceAllBodyMatchesInProject()   with matches in 1,000 of the notes
// and, in generated projects of 100,000 and a million short notes, right after
// the project opens, while the rest of its notes arrive: edits (a rename, a
// shape edit, a new folder, a tag renamed or removed, replace all) and looks
// around (a folder selected or expanded, the tag filter, a note not shown yet
// opened).
// Runs in a private HOME; run with QT_QPA_PLATFORM=offscreen.
#include "BenchFixtures.h"

#include "State/Workspace/AppState.h"

#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"

#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Text/CaselessTextSearch.h"
#include "Utilities/RichText/QuillsteadRTF.h"

#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int noteCount = BenchFixtures::largeProjectNoteCount;
constexpr auto replaceWord = BenchFixtures::markedWord;
constexpr auto replaceWordSwapped = "quillmarq";

struct Fixture {
    QuillProjectRecord project;
    std::unique_ptr<AppState> state;
    QString rawStorePath;
    QUuid editedNoteID;
};

Fixture *fixture = nullptr;

void setUp()
{
    fixture = new Fixture;
    Result<QuillProjectRecord> created = ProjectLibraryController::createProject(QStringLiteral("Benchmark"), std::nullopt);
    if (!created)
        qFatal("could not create the benchmark project");
    fixture->project = created.value();
    const NotebookSnapshot snapshot = BenchFixtures::largeProject();
    fixture->editedNoteID = snapshot.notes.at(noteCount / 2 + 1).id;
    const QString storage = ProjectLibraryController::projectDataDirectoryURL(fixture->project.rootURL);
    {
        PersistenceController writer(storage);
        if (!writer.save(snapshot))
            qFatal("could not write the benchmark project");
    }
    fixture->rawStorePath = QFileInfo(storage).dir().filePath(QStringLiteral("raw.store"));
    QFile::copy(storage + QStringLiteral("/Quillstead.store"), fixture->rawStorePath);

    fixture->state = std::make_unique<AppState>();
    // A fixed clock: each note takes its first automatic snapshot on the
    // first iteration and none after, so steady state measures the saves.
    const QDateTime fixed = QDateTime::currentDateTimeUtc();
    fixture->state->setClock([fixed] { return fixed; });
    fixture->state->openProject(fixture->project.id, false);
    // Its notes arrive beside the main thread.
    while (!fixture->state->isNotebookComplete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (fixture->state->notes().size() != noteCount)
        qFatal("the benchmark project did not open");
}

const NoteRecord &editedNote()
{
    for (const NoteRecord &note : fixture->state->notes()) {
        if (note.id == fixture->editedNoteID)
            return note;
    }
    qFatal("edited note missing");
}

// What the editor's autosave does: the whole note with one edit.
void BM_UpdateNote(benchmark::State &state)
{
    const NoteRecord original = editedNote();
    int revision = 0;
    for (auto _ : state) {
        const QString body = QStringLiteral("edit %1 ").arg(++revision) + original.body;
        if (!fixture->state->updateNote(original.id, original.title, body, original.bodyRTF, original.richContentPayload,
                                        original.editorTypingAttributesPayload, original.shapesPayload))
            state.SkipWithError("updateNote wrote nothing");
    }
}

// The store write of updateNote alone, without the manifest touch.
void BM_SaveNoteOnly(benchmark::State &state)
{
    const QString storage = ProjectLibraryController::projectDataDirectoryURL(fixture->project.rootURL);
    PersistenceController controller(storage);
    NoteRecord note = editedNote();
    const QString body = note.body;
    int revision = 0;
    for (auto _ : state) {
        note.body = QStringLiteral("save %1 ").arg(++revision) + body;
        if (!controller.saveNote(note))
            state.SkipWithError("saveNote failed");
    }
}

// One prepared UPDATE by id with all eighteen values, on a copy of the store.
void BM_RawUpsert(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fixture->rawStorePath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE QuillNote SET id = ?1, folderID = ?2, title = ?3, body = ?4, createdAt = ?5, "
                       "updatedAt = ?6, tagsJSON = ?7, bodyRTF = ?8, richContentPayload = ?9, "
                       "editorTypingAttributesPayload = ?10, titleRTF = ?11, iconName = ?12, embeddedFileType = ?13, "
                       "embeddedFileAssetID = ?14, embeddedFilePayload = ?15, isPinned = ?16, shapesPayload = ?17, "
                       "pdfSourceURLString = ?18 WHERE id = ?1",
                       -1, &update, nullptr);
    const NoteRecord note = editedNote();
    const QByteArray id = JsonCodec::uuidString(note.id).toUtf8();
    const QByteArray folderID = JsonCodec::uuidString(note.folderID).toUtf8();
    const QByteArray title = note.title.toUtf8();
    const QByteArray rtf = note.bodyRTF.value_or(QByteArray());
    const QByteArray payload = note.richContentPayload.value_or(QByteArray());
    int revision = 0;
    for (auto _ : state) {
        const QByteArray body = (QStringLiteral("edit %1 ").arg(++revision) + note.body).toUtf8();
        sqlite3_reset(update);
        sqlite3_bind_text(update, 1, id.constData(), int(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(update, 2, folderID.constData(), int(folderID.size()), SQLITE_STATIC);
        sqlite3_bind_text(update, 3, title.constData(), int(title.size()), SQLITE_STATIC);
        sqlite3_bind_text(update, 4, body.constData(), int(body.size()), SQLITE_STATIC);
        sqlite3_bind_double(update, 5, 1000.0);
        sqlite3_bind_double(update, 6, 2000.0 + revision);
        sqlite3_bind_text(update, 7, "[\"tag1\"]", -1, SQLITE_STATIC);
        sqlite3_bind_blob(update, 8, rtf.constData(), int(rtf.size()), SQLITE_STATIC);
        sqlite3_bind_blob(update, 9, payload.constData(), int(payload.size()), SQLITE_STATIC);
        for (int column = 10; column <= 15; ++column)
            sqlite3_bind_null(update, column);
        sqlite3_bind_int(update, 16, 0);
        sqlite3_bind_null(update, 17);
        sqlite3_bind_null(update, 18);
        if (sqlite3_step(update) != SQLITE_DONE || sqlite3_changes(db) != 1)
            state.SkipWithError(sqlite3_errmsg(db));
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
}

// Opening the project into the workspace until the binder's rows exist:
// the store opened and checked, the notes read, the layout applied.
void BM_OpenProjectToBinderRows(benchmark::State &state)
{
    qsizetype rows = 0;
    for (auto _ : state) {
        fixture->state->openProject(fixture->project.id, false);
        // The rest of the notes arrive beside the main thread; the open is done once they are in.
        while (!fixture->state->isNotebookComplete())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        rows = fixture->state->visibleBinderRows().size();
        benchmark::DoNotOptimize(rows);
        if (fixture->state->notes().size() != noteCount)
            state.SkipWithError("the project did not open");
    }
    state.counters["rows"] = double(rows);
}

// Every column of every note and folder row read raw from a copy of the store.
void BM_RawSelectAll(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fixture->rawStorePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        size_t bytes = 0;
        benchmark::DoNotOptimize(BenchFixtures::rawSelect(db, BenchFixtures::allNoteColumns, &bytes));
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

void BM_ProjectSearchCommonWord(benchmark::State &state)
{
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<ProjectSearchResult> results = fixture->state->projectSearchResults(QStringLiteral("draft"));
        found = results.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["results"] = double(found);
}

// A pasted query thousands of characters long: every keystroke in the field
// searches again with it.
void projectSearchLongQuery(benchmark::State &state, QChar letter)
{
    const QString query = QStringLiteral("draft ") + QString(5000, letter);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture->state->projectSearchResults(query).size());
}

void BM_ProjectSearchLongQuery(benchmark::State &state)
{
    projectSearchLongQuery(state, u'x');
}

void BM_ProjectSearchLongAccentedQuery(benchmark::State &state)
{
    projectSearchLongQuery(state, QChar(0x00E9));
}

// For comparison: the note titles alone matched with the query folded again
// for each title, as the search did before it prepared the query once.
void BM_TitlesMatchedRefoldingLongAccentedQuery(benchmark::State &state)
{
    const QString query = (QStringLiteral("draft ") + QString(5000, QChar(0x00E9))).toLower();
    for (auto _ : state) {
        int found = 0;
        for (const NoteRecord &note : fixture->state->notes())
            found += CaselessTextSearch::contains(note.title, query, CaselessTextSearch::Folding::lowerCase);
        benchmark::DoNotOptimize(found);
    }
}

// Each run swaps the word in the same 1,000 notes, so every run replaces.
// Which spelling the notes hold carries over between repetitions.
bool replaceWordSwappedInNotes = false;

void BM_ReplaceInThousandNotes(benchmark::State &state)
{
    bool &swapped = replaceWordSwappedInNotes;
    for (auto _ : state) {
        const QString from = QLatin1String(swapped ? replaceWordSwapped : replaceWord);
        const QString to = QLatin1String(swapped ? replaceWord : replaceWordSwapped);
        const int replaced = fixture->state->replaceAllBodyMatchesInProject(from, to);
        if (replaced != noteCount / 10)
            state.SkipWithError("unexpected number of replacements");
        swapped = !swapped;
    }
}

// A project of `notes` short notes in ten folders, made once per run; with
// `tagEvery`, every so many of them tagged "tag1" to "tag6" in turn.
QUuid generatedProject(int notes, int tagEvery = 0)
{
    static std::map<std::pair<int, int>, QUuid> made;
    if (const auto found = made.find({notes, tagEvery}); found != made.end())
        return found->second;
    const Result<QuillProjectRecord> project =
        ProjectLibraryController::createProject(QStringLiteral("Generated %1 %2").arg(notes).arg(tagEvery), std::nullopt);
    if (!project)
        qFatal("could not create the generated project");
    BenchFixtures::writeGeneratedNotebook(ProjectLibraryController::projectDataDirectoryURL(project->rootURL), notes, tagEvery);
    made.emplace(std::pair{notes, tagEvery}, project->id);
    return project->id;
}

// An edit or a look made right after a big project opens, while the rest of its notes
// still arrive, against ("arrival_ms") how long after the edit they were all
// in, which such an edit used to wait for on the main thread; "x_arrival" is
// the ratio of the medians.
void editWhileNotesArrive(benchmark::State &state, const QUuid &project, void (*edit)(AppState &, int round))
{
    std::vector<double> edits;
    std::vector<double> arrivals;
    int round = 0;
    for (auto _ : state) {
        AppState workspace;
        workspace.openProject(project, false);
        if (workspace.isNotebookComplete() || workspace.notes().isEmpty()) {
            state.SkipWithError("the notes did not arrive apart");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        edit(workspace, ++round);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        edits.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
        while (!workspace.isNotebookComplete())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        arrivals.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (edits.empty())
        return;
    state.counters["arrival_ms"] = BenchFixtures::median(arrivals);
    state.counters["x_arrival"] = BenchFixtures::median(edits) / BenchFixtures::median(arrivals);
}

void BM_EditWhileNotesArrive(benchmark::State &state, void (*edit)(AppState &, int round))
{
    editWhileNotesArrive(state, generatedProject(int(state.range(0))), edit);
}

// The same for the edits of every note, on a project whose every tenth note
// carries a tag (each of six on 2 % of the notes).
void BM_EditEveryNoteWhileNotesArrive(benchmark::State &state, void (*edit)(AppState &, int round))
{
    editWhileNotesArrive(state, generatedProject(int(state.range(0)), 10), edit);
}

// An edit of one note or folder once every note of a big project is in, on
// one open project: each used to save the whole notebook, comparing every row.
void BM_EditOnceNotesAreIn(benchmark::State &state, void (*edit)(AppState &, int round))
{
    // Made before the workspace, which lists the projects when it starts.
    const QUuid project = generatedProject(int(state.range(0)));
    AppState workspace;
    workspace.openProject(project, false);
    while (!workspace.isNotebookComplete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (workspace.notes().isEmpty()) {
        state.SkipWithError("the project did not open");
        return;
    }
    workspace.selectFolder(workspace.notes().first().folderID);
    int round = 0;
    for (auto _ : state)
        edit(workspace, ++round);
}

void createNote(AppState &workspace, int)
{
    const qsizetype before = workspace.notes().size();
    workspace.createNote();
    if (workspace.notes().size() != before + 1)
        qFatal("no note was created");
}

void trashNote(AppState &workspace, int round)
{
    workspace.moveNoteToTrash(workspace.notes().at(round).id);
}

// The id is copied: an edit that takes the rest of the notes first replaces the records.
void renameShownNote(AppState &workspace, int round)
{
    const QUuid shown = workspace.notes().first().id;
    workspace.updateNoteBinderTitle(shown, QStringLiteral("Renamed %1").arg(round), std::nullopt);
}

void editShapesOfShownNote(AppState &workspace, int round)
{
    const QUuid shown = workspace.notes().first().id;
    workspace.saveShapesPayload(QStringLiteral("{\"shapes\":[%1]}").arg(round).toUtf8(), shown);
}

void eraseShownNote(AppState &workspace, int)
{
    const QUuid shown = workspace.notes().first().id;
    workspace.eraseNotePermanently(shown);
}

// A new tag each round: as a tag word typed in the body adds one, and as the inspector's field does.
void autoTagShownNote(AppState &workspace, int round)
{
    const QUuid shown = workspace.notes().first().id;
    if (!workspace.addTagToNote(shown, QStringLiteral("added %1").arg(round)))
        qFatal("no tag was added");
}

void tagShownNote(AppState &workspace, int round)
{
    const NoteRecord &shown = workspace.notes().first();
    workspace.updateNoteTags(shown.id, shown.tags + QStringList{QStringLiteral("added %1").arg(round)});
}

void createFolder(AppState &workspace, int round)
{
    workspace.createFolder(QStringLiteral("Folder %1").arg(round));
}

// The looks: the last folder of the binder (whose notes the window does not
// read first) selected and its page shown, or expanded after being folded;
// a tag filter turned on.
QUuid lastFolder(const AppState &workspace)
{
    QUuid folder;
    for (const FolderRecord &root : workspace.orderedRootFolders()) {
        if (root.id != FolderRecord::trashFolderID)
            folder = root.id;
    }
    return folder;
}

void selectLastFolder(AppState &workspace, int)
{
    workspace.selectFolder(lastFolder(workspace));
}

void expandLastFolder(AppState &workspace, int)
{
    const QUuid folder = lastFolder(workspace);
    if (workspace.expandedFolderIDs().contains(folder))
        workspace.toggleExpanded(folder);
    workspace.toggleExpanded(folder);
}

void deleteLastFolder(AppState &workspace, int)
{
    workspace.deleteFolder(lastFolder(workspace));
}

// "tag1" renamed again each round, under a new name each time.
void renameTag(AppState &workspace, int)
{
    static std::map<QUuid, int> renames;
    int &done = renames[workspace.currentProject()->id];
    const QString from = done == 0 ? QStringLiteral("tag1") : QStringLiteral("tag1 renamed %1").arg(done);
    workspace.renameTag(from, QStringLiteral("tag1 renamed %1").arg(++done));
}

// "tag2" to "tag6" removed, one a round.
void removeTag(AppState &workspace, int)
{
    static std::map<QUuid, int> removals;
    int &done = removals[workspace.currentProject()->id];
    workspace.removeTagFromLibrary(QStringLiteral("tag%1").arg(2 + done++ % 5));
}

// A phrase in one note's body, replaced there and back: every body is searched.
void replaceAllInProject(AppState &workspace, int)
{
    static std::map<QUuid, bool> swapped;
    bool &back = swapped[workspace.currentProject()->id];
    const QString there = QStringLiteral("Line 77 of the");
    const QString other = QStringLiteral("Line 77 in the");
    workspace.replaceAllBodyMatchesInProject(back ? other : there, back ? there : other);
    back = !back;
}

void filterByTag(AppState &workspace, int)
{
    workspace.toggleTagFilter(QStringLiteral("work"));
}

// A note halfway through the store's rows, as a link would name it.
void openFarNote(AppState &workspace, int)
{
    static std::map<QUuid, QUuid> farNotes;
    const QUuid project = workspace.currentProject()->id;
    if (!farNotes.contains(project)) {
        const QByteArray store = QFile::encodeName(
            ProjectLibraryController::projectDataDirectoryURL(workspace.currentProject()->rootURL) + QStringLiteral("/Quillstead.store"));
        sqlite3 *db = nullptr;
        sqlite3_stmt *select = nullptr;
        if (sqlite3_open_v2(store.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT id FROM QuillNote ORDER BY rowid LIMIT 1 OFFSET (SELECT count(*) / 2 FROM QuillNote)",
                                  -1, &select, nullptr) == SQLITE_OK
            && sqlite3_step(select) == SQLITE_ROW)
            farNotes[project] = QUuid(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 0))));
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    workspace.openNote(farNotes[project]);
    if (workspace.selectedNoteID() != farNotes[project])
        qFatal("the note far in the store did not open");
}

} // namespace

BENCHMARK(BM_UpdateNote)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveNoteOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawUpsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenProjectToBinderRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSearchCommonWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSearchLongQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSearchLongAccentedQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitlesMatchedRefoldingLongAccentedQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceInThousandNotes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_EditWhileNotesArrive, rename, renameShownNote)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditWhileNotesArrive, shapes, editShapesOfShownNote)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditWhileNotesArrive, erase, eraseShownNote)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditWhileNotesArrive, newFolder, createFolder)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditWhileNotesArrive, selectFolder, selectLastFolder)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditWhileNotesArrive, expandFolder, expandLastFolder)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditWhileNotesArrive, deleteFolder, deleteLastFolder)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditEveryNoteWhileNotesArrive, renameTag, renameTag)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditEveryNoteWhileNotesArrive, removeTag, removeTag)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditEveryNoteWhileNotesArrive, replaceAll, replaceAllInProject)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditWhileNotesArrive, tagFilter, filterByTag)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditWhileNotesArrive, openFarNote, openFarNote)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditOnceNotesAreIn, newNote, createNote)
    ->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditOnceNotesAreIn, trash, trashNote)
    ->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditOnceNotesAreIn, erase, eraseShownNote)
    ->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditOnceNotesAreIn, newFolder, createFolder)
    ->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditOnceNotesAreIn, autoTag, autoTagShownNote)
    ->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditOnceNotesAreIn, addTag, tagShownNote)
    ->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_EditOnceNotesAreIn, rename, renameShownNote)
    ->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(100000)->Arg(1000000);

int main(int argc, char **argv)
{
    QTemporaryDir root;
    BenchFixtures::usePrivateHome(root.path());
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete fixture;
    return 0;
}
