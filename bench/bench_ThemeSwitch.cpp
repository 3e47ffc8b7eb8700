// A theme switch reaching an open main window:
//   BM_ThemeSwitch      applying "Quillstead Signature" in the other mode, so
//                       every key really changes, processing the events it
//                       queued, then rendering the window into an image
//   BM_WindowRenderRaw  one forced full render of the same window with
//                       nothing changed
// The window is the application's own 1320 × 820 main window with a
// generated project open (200 notes in the binder) and a note of about 20
// pages in the editor. Goal: the switch within 2× the raw render, measured in
// the same run.
#include "BenchAppWindow.h"

#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Appearance/BundledAppearanceThemes.h"

#include <memory>

namespace {

using BenchAppWindow::window;

SceneWindow *openWorkspace(QuillsteadApp &application)
{
    NotebookSnapshot snapshot = BenchFixtures::largeProject(200);
    NoteRecord &longNote = snapshot.notes.first();
    QRandomGenerator random(7);
    QStringList paragraphs;
    for (int i = 0; i < 120; ++i)
        paragraphs.append(BenchFixtures::words(random, 70));
    BenchFixtures::fillBody(longNote, paragraphs.join(QLatin1Char('\n')));
    window = BenchAppWindow::showProject(application, snapshot, longNote.id);
    if (window && qEnvironmentVariableIsSet("QUILLSTEAD_BENCH_RENDER")) {
        QImage shot(window->size(), QImage::Format_ARGB32_Premultiplied);
        window->render(&shot);
        shot.save(qEnvironmentVariable("QUILLSTEAD_BENCH_RENDER"));
    }
    return window;
}

void BM_ThemeSwitch(benchmark::State &state)
{
    AppearanceThemeLibrary &library = AppearanceThemeLibrary::shared();
    const QUuid signature(BundledAppearanceThemes::quillsteadSignatureBundleID);
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    bool light = library.activeMode() != AppearanceThemeMode::light;
    for (auto _ : state) {
        library.applyTheme(signature, light ? AppearanceThemeMode::light : AppearanceThemeMode::dark);
        light = !light;
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        BenchAppWindow::render(window, image);
    }
}

} // namespace

BENCHMARK(BM_ThemeSwitch)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchAppWindow::run(argc, argv, openWorkspace);
}
