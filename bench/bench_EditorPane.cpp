// The editor pane on the 100-page note against a bare QTextEdit holding the
// same document, in the same run:
//   a keystroke   a real key press and release sent to the pane's text view
//                 (with the draft, the status bar and every other listener
//                 the pane hooks up) and to the bare edit, events processed
//   showing       selecting the note in the pane (from a short note) against
//                 handing the bare edit the decoded document; at 100, 250
//                 and 1,000 pages
//   first showing the same for a note not shown since its project opened,
//                 read from the store at the switch, or read ahead of it
//                 (as when its binder row is pointed at); and the two parts
//                 that read ahead takes off the switch: the store's read of
//                 the note's content and the Base64 decode of its archive
//   launch        the workspace made on the project's last note and the
//                 pane built on it and shown, against the same on a short note
// Runs in a private HOME; run with QT_QPA_PLATFORM=offscreen.

#include "BenchFixtures.h"
#include "BenchTyping.h"

#include "Models/Store/NoteContentReadAhead.h"
#include "Models/Store/NotebookDatabase.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Utilities/Charts/ChartObjectHandler.h"
#include "Utilities/Images/ImageObjectHandler.h"
#include "Utilities/Process/LargePages.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

namespace {

constexpr QSize paneSize(1100, 800);

struct Fixture {
    NoteRecord longNote;
    // The same kind of note at 250 and 1,000 pages, for how showing grows with length.
    NoteRecord longerNote;
    NoteRecord longestNote;
    NoteRecord shortNote;
    std::unique_ptr<AppState> state;
    // The pane sits in an opaque window, as in the main window; on its own it
    // would be a translucent top-level, which paints differently.
    std::unique_ptr<QWidget> window;
    EditorPaneView *pane = nullptr;
    QUuid projectID;
    QString storeFolder;
};

Fixture *fixture = nullptr;

// The pane on the workspace, in its window, shown.
void showPane()
{
    fixture->window = std::make_unique<QWidget>();
    fixture->pane = new EditorPaneView(fixture->state.get(), fixture->window.get());
    auto *layout = new QVBoxLayout(fixture->window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fixture->pane);
    fixture->window->resize(paneSize);
    fixture->window->show();
    QCoreApplication::processEvents();
}

// A workspace that has just opened the project, with the pane on `shown`:
// no note's content is read but that one's.
bool openPane(const QUuid &shown)
{
    fixture->window.reset();
    fixture->state = std::make_unique<AppState>();
    fixture->state->openProject(fixture->projectID, false);
    fixture->state->selectNote(shown);
    showPane();
    return fixture->pane->editor() != nullptr;
}

bool setUp()
{
    fixture = new Fixture;
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
    // Typing must not be interrupted by an autosave in between.
    defaults.setDouble(QStringLiteral("settings.general.autoSaveSeconds"), 3600);

    Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Bench"), std::nullopt);
    if (!project)
        return false;
    FolderRecord folder;
    folder.id = QUuid::createUuid();
    folder.name = QStringLiteral("Chapters");
    folder.createdAt = QDateTime::currentDateTimeUtc();
    fixture->longNote = BenchFixtures::hundredPageNoteRecord(folder.id);
    fixture->longerNote = BenchFixtures::hundredPageNoteRecord(folder.id, 250);
    fixture->longestNote = BenchFixtures::hundredPageNoteRecord(folder.id, 1000);
    fixture->shortNote.id = QUuid::createUuid();
    fixture->shortNote.folderID = folder.id;
    fixture->shortNote.title = QStringLiteral("Short");
    fixture->shortNote.body = QStringLiteral("A few words.");
    fixture->shortNote.createdAt = fixture->shortNote.updatedAt = QDateTime::currentDateTimeUtc();
    {
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
        if (!store.save(NotebookSnapshot{{folder}, {fixture->longNote, fixture->longerNote, fixture->longestNote, fixture->shortNote}, std::nullopt}))
            return false;
    }
    std::printf("note: %lld characters, RTF %lld bytes, rich payload %lld bytes\n",
                static_cast<long long>(fixture->longNote.body.size()),
                static_cast<long long>(fixture->longNote.bodyRTF->size()),
                static_cast<long long>(fixture->longNote.richContentPayload->size()));

    fixture->projectID = project->id;
    fixture->storeFolder = ProjectLibraryController::projectDataDirectoryURL(project->rootURL);
    return openPane(fixture->longNote.id);
}

const NoteRecord &noteOfPages(const benchmark::State &state)
{
    switch (state.range(0)) {
    case 250:
        return fixture->longerNote;
    case 1000:
        return fixture->longestNote;
    default:
        return fixture->longNote;
    }
}

void BM_Keystroke_EditorPane(benchmark::State &state)
{
    QuillsteadTextView *view = fixture->pane->editor()->textView();
    if (!BenchTyping::prepareForTyping(state, view, "the pane's text view did not get the focus"))
        return;
    BenchTyping::SentenceTyper typer(view);
    for (auto _ : state)
        typer.typeNextKey(state);
}

// The bare edit shows what the pane's text view shows: the same document (as
// the pane formatted it), the same text width and the same visible area.
void BM_Keystroke_BareQTextEdit(benchmark::State &state)
{
    const QuillsteadTextView *view = fixture->pane->editor()->textView();
    const std::unique_ptr<QTextDocument> document(view->document()->clone());
    ImageObjectHandler::install(document.get());
    ChartObjectHandler::install(document.get());
    QTextEdit edit;
    edit.setDocument(document.get());
    // A QTextEdit lays out a document it made itself, as the pane's view's is,
    // for its viewport; a document handed to it is laid out for no device.
    document->documentLayout()->setPaintDevice(edit.viewport());
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setLineWrapMode(view->lineWrapMode());
    edit.setLineWrapColumnOrWidth(view->lineWrapColumnOrWidth());
    edit.resize(view->size());
    edit.show();
    QCoreApplication::processEvents();
    edit.resize(edit.size() + view->viewport()->size() - edit.viewport()->size());
    if (!BenchTyping::prepareForTyping(state, &edit, "the bare edit did not get the focus"))
        return;
    BenchTyping::SentenceTyper typer(&edit);
    for (auto _ : state)
        typer.typeNextKey(state);
}

void BM_ShowLongNote_EditorPane(benchmark::State &state)
{
    const QUuid shown = noteOfPages(state).id;
    for (auto _ : state) {
        state.PauseTiming();
        fixture->state->selectNote(fixture->shortNote.id);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        fixture->state->selectNote(shown);
        QCoreApplication::processEvents();
    }
    fixture->state->selectNote(fixture->longNote.id);
    QCoreApplication::processEvents();
}

[[gnu::noinline]] void handBareEdit(QTextEdit &edit, QTextDocument *document)
{
    edit.setDocument(document);
    QCoreApplication::processEvents();
}

// The bare edit is handed the document ready made: no decoding, no fonts.
void BM_ShowLongNote_BareQTextEdit(benchmark::State &state)
{
    const std::unique_ptr<QTextDocument> decoded = AttachmentManager::attributedString(noteOfPages(state).richContentPayload);
    QTextEdit edit;
    edit.resize(paneSize);
    edit.show();
    QCoreApplication::processEvents();
    std::unique_ptr<QTextDocument> shown;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QTextDocument> next(decoded->clone());
        state.ResumeTiming();
        handBareEdit(edit, next.get());
        state.PauseTiming();
        shown = std::move(next);
        state.ResumeTiming();
    }
    edit.setDocument(nullptr);
}

// Apart, so that callgrind can count the showing alone
// (--toggle-collect='*showAtTheSwitch*').
[[gnu::noinline]] void showAtTheSwitch(const QUuid &shown)
{
    fixture->state->selectNote(shown);
    QCoreApplication::processEvents();
}

[[gnu::noinline]] void launchOnto()
{
    fixture->state = std::make_unique<AppState>();
    showPane();
}

// Each showing is the note's first since its project opened: its content is
// read from the store and its archive decoded and checked at the switch, or,
// with `readAhead`, read and decoded beside the main thread before it.
void showForTheFirstTime(benchmark::State &state, bool readAhead)
{
    const QUuid shown = noteOfPages(state).id;
    for (auto _ : state) {
        state.PauseTiming();
        if (!openPane(fixture->shortNote.id)) {
            state.SkipWithError("the pane did not open");
            break;
        }
        const quint64 given = NoteContentReadAhead::notesGiven();
        if (readAhead)
            fixture->state->readNoteContentAhead(shown);
        // As a pointer resting on the row for as long as a read takes, the
        // window going on meanwhile: what it had put off (a settings write,
        // spelling) is not counted in the showing. The same without the read ahead.
        QEventLoop resting;
        QTimer::singleShot(1500, &resting, &QEventLoop::quit);
        resting.exec();
        state.ResumeTiming();
        showAtTheSwitch(shown);
        state.PauseTiming();
        if (readAhead != (NoteContentReadAhead::notesGiven() == given + 1)) {
            state.SkipWithError("the read ahead was not given as meant");
            break;
        }
        state.ResumeTiming();
    }
    openPane(fixture->longNote.id);
}

void BM_FirstShowing_EditorPane(benchmark::State &state)
{
    showForTheFirstTime(state, false);
}

void BM_FirstShowing_ReadAhead_EditorPane(benchmark::State &state)
{
    showForTheFirstTime(state, true);
}

// A launch into the project on its last note: the workspace made (which
// opens the project and reads that note) and the pane built on it and shown. Arg 0 is the short note, the launch's
// cost without a long note.
void BM_LaunchShowing_EditorPane(benchmark::State &state)
{
    const QUuid shown = state.range(0) == 0 ? fixture->shortNote.id : noteOfPages(state).id;
    UserDefaults &defaults = UserDefaults::standard();
    const QString launchDestination = QStringLiteral("settings.general.launchDestination");
    defaults.setString(launchDestination, QStringLiteral("lastNote"));
    for (auto _ : state) {
        state.PauseTiming();
        fixture->window.reset();
        fixture->state.reset();
        defaults.setString(QStringLiteral("session.lastOpenedNoteID.") + JsonCodec::uuidString(fixture->projectID),
                           JsonCodec::uuidString(shown));
        state.ResumeTiming();
        launchOnto();
        state.PauseTiming();
        if (fixture->state->selectedNoteID() != shown || !fixture->pane->editor()) {
            state.SkipWithError("the launch did not show the last note");
            break;
        }
        state.ResumeTiming();
    }
    defaults.removeObject(launchDestination);
    openPane(fixture->longNote.id);
}

// What the read ahead takes off the switch, each on the main thread here.
void BM_FirstShowing_StoreRead(benchmark::State &state)
{
    // The project's own controller holds the store: this reads it as another connection.
    NotebookDatabase store(QDir(fixture->storeFolder).filePath(QLatin1String(PersistenceController::storeFileName)));
    if (store.openReadOnly()) {
        state.SkipWithError("the store could not be opened");
        return;
    }
    NoteRecord outline = noteOfPages(state);
    outline.unloadContent();
    // Each read is kept to the end, as a note shown keeps its content: freeing
    // tens of megabytes in the loop would time giving them back and faulting them in again.
    std::vector<NoteRecord> reads(std::size_t(state.max_iterations), outline);
    auto read = reads.begin();
    for (auto _ : state) {
        if (!store.readNoteContent(*read)) {
            state.SkipWithError("the note could not be read");
            break;
        }
        benchmark::DoNotOptimize(*read++);
    }
}

void BM_FirstShowing_ArchiveDecode(benchmark::State &state)
{
    const QByteArray payload = *noteOfPages(state).richContentPayload;
    for (auto _ : state)
        benchmark::DoNotOptimize(AttachmentManager::decodedArchive(payload));
}

} // namespace

BENCHMARK(BM_Keystroke_BareQTextEdit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke_EditorPane)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ShowLongNote_BareQTextEdit)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(100)->Arg(250)->Arg(1000);
BENCHMARK(BM_ShowLongNote_EditorPane)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(100)->Arg(250)->Arg(1000);

int main(int argc, char **argv)
{
    // As the app's own start: large buffers freed stay for reuse, as a shown note's are.
    LargePages::useForHeap();
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillstead-bench-XXXXXX"));
    BenchFixtures::usePrivateHome(root.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture->window.reset();
    fixture->state.reset();
    delete fixture;
    return 0;
}
BENCHMARK(BM_FirstShowing_EditorPane)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(100)->Arg(250)->Arg(1000);
BENCHMARK(BM_FirstShowing_ReadAhead_EditorPane)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(100)->Arg(250)->Arg(1000);
BENCHMARK(BM_LaunchShowing_EditorPane)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(0)->Arg(100)->Arg(250)->Arg(1000);
BENCHMARK(BM_FirstShowing_StoreRead)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(100)->Arg(250)->Arg(1000);
BENCHMARK(BM_FirstShowing_ArchiveDecode)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(100)->Arg(250)->Arg(1000);
