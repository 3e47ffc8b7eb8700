#pragma once

// The application's own main window for a benchmark program: the app made
// once around the run in a private HOME, the window it shows, and
// BM_WindowRenderRaw, one forced render of that window with nothing changed
// (the raw figure a change reaching the window is measured against).

#include "BenchFixtures.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Models/Store/PersistenceController.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace BenchAppWindow {

// The window `open` showed, while the benchmarks run.
inline SceneWindow *window = nullptr;

// Lets the event loop run for about `milliseconds`.
inline void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// A new project of `snapshot` opened in Rich Text with `shown` selected, its
// window shown at 1320 × 820 past its layout repairs and first paint.
inline SceneWindow *showProject(QuillsteadApp &application, const NotebookSnapshot &snapshot, const QUuid &shown)
{
    Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Bench"), std::nullopt);
    if (!project)
        qFatal("cannot create project");
    {
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
        if (!store.save(snapshot))
            qFatal("cannot save project");
    }
    UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
    AppState *state = application.environment().appState;
    state->openProject(project->id, false);
    state->selectNote(shown);
    SceneWindow *shownWindow = application.showInitialWindows();
    if (!shownWindow)
        return nullptr;
    shownWindow->resize(1320, 820);
    settle(1500);
    return shownWindow;
}

inline void render(QWidget *window, QImage &image)
{
    image.fill(Qt::transparent);
    window->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

inline void BM_WindowRenderRaw(benchmark::State &state)
{
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        render(window, image);
}

// Runs the registered benchmarks with the app made and `open` having shown
// its window (which it returns); the window is closed afterwards.
inline int run(int argc, char **argv, const std::function<SceneWindow *(QuillsteadApp &)> &open)
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillstead-bench-XXXXXX"));
    BenchFixtures::usePrivateHome(root.path());
    QApplication qtApplication(argc, argv);
    QuillsteadApp app;
    window = open(app);
    if (!window)
        qFatal("no main window");
    benchmark::RegisterBenchmark("BM_WindowRenderRaw", BM_WindowRenderRaw)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

} // namespace BenchAppWindow
