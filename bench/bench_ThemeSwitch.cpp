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
#include "BenchFixtures.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Appearance/BundledAppearanceThemes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

QuillsteadApp *application = nullptr;
SceneWindow *window = nullptr;

void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void openWorkspace()
{
    Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Themes"), std::nullopt);
    if (!project)
        qFatal("cannot create project");
    NotebookSnapshot snapshot = BenchFixtures::largeProject(200);
    NoteRecord &longNote = snapshot.notes.first();
    QRandomGenerator random(7);
    QStringList paragraphs;
    for (int i = 0; i < 120; ++i)
        paragraphs.append(BenchFixtures::words(random, 70));
    BenchFixtures::fillBody(longNote, paragraphs.join(QLatin1Char('\n')));
    {
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
        if (!store.save(snapshot))
            qFatal("cannot save project");
    }
    UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
    AppState *state = application->environment().appState;
    state->openProject(project->id, false);
    state->selectNote(longNote.id);
    window = application->showInitialWindows();
    if (!window)
        qFatal("no main window");
    window->resize(1320, 820);
    // Past the split view's layout repairs and the first paint.
    settle(1500);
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
        image.fill(Qt::transparent);
        window->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_WindowRenderRaw(benchmark::State &state)
{
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        window->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_ThemeSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRenderRaw)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillstead-bench-XXXXXX"));
    BenchFixtures::usePrivateHome(root.path());
    QApplication qtApplication(argc, argv);
    {
        QuillsteadApp app;
        application = &app;
        openWorkspace();
        if (qEnvironmentVariableIsSet("QUILLSTEAD_BENCH_RENDER")) {
            QImage shot(window->size(), QImage::Format_ARGB32_Premultiplied);
            window->render(&shot);
            shot.save(qEnvironmentVariable("QUILLSTEAD_BENCH_RENDER"));
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}
