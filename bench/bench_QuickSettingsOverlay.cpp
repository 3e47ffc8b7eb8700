// What the main window's quick-settings overlay costs while idle: a full
// render of a 1320 × 820 main window showing a project (binder, editor with a
// note, inspector), with the overlay present but idle (no panel, no chooser)
// against the same window with the overlay hidden, in the same run.
// Run with QT_QPA_PLATFORM=offscreen (the default here).

#include "BenchFixtures.h"

#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "State/Workspace/AppState.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Views/Window/ContentView.h"
#include "Views/QuickSettings/QuickSettingsOverlay.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// One project window for both benchmarks: the constructor writes a project to disk, opens it and
// its first note through the app state, and shows a ContentView wired to the stores declared above
// the window. Members are destroyed in reverse order, so the window, which owns the content view
// as its central widget, goes before the stores that view points to. Keep the stores above it.
struct Workspace {
    AppState appState;
    QuillsteadProjectSearchModel projectSearch;
    SplitPaneLayoutModel layout;
    QuickSettingsController quickSettings;
    QMainWindow window;
    ContentView *content = nullptr;
    QuickSettingsOverlay *overlay = nullptr;

    Workspace()
    {
        Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Novel"), std::nullopt);
        if (!project)
            qFatal("could not create the project");
        const NotebookSnapshot notebook = BenchFixtures::largeProject(40);
        {
            // The store lives only in this block, so it is gone before openProject turns to the
            // same project.
            PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
            if (!store.save(notebook))
                qFatal("could not write the project");
        }
        appState.openProject(project->id, false);
        appState.openNote(notebook.notes.first().id);
        content = new ContentView(MainWindowStores{&appState, &projectSearch, &layout, &quickSettings, {}, nullptr, nullptr});
        window.setCentralWidget(content);
        window.resize(1320, 820);
        window.show();
        overlay = content->findChild<QuickSettingsOverlay *>();
        if (!overlay)
            qFatal("no overlay");
        // Twenty turns of the event loop, a fixed count and not a condition, let posted layout and
        // show events, and what they post in turn, run before timing starts.
        for (int turn = 0; turn < 20; ++turn)
            QApplication::processEvents();
    }
};

Workspace *workspace = nullptr;

void render(benchmark::State &state, bool overlayShown)
{
    // Switched outside the timed loop, so a pass holds painting alone. The overlay is shown again
    // at the end, so the order of the benchmarks does not matter.
    workspace->overlay->setVisible(overlayShown);
    QImage image(workspace->window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        workspace->window.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    workspace->overlay->setVisible(true);
}

void BM_MainWindowOverlayIdle(benchmark::State &state) { render(state, true); }
void BM_MainWindowOverlayHidden(benchmark::State &state) { render(state, false); }

} // namespace

BENCHMARK(BM_MainWindowOverlayHidden)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowOverlayIdle)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir root;
    BenchFixtures::usePrivateHome(root.path());
    QApplication app(argc, argv);
    // Created after the application, which widgets need, and so destroyed before it.
    Workspace shown;
    workspace = &shown;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
