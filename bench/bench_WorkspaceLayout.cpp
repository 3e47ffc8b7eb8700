// The main window's per-layout-pass and per-width-change work.
//   workspace state save: encode and atomic write of
//                         "workspace-state.json", done once per published
//                         width change while a divider is dragged
//   layout pass rules:    lock limits, side targets and the width fit of
//                         one layout pass of the three-pane split
#include "State/Panes/ProjectWorkspaceState.h"
#include "State/Panes/ProjectWorkspaceStateStore.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "Utilities/Painting/SplitLayoutEngine.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_WorkspaceStateSave(benchmark::State &state)
{
    QTemporaryDir project;
    ProjectWorkspaceState workspace = QuickSettingsDefaults::defaultWorkspaceState();
    double width = 240;
    for (auto _ : state) {
        workspace.binderWidth = width;
        width = width >= 320 ? 240 : width + 1;
        (void)ProjectWorkspaceStateStore::save(workspace, project.path());
    }
}

void BM_LayoutPassRules(benchmark::State &state)
{
    namespace Engine = SplitLayoutEngine;
    double split = 1320;
    for (auto _ : state) {
        split = split >= 1900 ? 1052 : split + 7;
        Engine::LockInputs inputs;
        inputs.splitWidth = split;
        inputs.binderFrameWidth = 288;
        inputs.editorFrameWidth = split - 576;
        inputs.inspectorFrameWidth = 288;
        const Engine::PaneLimits limits = Engine::lockConstraints(inputs);
        const Engine::SideWidths targets = Engine::sidePaneTargets(split, 612, true, true, 288, 288);
        const std::array<double, 3> widths = Engine::resolvePaneWidths(
            split,
            {Engine::PaneSlot{limits.binder, false, targets.binder}, Engine::PaneSlot{limits.editor, false, 612},
             Engine::PaneSlot{limits.inspector, false, targets.inspector}},
            {1, 2, 0});
        benchmark::DoNotOptimize(widths);
    }
}

} // namespace

BENCHMARK(BM_WorkspaceStateSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutPassRules)->Unit(benchmark::kNanosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
