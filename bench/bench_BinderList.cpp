// Rebuilding the binder list for a large project: 5,000 notes in 200 folders,
// every folder open, one title in ten rich. This runs after every change the
// workspace publishes, so it must stay well inside one frame. The folder
// outline page of one folder of 2,000 notes is measured against the binder
// list of the same rows.
// The same project generated with 10,000 and 100,000 notes: the project
// search for a word in every title and for one in about one title in a
// hundred, and one wheel step down the binder and the project outline page
// with the rows painted (each within a frame, 16.7 ms). The binder's
// accessibility there: a screen reader naming the list's last thousand rows,
// and a folder toggled while two thousand walked rows' items are kept.
// Run with QT_QPA_PLATFORM=offscreen.

#include "Models/Binder/BinderSortOrder.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/Search/ProjectSearchRanking.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Outline/FolderOutlineView.h"
#include "Views/Outline/OutlineListView.h"
#include "Views/Outline/ProjectOutlineView.h"
#include "Views/Projects/ProjectSearchResultsPanel.h"

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QWheelEvent>

#include <map>
#include <memory>

namespace {

constexpr int folderCount = 200;
constexpr int defaultNoteCount = 5000;

QByteArray richTitle(const QString &text)
{
    QTextDocument document;
    QTextCharFormat format;
    format.setForeground(QColor(180, 40, 40));
    format.setFontWeight(QFont::Bold);
    QTextCursor(&document).insertText(text, format);
    return *QuillsteadRTF::data(document);
}

struct LargeProject {
    AppState state;
    QuillProjectRecord project;
    explicit LargeProject(int noteCount = defaultNoteCount)
    {
        project.id = QUuid::createUuid();
        project.name = QStringLiteral("Large");
        QList<FolderRecord> folders;
        QList<QUuid> rootOrder;
        QSet<UuidKey> expanded;
        for (int i = 0; i < folderCount; ++i) {
            FolderRecord folder;
            folder.id = QUuid::createUuid();
            folder.name = QStringLiteral("Folder %1").arg(i);
            // Every fourth folder lies inside the one before it.
            if (i % 4 != 0)
                folder.parentFolderID = folders.last().id;
            else
                rootOrder.append(folder.id);
            folders.append(folder);
            expanded.insert(folder.id);
        }
        QList<NoteRecord> notes;
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < noteCount; ++i) {
            NoteRecord note;
            note.id = QUuid::createUuid();
            note.folderID = i % 25 == 0 ? project.id : folders.at(i % folderCount).id;
            note.title = QStringLiteral("Note %1 about the harbour").arg((i * 7919) % noteCount);
            note.createdAt = start.addSecs(i * 60);
            note.updatedAt = start.addSecs(((qint64(i) * 104729) % noteCount) * 60);
            if (i % 10 == 0)
                note.titleRTF = richTitle(note.title);
            note.isPinned = i % 500 == 0;
            if (i % 50 == 0)
                note.tags = {QStringLiteral("tag %1").arg(i % 7)};
            notes.append(note);
        }
        state.setCurrentProject(project);
        state.setFolders(folders);
        state.setRootFolderOrder(rootOrder);
        state.setNotes(notes);
        state.setExpandedFolderIDs(expanded);
    }
};

void rebuild(benchmark::State &run, const QString &order)
{
    UserDefaults::standard().setString(BinderSortOrders::preferenceKey, order);
    LargeProject project;
    BinderListModel model(&project.state);
    model.ensureCurrent();
    for (auto _ : run) {
        model.scheduleRebuild();
        model.ensureCurrent();
        benchmark::DoNotOptimize(model.rowCount());
    }
    run.counters["rows"] = double(model.rowCount());
}

// One open folder of 2,000 notes with bodies, one title in ten rich, one
// note in fifty pinned and one in five with an icon of its own.
struct OneLargeFolder {
    static constexpr int notesInFolder = 2000;
    AppState state;
    FolderRecord folder;
    OneLargeFolder()
    {
        QuillProjectRecord project;
        project.id = QUuid::createUuid();
        project.name = QStringLiteral("One folder");
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Inbox");
        const QStringList icons{QStringLiteral("sf:star"), QStringLiteral("emoji:\u2728"), QStringLiteral("text:AB"),
                                QStringLiteral("image:missing.png"), QStringLiteral("lightbulb")};
        QList<NoteRecord> notes;
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < notesInFolder; ++i) {
            NoteRecord note;
            note.id = QUuid::createUuid();
            note.folderID = folder.id;
            note.title = QStringLiteral("Note %1 about the harbour").arg((i * 7919) % notesInFolder);
            note.body = QStringLiteral("The tide came in at dawn.\nBoats %1 rocked against the pier while the gulls "
                                       "argued over what the night had left on the stones.")
                            .arg(i)
                            .repeated(3);
            note.createdAt = start.addSecs(i * 60);
            note.updatedAt = start.addSecs(((i * 104729) % notesInFolder) * 60);
            if (i % 10 == 0)
                note.titleRTF = richTitle(note.title);
            note.isPinned = i % 50 == 0;
            if (i % 5 == 0)
                note.iconName = icons.at((i / 5) % icons.size());
            notes.append(note);
        }
        state.setCurrentProject(project);
        state.setFolders({folder});
        state.setRootFolderOrder({folder.id});
        state.setNotes(notes);
        state.setExpandedFolderIDs({folder.id});
    }
};

void BM_FolderOutlineBuild(benchmark::State &run)
{
    OneLargeFolder fixture;
    FolderOutlineView page(&fixture.state, fixture.folder);
    page.ensureCurrent();
    for (auto _ : run) {
        page.model()->scheduleRebuild();
        page.ensureCurrent();
        benchmark::DoNotOptimize(page.model()->rowCount());
    }
    run.counters["rows"] = double(page.model()->rowCount());
}

void BM_BinderRebuildOneFolder(benchmark::State &run)
{
    UserDefaults::standard().setString(BinderSortOrders::preferenceKey, QStringLiteral("Custom"));
    OneLargeFolder fixture;
    BinderListModel model(&fixture.state);
    model.ensureCurrent();
    for (auto _ : run) {
        model.scheduleRebuild();
        model.ensureCurrent();
        benchmark::DoNotOptimize(model.rowCount());
    }
    run.counters["rows"] = double(model.rowCount());
}

void BM_BinderRebuildCustom(benchmark::State &run)
{
    rebuild(run, QStringLiteral("Custom"));
}

void BM_BinderRebuildAlphabetical(benchmark::State &run)
{
    rebuild(run, QStringLiteral("A \u2192 Z"));
}

void BM_BinderRebuildRecent(benchmark::State &run)
{
    rebuild(run, QStringLiteral("Recent"));
}

// The generated project of that many notes, made once per size.
LargeProject &projectOf(int notes)
{
    static std::map<int, std::unique_ptr<LargeProject>> made;
    std::unique_ptr<LargeProject> &project = made[notes];
    if (!project)
        project = std::make_unique<LargeProject>(notes);
    return *project;
}

// A query as typed into the project search, as its results panel asks: a
// word in every title, and one in about one title in a hundred ("Note 12…").
void BM_ProjectSearch(benchmark::State &run)
{
    LargeProject &project = projectOf(int(run.range(0)));
    const QString query = run.range(1) == 0 ? QStringLiteral("harbour") : QStringLiteral("note 12");
    qsizetype found = 0;
    for (auto _ : run) {
        found = ProjectSearchRanking::bestResults(project.state.notes(), project.state.folders(), query,
                                                  ProjectSearchResultsPanel::maxShownResults)
                    .size();
        benchmark::DoNotOptimize(found);
    }
    run.counters["results"] = double(found);
}

// One wheel notch down `list`, through the application as the user's wheel
// goes, then the rows it shows painted. Back to the top at the end of the
// list; the time is per step.
void wheelSteps(benchmark::State &run, QAbstractItemView &list)
{
    QWidget *viewport = list.viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    qint64 steps = 0;
    for (auto _ : run) {
        QScrollBar *bar = list.verticalScrollBar();
        if (bar->value() >= bar->maximum())
            bar->setValue(0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QCoreApplication::sendPostedEvents();
        viewport->repaint();
        ++steps;
    }
    run.counters["rows"] = double(list.model()->rowCount());
    run.counters["position"] = double(list.verticalScrollBar()->value());
    benchmark::DoNotOptimize(steps);
}

void BM_BinderWheelStep(benchmark::State &run)
{
    UserDefaults::standard().setString(BinderSortOrders::preferenceKey, QStringLiteral("Custom"));
    LargeProject &project = projectOf(int(run.range(0)));
    BinderListModel model(&project.state);
    BinderListView list(&model);
    list.resize(300, 800);
    list.show();
    model.ensureCurrent();
    QCoreApplication::processEvents();
    wheelSteps(run, list);
}

// The project's outline page, shown with every row in.
struct ShownProjectOutline {
    ProjectOutlineView page;
    explicit ShownProjectOutline(LargeProject &project) : page(&project.state, project.project)
    {
        page.resize(800, 800);
        page.show();
        page.ensureCurrent();
        QCoreApplication::processEvents();
    }
};

void BM_ProjectOutlineWheelStep(benchmark::State &run)
{
    ShownProjectOutline outline(projectOf(int(run.range(0))));
    wheelSteps(run, *outline.page.listView());
}

// The outline page's list laid out again, as at each part of a long
// project's arriving rows.
void BM_ProjectOutlineLayout(benchmark::State &run)
{
    ShownProjectOutline outline(projectOf(int(run.range(0))));
    for (auto _ : run)
        outline.page.listView()->doItemsLayout();
}

// A binder list of the project, shown, as a screen reader finds it. The
// list tells of its changes only while accessibility is on (a11y_on): run
// these on xcb with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and a session bus.
struct AccessibleBinder {
    BinderListModel model;
    BinderListView list;
    QAccessibleInterface *accessible = nullptr;
    explicit AccessibleBinder(LargeProject &project) : model(&project.state), list(&model)
    {
        // The bridge turns on once it reached the accessibility bus.
        static const bool waited = [] {
            QElapsedTimer clock;
            clock.start();
            while (!QAccessible::isActive() && clock.elapsed() < 5000) {
                QEventLoop loop;
                QTimer::singleShot(20, &loop, &QEventLoop::quit);
                loop.exec();
            }
            return true;
        }();
        Q_UNUSED(waited);
        list.resize(300, 800);
        list.show();
        model.ensureCurrent();
        QCoreApplication::processEvents();
        accessible = QAccessible::queryAccessibleInterface(&list);
    }
};

void BM_BinderAccessibleNames(benchmark::State &run)
{
    UserDefaults::standard().setString(BinderSortOrders::preferenceKey, QStringLiteral("Custom"));
    AccessibleBinder binder(projectOf(int(run.range(0))));
    constexpr int walked = 1000;
    const int rows = binder.model.rowCount();
    qsizetype named = 0;
    for (auto _ : run) {
        // Rows of widgets have none without the binder's widget factory.
        for (int i = rows - walked; i < rows; ++i) {
            if (QAccessibleInterface *item = binder.accessible->child(i))
                named += item->text(QAccessible::Name).size();
        }
    }
    run.counters["rows"] = double(rows);
    run.counters["a11y_on"] = QAccessible::isActive();
    run.counters["per_row"] = benchmark::Counter(double(walked), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(named);
}

void BM_BinderToggleWithWalkedRows(benchmark::State &run)
{
    UserDefaults::standard().setString(BinderSortOrders::preferenceKey, QStringLiteral("Custom"));
    LargeProject &project = projectOf(int(run.range(0)));
    AccessibleBinder binder(project);
    // The rows a reader walked, spread over the list: their items are kept.
    // None walked is the toggle's own cost.
    const int rows = binder.model.rowCount();
    const int walked = int(run.range(1));
    for (int i = 0; i < walked; ++i)
        binder.accessible->child(int(qint64(i) * rows / walked));
    const QSet<UuidKey> expanded = project.state.expandedFolderIDs();
    QSet<UuidKey> collapsed = expanded;
    collapsed.remove(UuidKey(project.state.rootFolderOrder().constFirst()));
    for (auto _ : run) {
        project.state.setExpandedFolderIDs(collapsed);
        binder.model.ensureCurrent();
        project.state.setExpandedFolderIDs(expanded);
        binder.model.ensureCurrent();
    }
    run.counters["rows"] = double(rows);
    run.counters["a11y_on"] = QAccessible::isActive();
}


// A project of `noteCount` notes in 200 folders whose saved orders name
// every note, as a stored layout does; one note in a thousand in the Trash,
// one folder open, a few notes pinned, one in fifty tagged; every note is
// in. The ids come from a seeded generator, so every build lists the same.
struct EditedProject {
    AppState state;
    QList<QUuid> filed;
    QList<QUuid> trashed;
    explicit EditedProject(int noteCount)
    {
        QRandomGenerator random(78);
        const auto id = [&random] {
            return QUuid(random.generate(), ushort(random.generate()), ushort(random.generate()), uchar(random.generate()),
                         uchar(random.generate()), uchar(random.generate()), uchar(random.generate()),
                         uchar(random.generate()), uchar(random.generate()), uchar(random.generate()),
                         uchar(random.generate()));
        };
        QuillProjectRecord project;
        project.id = id();
        project.name = QStringLiteral("Edited");
        FolderRecord trash;
        trash.id = FolderRecord::trashFolderID;
        trash.name = QStringLiteral("Trash");
        QList<FolderRecord> folders{trash};
        QList<QUuid> rootOrder;
        for (int i = 0; i < folderCount; ++i) {
            FolderRecord folder;
            folder.id = id();
            folder.name = QStringLiteral("Folder %1").arg(i);
            folders.append(folder);
            rootOrder.append(folder.id);
        }
        QList<NoteRecord> notes;
        notes.reserve(noteCount);
        AppState::IdListMap order;
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < noteCount; ++i) {
            NoteRecord note;
            note.id = id();
            note.folderID = i % 1000 == 999 ? FolderRecord::trashFolderID : folders.at(1 + i % folderCount).id;
            note.title = QStringLiteral("Note %1").arg(i);
            note.createdAt = start.addSecs(i);
            note.updatedAt = note.createdAt;
            note.isPinned = i % 100000 == 7;
            if (i % 50 == 0)
                note.tags = {QStringLiteral("tag %1").arg(i % 7)};
            order[note.folderID].append(note.id);
            (note.folderID == trash.id ? trashed : filed).append(note.id);
            notes.append(note);
        }
        state.setCurrentProject(project);
        state.setFolders(folders);
        state.setRootFolderOrder(rootOrder);
        state.setNotes(notes);
        state.setNoteOrderByFolder(order);
        state.setExpandedFolderIDs({UuidKey(rootOrder.at(3))});
    }
};

EditedProject &editedProject(int notes)
{
    static std::map<int, std::unique_ptr<EditedProject>> made;
    std::unique_ptr<EditedProject> &project = made[notes];
    if (!project)
        project = std::make_unique<EditedProject>(notes);
    return *project;
}

// One edit of one note, then the binder brought up to date and the note
// selected, as the window does: the main thread's work after a one-note
// edit, but for the store's write (there is no store here).
void BM_BinderAfterOneEdit(benchmark::State &run)
{
    UserDefaults::standard().setString(BinderSortOrders::preferenceKey, QStringLiteral("Custom"));
    EditedProject &project = editedProject(int(run.range(0)));
    AppState &state = project.state;
    BinderListModel model(&state);
    model.ensureCurrent();
    static int round = 0;
    for (auto _ : run) {
        ++round;
        const QUuid filed = project.filed.at(3 + 200 * (round % 4000));
        const QUuid trashed = project.trashed.at(round % project.trashed.size());
        QUuid selected = filed;
        switch (run.range(1)) {
        case 0:
            state.updateNoteTags(filed, {QStringLiteral("added %1").arg(round)});
            break;
        case 1:
            state.updateNoteBinderTitle(filed, QStringLiteral("Renamed %1").arg(round), std::nullopt);
            break;
        case 2:
            state.moveNoteToTrash(filed);
            break;
        case 3:
            state.restoreNoteFromTrash(trashed);
            selected = trashed;
            break;
        case 4:
            state.eraseNotePermanently(trashed);
            project.trashed.removeOne(trashed);
            break;
        case 5:
            state.createNote();
            selected = *state.selectedNoteID();
            break;
        }
        model.ensureCurrent();
        state.selectNote(selected);
        model.ensureCurrent();
    }
    run.counters["rows"] = double(model.rowCount());
}

// The next note of the open folder selected, as an arrow key does, then the
// binder brought up to date.
void BM_BinderSelectionStep(benchmark::State &run)
{
    UserDefaults::standard().setString(BinderSortOrders::preferenceKey, QStringLiteral("Custom"));
    AppState &state = editedProject(int(run.range(0))).state;
    BinderListModel model(&state);
    model.ensureCurrent();
    QList<QUuid> shown;
    for (const BinderListRow &row : model.rows()) {
        if (row.kind == BinderListRow::Kind::note)
            shown.append(row.id);
    }
    qsizetype next = 0;
    for (auto _ : run) {
        state.selectNote(shown.at(next++ % shown.size()));
        model.ensureCurrent();
    }
    run.counters["rows"] = double(model.rowCount());
}

} // namespace

BENCHMARK(BM_BinderSelectionStep)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000)->Iterations(20);
BENCHMARK(BM_BinderAfterOneEdit)->Unit(benchmark::kMillisecond)->ArgsProduct({{100000, 1000000}, {0, 1, 2, 3, 4, 5}})->Iterations(10);
BENCHMARK(BM_BinderRebuildCustom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinderRebuildAlphabetical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinderRebuildRecent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderOutlineBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinderRebuildOneFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSearch)->Unit(benchmark::kMillisecond)->ArgsProduct({{10000, 100000}, {0, 1}});
BENCHMARK(BM_BinderWheelStep)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ProjectOutlineWheelStep)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ProjectOutlineLayout)->Unit(benchmark::kMillisecond)->Arg(100000);
BENCHMARK(BM_BinderAccessibleNames)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BinderToggleWithWalkedRows)->Unit(benchmark::kMillisecond)->ArgsProduct({{10000, 100000}, {0, 2000}});

int main(int argc, char **argv)
{
    // A private home: the workspace store reads the project library at start-up.
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
