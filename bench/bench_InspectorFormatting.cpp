// The inspector's Text tab while the user types: the editor posts a
// selection snapshot after every keystroke and caret move, and the shown
// Style tab (with a picture selected, so the Image card is up) takes each one
// in place. For scale, the snapshot itself made from a 100-page note.
#include "BenchFixtures.h"

#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"
#include "Views/Window/Inspector/Formatting/InspectorStyleSection.h"
#include "Views/Window/Inspector/Formatting/InspectorTextPage.h"
#include "Views/Window/Inspector/InspectorView.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Creates a project with one note, opens it in an AppState, and shows an InspectorView that is
// then driven only by posted notifications. One benchmark alternates the two prepared snapshots on
// a single shared fixture; the other needs no fixture and times making a snapshot from a long
// document. The constructor writes to the project library and the user defaults and creates
// widgets, so main() sets the private home and makes the QApplication before either benchmark
// runs.
struct StyleTabFixture {
    // Declared before the view, which is given its raw pointer: members are destroyed in reverse
    // order, so the view goes first.
    std::unique_ptr<AppState> state;
    std::unique_ptr<InspectorView> view;
    QUuid noteID = QUuid::createUuid();
    EditorSelectionSnapshot snapshots[2];

    StyleTabFixture()
    {
        Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Bench"), std::nullopt);
        if (!project)
            qFatal("project not created");
        NotebookSnapshot notebook;
        FolderRecord trash;
        trash.id = FolderRecord::trashFolderID;
        trash.name = QStringLiteral("Trash");
        trash.createdAt = QDateTime::currentDateTimeUtc();
        notebook.folders.append(trash);
        NoteRecord note;
        note.id = noteID;
        note.folderID = project->id;
        note.title = QStringLiteral("Chapter");
        note.createdAt = note.updatedAt = QDateTime::currentDateTimeUtc();
        notebook.notes.append(note);
        {
            // Scoped so that this store is gone before AppState opens the same project below.
            PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
            if (!store.save(notebook))
                qFatal("notebook not saved");
        }
        // Set before AppState and the view are made, so both start out with it.
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        state = std::make_unique<AppState>();
        state->openProject(project->id, false);
        state->selectNote(noteID);
        view = std::make_unique<InspectorView>(state.get());
        view->resize(340, 1100);
        view->show();
        // Handles what showing and resizing queued, keeping that work out of the first timed
        // iteration.
        QCoreApplication::processEvents();

        // Two snapshots as consecutive keystrokes give: the caret moved on
        // and the size and spacing differ, so every row has something to change.
        for (int i = 0; i < 2; ++i) {
            EditorSelectionSnapshot &snapshot = snapshots[i];
            snapshot = InspectorViewState::defaultSnapshot();
            snapshot.fontSize = 16 + i;
            // Index 0 gives size 16, spacing 0, no list and width 320; index 1 gives 17, 2.4, a
            // disc list and 321.
            snapshot.lineSpacing = 2.4 * i;
            snapshot.listStyle = i ? std::optional<EditorListStyle>(EditorListStyle::disc) : std::nullopt;
            SelectedImageInfo image;
            image.attachmentID = QUuid::createUuid();
            image.width = 320 + i;
            image.height = 180;
            image.originalWidth = 1024;
            image.originalHeight = 768;
            snapshot.selectedImage = image;
        }
        // Leaves snapshot 0 applied, so the benchmark's first post, of snapshot 1, is a real
        // change.
        post(0);
        if (view->textPage()->styleSection()->fontListBuilds() != 1 || !view->textPage()->isVisible())
            qFatal("the Style tab is not shown as the fixture expects");
    }

    // Names the selected note as the target, with no sender.
    void post(int index)
    {
        NotificationCenter::defaultCenter().post(
            EditorSelectionSnapshotNotifications::didChange, nullptr,
            {{EditorSelectionSnapshotNotifications::snapshotKey, QVariant::fromValue(snapshots[index])},
             {EditorSelectionSnapshotNotifications::targetNoteIDKey, QVariant::fromValue(noteID)}});
    }
};

StyleTabFixture &fixture()
{
    // Built on the first call and kept, as the benchmark library may call a benchmark function
    // several times while settling its iteration count.
    static StyleTabFixture instance;
    return instance;
}

// One accepted snapshot: the observer, the Style tab's rows and the layout they ask for.
void BM_StyleTabAppliesSnapshot(benchmark::State &benchState)
{
    StyleTabFixture &f = fixture();
    int index = 0;
    for (auto _ : benchState) {
        // Flips 1, 0, 1, 0, so consecutive posts in the loop always differ.
        index = 1 - index;
        f.post(index);
        // Delivers the pending layout requests of all receivers inside the iteration, so their
        // cost is counted; other posted events stay queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The count runs from the fixture's creation, so still being 1 means no snapshot caused a
    // rebuild.
    if (f.view->textPage()->styleSection()->fontListBuilds() != 1)
        qFatal("the font list was built again");
}

void BM_SnapshotOfHundredPageNote(benchmark::State &benchState)
{
    const std::unique_ptr<QTextDocument> document = BenchFixtures::hundredPageNote();
    QTextCursor cursor(document.get());
    // The caret sits halfway through the text, placed once, outside the timed loop.
    cursor.setPosition(document->characterCount() / 2);
    const QFont font(QStringLiteral("Georgia"), 16);
    for (auto _ : benchState) {
        const EditorSelectionSnapshot snapshot =
            EditorSelectionSnapshot::make(document.get(), cursor, cursor.charFormat(), font, Qt::black);
        benchmark::DoNotOptimize(snapshot.fontSize);
    }
}

} // namespace

BENCHMARK(BM_StyleTabAppliesSnapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotOfHundredPageNote)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchFixtures::usePrivateHome(home.path());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize() has removed the flags it knows; anything left over ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
