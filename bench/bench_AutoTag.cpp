// A space typed in a note of the 10,000-note project (13 tags spread over its
// notes) with automatic tagging on, where the word before it is no tag,
// against the same keystroke with automatic tagging off. A third figure
// forgets the tag words before each keystroke, as when a note, folder or
// alias has just changed: the cost of building them again.
// Runs in a private HOME; run with QT_QPA_PLATFORM=offscreen.
#include "BenchFixtures.h"

#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "State/Workspace/AppState.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Fixture {
    std::unique_ptr<AppState> state;
    QUuid noteID;
};

Fixture *fixture = nullptr;

void setUp()
{
    fixture = new Fixture;
    Result<QuillProjectRecord> created = ProjectLibraryController::createProject(QStringLiteral("Benchmark"), std::nullopt);
    if (!created)
        qFatal("could not create the benchmark project");
    const NotebookSnapshot snapshot = BenchFixtures::largeProject();
    fixture->noteID = snapshot.notes.at(BenchFixtures::largeProjectNoteCount / 2).id;
    {
        PersistenceController writer(ProjectLibraryController::projectDataDirectoryURL(created->rootURL));
        if (!writer.save(snapshot))
            qFatal("could not write the benchmark project");
    }
    fixture->state = std::make_unique<AppState>();
    fixture->state->openProject(created->id, false);
    if (fixture->state->notes().size() != BenchFixtures::largeProjectNoteCount)
        qFatal("the benchmark project did not open");
}

void typeKey(QWidget *widget, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

enum class Tagging { off, on, rebuiltEachKeystroke };

// A space after "lantern" at the end of a paragraph of a 40-paragraph note,
// then (untimed) a backspace, so every keystroke meets the same text.
void typeSpace(benchmark::State &state, Tagging tagging)
{
    AppState &appState = *fixture->state;
    appState.setAutoTagEnabled(tagging != Tagging::off);
    appState.setAutoColorTagWords(true);
    QRandomGenerator random(7);
    QStringList paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs << BenchFixtures::words(random, 60);
    paragraphs[20] += QStringLiteral(" lantern");

    RichTextViewRepresentable::Inputs in;
    in.noteID = fixture->noteID;
    in.plainFallback = paragraphs.join(QLatin1Char('\n'));
    in.fontName = QStringLiteral("DejaVu Sans");
    in.fontSize = 14;
    in.appState = &appState;
    in.onContentChange = [](const QUuid &, const std::shared_ptr<DeferredRichContent> &) {};
    RichTextViewRepresentable editor(in);
    editor.resize(900, 700);
    editor.show();
    QuillsteadTextView *view = editor.textView();
    QTextCursor caret(view->document()->findBlockByNumber(20));
    caret.movePosition(QTextCursor::EndOfBlock);
    view->setTextCursor(caret);
    QCoreApplication::processEvents();
    const QStringList tagsBefore = appState.tagsForNote(fixture->noteID);

    for (auto _ : state) {
        if (tagging == Tagging::rebuiltEachKeystroke) {
            state.PauseTiming();
            appState.setTagAliases(appState.tagAliases());
            state.ResumeTiming();
        }
        typeKey(view, Qt::Key_Space, QStringLiteral(" "));
        QCoreApplication::processEvents();
        state.PauseTiming();
        typeKey(view, Qt::Key_Backspace, QString());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (appState.tagsForNote(fixture->noteID) != tagsBefore)
        state.SkipWithError("a tag was added: the typed word matched");
    state.counters["tag_words"] = double(appState.allTagNamesOriginal().size());
}

void BM_SpaceTyped_AutoTagOff(benchmark::State &state)
{
    typeSpace(state, Tagging::off);
}

void BM_SpaceTyped_AutoTagOn_NoMatch(benchmark::State &state)
{
    typeSpace(state, Tagging::on);
}

void BM_SpaceTyped_AutoTagOn_TagWordsRebuilt(benchmark::State &state)
{
    typeSpace(state, Tagging::rebuiltEachKeystroke);
}

} // namespace

BENCHMARK(BM_SpaceTyped_AutoTagOff)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SpaceTyped_AutoTagOn_NoMatch)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SpaceTyped_AutoTagOn_TagWordsRebuilt)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QTemporaryDir root;
    BenchFixtures::usePrivateHome(root.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete fixture;
    return 0;
}
