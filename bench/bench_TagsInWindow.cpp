// A tag edit in the application's own main window, with the project's binder
// and the inspector's Document tab showing: the shown note carries 1,000
// tags, so the binder lists 1,000 tags too. One pass adds a tag through the
// card, processes every event the edit queued and renders the window, then
// takes the tag off the same way. BM_WindowRenderRaw is one forced render of
// the same window with nothing changed, measured in the same run.
#include "BenchAppWindow.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Window/Inspector/InspectorTagsSection.h"
#include "Views/Window/Inspector/InspectorView.h"

namespace {

constexpr int tagCount = 1000;

using BenchAppWindow::window;
InspectorTagsSection *tags = nullptr;

SceneWindow *openWorkspace(QuillsteadApp &application)
{
    NotebookSnapshot snapshot = BenchFixtures::largeProject(200);
    NoteRecord &shown = snapshot.notes.first();
    shown.tags.clear();
    for (int i = 0; i < tagCount; ++i)
        shown.tags.append(QStringLiteral("tag%1").arg(i, 4, 10, QLatin1Char('0')));
    window = BenchAppWindow::showProject(application, snapshot, shown.id);
    if (!window)
        return nullptr;
    auto *inspector = window->findChild<InspectorView *>();
    if (!inspector)
        qFatal("no inspector");
    if (!inspector->isVisible()) {
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleInspector);
        BenchAppWindow::settle(1000);
    }
    if (!inspector->isVisible())
        qFatal("the inspector is not shown");
    inspector->setPrimaryTab(InspectorPrimaryTab::document);
    BenchAppWindow::settle(500);
    tags = inspector->findChild<InspectorTagsSection *>();
    if (!tags || tags->currentTags().size() != tagCount)
        qFatal("the inspector does not show the tagged note");
    return window;
}

void answer(QImage &image)
{
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BenchAppWindow::render(window, image);
}

void BM_TagAddAndRemoveInWindow(benchmark::State &state)
{
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        tags->appendTagToCurrent(QStringLiteral("tag0500a"));
        answer(image);
        tags->removeTag(QStringLiteral("tag0500a"));
        answer(image);
    }
    if (tags->currentTags().size() != tagCount)
        state.SkipWithError("the edit was not undone");
}

} // namespace

BENCHMARK(BM_TagAddAndRemoveInWindow)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchAppWindow::run(argc, argv, openWorkspace);
}
