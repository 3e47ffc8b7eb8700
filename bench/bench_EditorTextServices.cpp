// The editor's text services against a bare QTextEdit on the same rich note
// of 100 or 200 pages: a keystroke with spell checking and word completion on
// (once the whole note has been checked), at zoom 1 and magnified twice with
// the same lines, and the longest the event loop waits while the whole
// 100-page note is checked in the background.
// Run with QT_QPA_PLATFORM=offscreen.

#include "BenchTyping.h"
#include "RichNoteFixture.h"

#include "State/Spelling/SpellChecker.h"
#include "Views/Editor/TextView/TextServices/ContinuousSpellChecking.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>

namespace {

bool systemDictionaryLoaded()
{
    SpellChecker &checker = SpellChecker::shared();
    checker.loadSystemDictionary();
    QElapsedTimer clock;
    clock.start();
    while (!checker.isAvailable() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return checker.isAvailable();
}

// RichNoteFixture's 1,500 paragraphs make 100 pages.
constexpr int paragraphsPerPage = 15;

template <typename Edit>
std::unique_ptr<Edit> makeEditor(int pages = 100)
{
    auto edit = std::make_unique<Edit>();
    edit->resize(900, 700);
    fillRichNote(edit->document(), pages * paragraphsPerPage);
    edit->show();
    QCoreApplication::processEvents();
    return edit;
}

// Waits, untimed, until every word of the note has been checked.
bool settle(QuillsteadTextView *view)
{
    QElapsedTimer clock;
    clock.start();
    while (!view->spellChecking()->isSettled() && clock.elapsed() < 120000)
        QCoreApplication::processEvents();
    return view->spellChecking()->isSettled();
}

// A sentence typed a key at a time into the middle paragraph, as the other
// keystroke benchmarks type it.
void typeKeys(benchmark::State &state, QTextEdit *edit)
{
    if (!BenchTyping::prepareForTyping(state, edit, "the editor did not take the focus"))
        return;
    BenchTyping::SentenceTyper typer(edit);
    for (auto _ : state)
        typer.typeNextKey(state);
}

// The argument is the note's length in pages.
void BM_Keystroke_BareQTextEdit(benchmark::State &state)
{
    const auto edit = makeEditor<QTextEdit>(state.range(0));
    typeKeys(state, edit.get());
}

// Spell checking and word completion on, the whole note checked before the
// first key; the arguments are the zoom in percent (the text as wide as the
// bare edit's) and the note's length in pages.
void BM_Keystroke_NoteTextView_TextServices(benchmark::State &state)
{
    if (!systemDictionaryLoaded()) {
        state.SkipWithError("no system dictionary");
        return;
    }
    const auto edit = makeEditor<QuillsteadTextView>(state.range(1));
    edit->setWrapWidth(edit->viewport()->width());
    edit->setVisualZoom(state.range(0) / 100.0);
    edit->setContinuousSpellCheckingEnabled(true);
    edit->setWordCompletionEnabled(true);
    if (!settle(edit.get())) {
        state.SkipWithError("the note was not checked");
        return;
    }
    typeKeys(state, edit.get());
}

// The whole note checked from the top while nothing else happens; the counter
// is the longest gap between two turns of the event loop.
void BM_SpellCheck_WholeNote(benchmark::State &state)
{
    if (!systemDictionaryLoaded()) {
        state.SkipWithError("no system dictionary");
        return;
    }
    double longestMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = makeEditor<QuillsteadTextView>();
        QTimer turns;
        turns.setInterval(0);
        QElapsedTimer sinceTurn;
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longestMs = std::max(longestMs, sinceTurn.nsecsElapsed() / 1e6);
            sinceTurn.restart();
        });
        state.ResumeTiming();
        edit->setContinuousSpellCheckingEnabled(true);
        sinceTurn.start();
        turns.start();
        while (!edit->spellChecking()->isSettled())
            QCoreApplication::processEvents();
        state.PauseTiming();
        turns.stop();
        edit.reset();
        state.ResumeTiming();
    }
    state.counters["longest_block_ms"] = longestMs;
}

} // namespace

// Whole sentences, so every run types the same keys: a key that changes the
// completion list or takes it away costs more than one that does not.
const int typedKeys = 10 * int(BenchTyping::typedSentence.size());

BENCHMARK(BM_Keystroke_BareQTextEdit)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond)->Iterations(typedKeys);
BENCHMARK(BM_Keystroke_NoteTextView_TextServices)
    ->ArgsProduct({{100, 200}, {100, 200}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(typedKeys);
BENCHMARK(BM_SpellCheck_WholeNote)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
