// The editor pane on the 100-page note against a bare QTextEdit holding the
// same document, in the same run:
//   a keystroke   a real key press and release sent to the pane's text view
//                 (with the draft, the status bar and every other listener
//                 the pane hooks up) and to the bare edit, events processed
//   showing       selecting the note in the pane (from a short note) against
//                 handing the bare edit the decoded document
// Runs in a private HOME; run with QT_QPA_PLATFORM=offscreen.

#include "BenchFixtures.h"

#include "Models/PersistenceController.h"
#include "Models/ProjectLibraryController.h"
#include "Platform/UserDefaults.h"
#include "State/AppState.h"
#include "Views/Editor/EditorPaneView.h"
#include "Views/Editor/QuillsteadTextView.h"
#include "Views/Editor/RichTextViewRepresentable.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <cstdio>

namespace {

constexpr QSize paneSize(1100, 800);

struct Fixture {
    NoteRecord longNote;
    NoteRecord shortNote;
    std::unique_ptr<AppState> state;
    std::unique_ptr<EditorPaneView> pane;
};

Fixture *fixture = nullptr;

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
    fixture->shortNote.id = QUuid::createUuid();
    fixture->shortNote.folderID = folder.id;
    fixture->shortNote.title = QStringLiteral("Short");
    fixture->shortNote.body = QStringLiteral("A few words.");
    fixture->shortNote.createdAt = fixture->shortNote.updatedAt = QDateTime::currentDateTimeUtc();
    {
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
        if (!store.save(NotebookSnapshot{{folder}, {fixture->longNote, fixture->shortNote}, std::nullopt}))
            return false;
    }
    std::printf("note: %lld characters, RTF %lld bytes, rich payload %lld bytes\n",
                static_cast<long long>(fixture->longNote.body.size()),
                static_cast<long long>(fixture->longNote.bodyRTF->size()),
                static_cast<long long>(fixture->longNote.richContentPayload->size()));

    fixture->state = std::make_unique<AppState>();
    fixture->state->openProject(project->id, false);
    fixture->state->selectNote(fixture->longNote.id);
    fixture->pane = std::make_unique<EditorPaneView>(fixture->state.get());
    fixture->pane->resize(paneSize);
    fixture->pane->show();
    QCoreApplication::processEvents();
    return fixture->pane->editor() != nullptr;
}

// The caret at the end of the middle paragraph.
void placeCaretInTheMiddle(QTextEdit *edit)
{
    const QTextBlock block = edit->document()->findBlockByNumber(edit->document()->blockCount() / 2);
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit->setTextCursor(cursor);
}

void typeKey(QWidget *widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
}

std::unique_ptr<QTextDocument> decodedLongNote()
{
    return AttachmentManager::attributedString(fixture->longNote.richContentPayload);
}

void BM_Keystroke_EditorPane(benchmark::State &state)
{
    QuillsteadTextView *view = fixture->pane->editor()->textView();
    view->setFocus();
    placeCaretInTheMiddle(view);
    QCoreApplication::processEvents();
    for (auto _ : state)
        typeKey(view);
}

void BM_Keystroke_BareQTextEdit(benchmark::State &state)
{
    const std::unique_ptr<QTextDocument> document = decodedLongNote();
    QTextEdit edit;
    edit.resize(paneSize);
    edit.setDocument(document.get());
    edit.show();
    edit.setFocus();
    placeCaretInTheMiddle(&edit);
    QCoreApplication::processEvents();
    for (auto _ : state)
        typeKey(&edit);
}

void BM_ShowLongNote_EditorPane(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        fixture->state->selectNote(fixture->shortNote.id);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        fixture->state->selectNote(fixture->longNote.id);
        QCoreApplication::processEvents();
    }
}

// The bare edit is handed the document ready made: no decoding, no fonts.
void BM_ShowLongNote_BareQTextEdit(benchmark::State &state)
{
    const std::unique_ptr<QTextDocument> decoded = decodedLongNote();
    QTextEdit edit;
    edit.resize(paneSize);
    edit.show();
    QCoreApplication::processEvents();
    std::unique_ptr<QTextDocument> shown;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QTextDocument> next(decoded->clone());
        state.ResumeTiming();
        edit.setDocument(next.get());
        QCoreApplication::processEvents();
        state.PauseTiming();
        shown = std::move(next);
        state.ResumeTiming();
    }
    edit.setDocument(nullptr);
}

} // namespace

BENCHMARK(BM_Keystroke_BareQTextEdit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke_EditorPane)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ShowLongNote_BareQTextEdit)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ShowLongNote_EditorPane)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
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
    fixture->pane.reset();
    fixture->state.reset();
    delete fixture;
    return 0;
}
