// The main window's pane surfaces, rendered whole:
//   BM_MainWindowRender/glass  a 1320 × 820 main window with a project open,
//                              pane glass on at 0.65 on every pane
//   BM_MainWindowRender/solid  the same window with each pane's glass off, so
//                              the side panes draw their solid look
// Goal: glass within 1.5× of solid, measured in the same run.
#include "BenchFixtures.h"

#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Views/Window/ContentView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>

namespace {

// Times a full repaint of one long-lived main window under two appearance settings. main builds
// the shared workspace before any benchmark runs, and each benchmark then changes only the stored
// settings and draws the same window into an image. Both rows therefore paint the same project,
// layout and size, so their difference comes from the pane look alone. The workspace has to be
// opened after QApplication exists and released before it goes.
struct Workspace {
    AppState appState;
    QuillsteadProjectSearchModel projectSearch;
    SplitPaneLayoutModel layout;
    QuickSettingsController quickSettings;
    // Declared last so that it is destroyed first: the window owns the content view, which holds
    // pointers to the four members above.
    QMainWindow window;
};

std::unique_ptr<Workspace> workspace;

void openWorkspace()
{
    Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Surfaces"), std::nullopt);
    if (!project)
        qFatal("cannot create project");
    {
        // The inner scope ends this controller's life before AppState opens the same project
        // below.
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
        if (!store.save(BenchFixtures::largeProject(40)))
            qFatal("cannot save project");
    }
    workspace = std::make_unique<Workspace>();
    workspace->appState.openProject(project->id, false);
    auto *content = new ContentView(MainWindowStores{&workspace->appState, &workspace->projectSearch,
                                                     &workspace->layout, &workspace->quickSettings, {}});
    // The window takes ownership of the content view here, so nothing else deletes it.
    workspace->window.setCentralWidget(content);
    workspace->window.resize(1320, 820);
    workspace->window.show();
    // Past the split view's layout repairs and the first paint.
    QElapsedTimer settle;
    settle.start();
    // Waits by the clock, not until the queue is empty, so work started by timers is also run. The
    // 50 ms cap keeps a single call from running far past the 1500 ms mark.
    while (settle.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void setGlass(bool on)
{
    UserDefaults &defaults = UserDefaults::standard();
    // The overall switch stays on and the opacity stays at 0.65 for both rows; only the three
    // per-pane switches follow the argument.
    defaults.setBool(QStringLiteral("settings.appearance.quill.enabled"), true);
    for (const char *pane : {"binder", "editor", "inspector"}) {
        defaults.setBool(QStringLiteral("settings.appearance.quill.") + QLatin1String(pane), on);
        defaults.setDouble(QStringLiteral("settings.appearance.quill.opacity.") + QLatin1String(pane), 0.65);
    }
    // Runs what the changed settings have queued, so that it does not fall into the timed loop.
    QApplication::processEvents();
}

void BM_MainWindowRender(benchmark::State &state, bool glass)
{
    setGlass(glass);
    QImage image(workspace->window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // render() paints over what the image already holds, so without clearing, translucent
        // panes would build up over the previous frame. Both rows pay for the fill alike.
        image.fill(Qt::transparent);
        workspace->window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_MainWindowRender, glass, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MainWindowRender, solid, false)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Static, so the directory is removed at exit, after the application object in main has been
    // destroyed.
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillstead-bench-XXXXXX"));
    BenchFixtures::usePrivateHome(root.path());
    QApplication application(argc, argv);
    openWorkspace();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A widget must not outlive QApplication, and this file-scope pointer would otherwise be
    // released only after main has returned.
    workspace.reset();
    return 0;
}
