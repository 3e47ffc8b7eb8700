#include "support/GeneratedNotes.h"
#include "support/NotesMergeWatch.h"
#include "support/RenderChecks.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Binder/BinderDisplayOrdering.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Binder/Rows/BinderRowDelegate.h"
#include "Views/Binder/Rows/BinderRowNameEditor.h"
#include "Views/Outline/FolderOutlineView.h"
#include "Views/Outline/OutlineListModel.h"
#include "Views/Outline/OutlineListView.h"
#include "Views/Outline/ProjectOutlineView.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Projects/ProjectTileModel.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Window/ContentView.h"
#include "Views/Window/Inspector/InspectorDocumentTab.h"
#include "Views/Window/Inspector/InspectorTagsSection.h"
#include "Views/Window/Inspector/InspectorView.h"
#include "Platform/Widgets/DialogUserInteraction.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QWheelEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <tuple>
#include <optional>

#include <sqlite3.h>

namespace {

QString bodyOf(int i)
{
    return QStringLiteral("Preview of note %1\nsecond line").arg(i);
}

QString previewOf(int i)
{
    return QStringLiteral("Preview of note %1 second line").arg(i);
}

int rowOf(const OutlineListModel &model, const QUuid &id)
{
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.row(i).id == id)
            return i;
    }
    return -1;
}

// Where a note row's preview line is drawn, in the page's coordinates: the
// row's lower half, past the icon.
QRect previewLine(ProjectOutlineView &page, int row)
{
    OutlineListView *list = page.listView();
    const QRect item = list->visualRect(list->model()->index(row, 0));
    const QRect line(item.left() + 60, item.center().y() + 2, 220, item.height() / 2 - 4);
    return QRect(list->viewport()->mapTo(&page, line.topLeft()), line.size());
}

// A project of `folderCount` folders (the last one inside the second when
// `lastInSecond`), `folderNotes` notes given to the folders in turn and
// `rootNotes` at its root, each note a second newer than the one before,
// every `taggedEvery`th tagged "Marked"; set to be reopened at the next launch.
struct ReopenedProject {
    QuillProjectRecord project;
    QList<FolderRecord> folders;
    QList<NoteRecord> notes;
};

std::optional<ReopenedProject> writeProjectToReopen(const QString &name, int folderCount, bool lastInSecond,
                                                    int folderNotes, int rootNotes, int taggedEvery = 0)
{
    UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
    defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(name, std::nullopt);
    if (!project)
        return std::nullopt;
    ReopenedProject made{*project, {}, {}};
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-30);
    for (int f = 0; f < folderCount; ++f) {
        FolderRecord folder;
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Folder %1").arg(f);
        folder.createdAt = base.addSecs(f);
        if (lastInSecond && f == folderCount - 1)
            folder.parentFolderID = made.folders.at(1).id;
        made.folders.append(folder);
    }
    for (int i = 0; i < folderNotes + rootNotes; ++i) {
        NoteRecord note;
        note.id = QUuid::createUuid();
        note.folderID = i < folderNotes ? made.folders.at(i % folderCount).id : project->id;
        note.title = QStringLiteral("Note %1").arg(i);
        note.body = bodyOf(i);
        note.createdAt = note.updatedAt = base.addSecs(100 + i);
        if (taggedEvery > 0 && i % taggedEvery == 0)
            note.tags = {QStringLiteral("Marked")};
        made.notes.append(note);
    }
    FolderRecord trash;
    trash.id = FolderRecord::trashFolderID;
    trash.name = QStringLiteral("Trash");
    trash.createdAt = base;
    PersistenceController writer(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
    if (!writer.save({QList<FolderRecord>{trash} + made.folders, made.notes, std::nullopt}))
        return std::nullopt;
    defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(project->id));
    defaults.setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("lastProject"));
    return made;
}

int storedNoteCount(const QString &store)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *count = nullptr;
    int notes = -1;
    if (sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT count(*) FROM QuillNote", -1, &count, nullptr) == SQLITE_OK
        && sqlite3_step(count) == SQLITE_ROW)
        notes = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    return notes;
}

// A note's `column` ("title", "body") as stored, or nothing.
QString storedText(const QString &store, const QUuid &note, const char *column)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *select = nullptr;
    QString text;
    const QByteArray id = JsonCodec::uuidString(note).toUtf8();
    const QByteArray sql = QByteArray("SELECT ") + column + " FROM QuillNote WHERE id = ?";
    if (sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr) == SQLITE_OK
        && sqlite3_bind_text(select, 1, id.constData(), int(id.size()), SQLITE_STATIC) == SQLITE_OK
        && sqlite3_step(select) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, 0)));
    sqlite3_finalize(select);
    sqlite3_close(db);
    return text;
}

// The main editor's text once it shows `note`, or nothing.
QuillsteadTextView *editorShowing(SceneWindow *window, const QUuid &note)
{
    auto *root = window->findChild<RootContentView *>();
    EditorPaneView *pane = root && root->workspace() ? root->workspace()->findChild<EditorPaneView *>() : nullptr;
    if (!pane || !pane->editor() || pane->editor()->textView()->editorNoteID() != note)
        return nullptr;
    return pane->editor()->textView();
}

// A project of `noteCount` notes in a folder after the Trash, the first one
// written here (titled `noteTitle`), the rest added straight to its store.
struct BigProject {
    QuillProjectRecord project;
    QString store;
    NoteRecord note;
};

std::optional<BigProject> writeBigProject(const QString &projectName, const QString &noteTitle, int noteCount)
{
    const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(projectName, std::nullopt);
    if (!project)
        return std::nullopt;
    const QString data = ProjectLibraryController::projectDataDirectoryURL(project->rootURL);
    BigProject made{*project, data + QStringLiteral("/Quillstead.store"), {}};
    FolderRecord trash;
    trash.id = FolderRecord::trashFolderID;
    trash.name = QStringLiteral("Trash");
    trash.createdAt = QDateTime::currentDateTimeUtc().addDays(-31);
    FolderRecord folder;
    folder.id = QUuid::createUuid();
    folder.name = QStringLiteral("Drafts");
    folder.createdAt = trash.createdAt.addSecs(1);
    made.note.id = QUuid::createUuid();
    made.note.folderID = folder.id;
    made.note.title = noteTitle;
    made.note.body = bodyOf(0);
    made.note.createdAt = made.note.updatedAt = folder.createdAt;
    {
        PersistenceController writer(data);
        if (!writer.save({{trash, folder}, {made.note}, std::nullopt}))
            return std::nullopt;
    }
    if (const QString added = GeneratedNotes::addPlainNotes(made.store, noteCount - 1); !added.isEmpty()) {
        qWarning("%s", qPrintable(added));
        return std::nullopt;
    }
    return made;
}

} // namespace

class OutlineBeforePreviewsTest : public QObject {
    Q_OBJECT
private slots:
    // A large project's window is built and painted from the notes it shows
    // first while the rest are read beside it: the binder's first rows and
    // the outline page's first screen, in their final order, with the counts
    // left blank. Every row then arrives, in the same order a whole read gives.
    void launchShowsTheFirstRowsWhileTheRestArrive()
    {
        constexpr int folderNotes = 3000;
        constexpr int rootNotes = 40;
        const std::optional<ReopenedProject> made = writeProjectToReopen(QStringLiteral("Large"), 12, false, folderNotes, rootNotes);
        QVERIFY(made);
        const QList<FolderRecord> &folders = made->folders;
        const QList<NoteRecord> &notes = made->notes;
        // Depth first, each folder's notes newest first, then the root's: the
        // outline page's order, and the binder's with every root folder open.
        QList<QUuid> order;
        for (const FolderRecord &folder : folders) {
            order.append(folder.id);
            for (int i = folderNotes - folders.size() + int(folders.indexOf(folder)); i >= 0; i -= int(folders.size()))
                order.append(notes.at(i).id);
        }
        for (int i = folderNotes + rootNotes - 1; i >= folderNotes; --i)
            order.append(notes.at(i).id);

        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            auto *page = window->findChild<ProjectOutlineView *>();
            auto *binder = window->findChild<BinderListView *>();
            QVERIFY(page && binder);
            // The notes arrive on this thread, and nothing has taken them yet.
            QVERIFY(!state->isNotebookComplete());
            QVERIFY(state->notes().size() < notes.size() / 10);

            const QImage first(renderToPng(window, QStringLiteral("large-project-first-paint")));
            QVERIFY(!state->isNotebookComplete());
            const auto binderIDs = [binder] {
                QList<QUuid> ids;
                for (const BinderListRow &row : binder->binderModel()->rows()) {
                    if (row.kind == BinderListRow::Kind::folder || row.kind == BinderListRow::Kind::note)
                        ids.append(row.id);
                }
                return ids;
            };
            const auto outlineIDs = [page] {
                QList<QUuid> ids;
                for (int row = 0; row < page->model()->rowCount(); ++row) {
                    if (page->model()->rowForLayout(row).isItem())
                        ids.append(page->model()->rowForLayout(row).id);
                }
                return ids;
            };
            constexpr int firstScreen = 20;
            QCOMPARE(binderIDs().mid(0, firstScreen), order.mid(0, firstScreen));
            QCOMPARE(outlineIDs().mid(0, firstScreen), order.mid(0, firstScreen));
            QVERIFY(page->headerCountLine().isEmpty());
            // The first rows are drawn: a note's title in the binder and the outline.
            BinderListModel *binderModel = binder->binderModel();
            const QRect binderRow = binder->visualRect(binderModel->index(3, 0));
            QVERIFY(RenderChecks::showsLegibleInk(first, QRect(binder->viewport()->mapTo(window, binderRow.topLeft()), binderRow.size()), 40));
            OutlineListView *list = page->listView();
            const QRect outlineRow = list->visualRect(page->model()->index(3, 0));
            QVERIFY(RenderChecks::showsLegibleInk(first, QRect(list->viewport()->mapTo(window, outlineRow.topLeft()), outlineRow.size()), 40));

            // Every row arrives, in order, without anything asking for it.
            QTRY_VERIFY(state->isNotebookComplete());
            QCOMPARE(state->notes().size(), notes.size());
            QTRY_COMPARE(outlineIDs(), order);
            QTRY_COMPARE(binderIDs(), order);
            QCOMPARE(page->headerCountLine(), ProjectOutlineView::summaryText(int(folders.size()), int(notes.size())));
            // The rows after the first thousand get their previews between
            // turns of the event loop, from the body starts read meanwhile.
            QTRY_VERIFY(!page->model()->hasPendingRows());
            QCOMPARE(page->model()->row(page->model()->rowCount() - 1).detail, previewOf(folderNotes));

            // A note that arrived with the rest is the one selected when its binder row is clicked.
            const QList<BinderListRow> binderRows = binderModel->rows();
            const auto lateRow = std::find_if(binderRows.cbegin(), binderRows.cend(),
                                              [&order](const BinderListRow &row) { return row.id == order.constLast(); });
            QVERIFY(lateRow != binderRows.cend());
            const QModelIndex late = binderModel->index(int(lateRow - binderRows.cbegin()), 0);
            binder->scrollTo(late);
            QTest::mouseClick(binder->viewport(), Qt::LeftButton, {}, binder->visualRect(late).center());
            QTRY_COMPARE(state->selectedNoteID(), std::optional<QUuid>(order.constLast()));
            QCOMPARE(state->selectedNote()->title, notes.at(folderNotes).title);

            closeAllWindows();
        }

        // Edits made while the rest arrive apply at once, without taking them,
        // and stay once they are in: a note renamed (again at every turn until
        // the rest are in, so some renames land while they are merged), one
        // created, one moved to the Trash, the shown note's shapes saved, a
        // note dragged to the top of its folder among the rows shown, a
        // folder made, one duplicated, one moved into another. Every note
        // arrives once, and a relaunch shows the edits from the store.
        {
            // Every note listed in the stored order, so the rows shown while
            // the rest arrive are a part of their folder's stored list.
            PersistenceController writer(ProjectLibraryController::projectDataDirectoryURL(made->project.rootURL));
            QVERIFY(writer.saveLayout(BinderDisplayOrdering::defaultLayout(folders, notes)));
        }
        const QUuid renamed = order.at(1);
        const QUuid trashed = order.at(2);
        const QUuid trashedFrom = folders.first().id;
        const QByteArray shapes("{\"shapes\":[\"kept\"]}");
        const QUuid movedFolder = folders.constLast().id;
        const QUuid movedInto = folders.at(1).id;
        const QList<QUuid> firstFolderAtLaunch = order.mid(1, folderNotes / folders.size());
        QString title = QStringLiteral("Renamed while arriving");
        QUuid created;
        const auto folderNamed = [](AppState *state, const QString &name) -> std::optional<FolderRecord> {
            for (const FolderRecord &folder : state->folders()) {
                if (folder.name == name)
                    return folder;
            }
            return std::nullopt;
        };
        const auto noteIn = [](AppState *state, const QUuid &id) -> std::optional<NoteRecord> {
            for (const NoteRecord &note : state->notes()) {
                if (note.id == id)
                    return note;
            }
            return std::nullopt;
        };
        const auto binderRow = [](BinderListView *binder, const QUuid &id) -> std::optional<BinderListRow> {
            for (const BinderListRow &row : binder->binderModel()->rows()) {
                if (row.id == id)
                    return row;
            }
            return std::nullopt;
        };
        const auto checkEdits = [&](AppState *state) {
            QCOMPARE(state->notes().size(), notes.size() + 1);
            QSet<UuidKey> ids;
            for (const NoteRecord &note : state->notes())
                ids.insert(note.id);
            QCOMPARE(ids.size(), state->notes().size());
            QCOMPARE(noteIn(state, renamed).value_or(NoteRecord{}).title, title);
            QCOMPARE(noteIn(state, trashed).value_or(NoteRecord{}).folderID, FolderRecord::trashFolderID);
            QCOMPARE(noteIn(state, created).value_or(NoteRecord{}).title, QStringLiteral("Made while arriving"));
            const AppState::IdListMap &order = state->noteOrderByFolder();
            QCOMPARE(order.value(FolderRecord::trashFolderID).count(trashed), 1);
            QVERIFY(!order.value(trashedFrom).contains(trashed));
            QCOMPARE(order.value(trashedFrom).size(), folderNotes / folders.size());
            QCOMPARE(order.value(noteIn(state, created).value_or(NoteRecord{}).folderID).count(created), 1);
            QCOMPARE(state->noteWithContent(renamed).value_or(NoteRecord{}).shapesPayload, std::optional<QByteArray>(shapes));
            QList<QUuid> draggedFirst{created};
            for (const QUuid &id : firstFolderAtLaunch) {
                if (id != trashed)
                    draggedFirst.append(id);
            }
            QList<QUuid> shownFirst;
            for (const NoteRecord &note : state->orderedNotes(trashedFrom))
                shownFirst.append(note.id);
            QCOMPARE(shownFirst, draggedFirst);
            QVERIFY(folderNamed(state, QStringLiteral("Made while arriving")));
            QVERIFY(folderNamed(state, QStringLiteral("Copy of ") + folders.at(3).name));
            QCOMPARE(folderNamed(state, folders.constLast().name).value_or(FolderRecord{}).parentFolderID,
                     std::optional<QUuid>(movedInto));
            QCOMPARE(state->childFolderOrder().value(movedInto).count(movedFolder), 1);
            QVERIFY(!state->rootFolderOrder().contains(movedFolder));
        };
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            auto *binder = window->findChild<BinderListView *>();
            QVERIFY(binder);
            QVERIFY(!state->isNotebookComplete());
            QVERIFY(noteIn(state, renamed) && noteIn(state, trashed));
            QSignalSpy creations(state, &AppState::noteCreated);
            state->updateNoteBinderTitle(renamed, title, std::nullopt);
            state->createNote(QStringLiteral("Made while arriving\nits body"), std::nullopt);
            state->moveNoteToTrash(trashed);
            state->saveShapesPayload(shapes, renamed);
            state->appendVersionSnapshot(renamed, QStringLiteral("Kept while arriving"));
            QVERIFY(state->orderedNotes(trashedFrom).size() < folderNotes / folders.size());
            state->createFolder(QStringLiteral("Made while arriving"));
            state->duplicateFolder(folders.at(3).id);
            state->moveFolder(movedFolder, movedInto, std::nullopt);
            QVERIFY(!state->isNotebookComplete());
            QCOMPARE(creations.size(), 1);
            created = creations.first().first().value<QUuid>();
            // The note made meanwhile, moved to the end of the first folder,
            // shows past the rows shown before it, far from its place in the
            // stored order; then dragged among the rows shown to the top.
            state->moveNote(created, trashedFrom, std::nullopt);
            QCOMPARE(state->orderedNotes(trashedFrom).constLast().id, created);
            state->reorderNotes(trashedFrom, {int(state->orderedNotes(trashedFrom).size() - 1)}, 0);
            QCOMPARE(state->orderedNotes(trashedFrom).constFirst().id, created);
            QVERIFY(!state->isNotebookComplete());
            QTRY_VERIFY(binderRow(binder, created) && binderRow(binder, renamed));
            QCOMPARE(binderRow(binder, renamed)->title, title);
            QVERIFY(!binderRow(binder, trashed));
            QDeadlineTimer deadline(120'000);
            for (int turn = 1; !state->isNotebookComplete() && !deadline.hasExpired(); ++turn) {
                title = QStringLiteral("Renamed at turn %1").arg(turn);
                state->updateNoteBinderTitle(renamed, title, std::nullopt);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            QVERIFY(state->isNotebookComplete());
            checkEdits(state);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE(binderRow(binder, renamed).value_or(BinderListRow{}).title, title);
            QVERIFY(binderRow(binder, created));
            closeAllWindows();
        }
        const QString store = ProjectLibraryController::projectDataDirectoryURL(made->project.rootURL) + QStringLiteral("/Quillstead.store");
        QCOMPARE(storedNoteCount(store), notes.size() + 1);
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            QTRY_VERIFY(state->isNotebookComplete());
            checkEdits(state);
            if (QTest::currentTestFailed())
                return;
            auto *binder = window->findChild<BinderListView *>();
            QTRY_VERIFY(binderRow(binder, created));
            QCOMPARE(binderRow(binder, renamed)->title, title);
            closeAllWindows();
        }
    }

    // Taking notes away while the rest arrive applies at once, without taking
    // them: a note here erased (named by a reference into the notes), one not
    // here yet erased, the Trash emptied while it holds notes not here yet, a
    // folder deleted whose notes are mostly not here yet, and a note not here
    // yet renamed. Once they are in, and after a relaunch, no erased note is
    // back and every other note is there once.
    void removalsWhileTheNotesArrive()
    {
        constexpr int folderCount = 12;
        constexpr int folderNotes = 3000;
        constexpr int trashedAtLaunch = 30;
        std::optional<ReopenedProject> made = writeProjectToReopen(QStringLiteral("Removals"), folderCount, false, folderNotes, 40);
        QVERIFY(made);
        const QString data = ProjectLibraryController::projectDataDirectoryURL(made->project.rootURL);
        QSet<UuidKey> emptied;
        for (NoteRecord &note : made->notes) {
            if (note.folderID == made->folders.constLast().id && emptied.size() < trashedAtLaunch) {
                note.folderID = FolderRecord::trashFolderID;
                emptied.insert(note.id);
            }
        }
        {
            FolderRecord trash;
            trash.id = FolderRecord::trashFolderID;
            trash.name = QStringLiteral("Trash");
            trash.createdAt = QDateTime::currentDateTimeUtc().addDays(-30);
            PersistenceController writer(data);
            QVERIFY(writer.save({QList<FolderRecord>{trash} + made->folders, made->notes, std::nullopt}));
        }
        const QUuid deletedFolder = made->folders.at(6).id;
        QSet<UuidKey> ofDeletedFolder;
        for (const NoteRecord &note : std::as_const(made->notes)) {
            if (note.folderID == deletedFolder)
                ofDeletedFolder.insert(note.id);
        }
        const auto noteIn = [](AppState *state, const QUuid &id) -> const NoteRecord * {
            for (const NoteRecord &note : state->notes()) {
                if (note.id == id)
                    return &note;
            }
            return nullptr;
        };
        const auto notHereIn = [&](AppState *state, const QUuid &folder) {
            for (const NoteRecord &note : std::as_const(made->notes)) {
                if (note.folderID == folder && !noteIn(state, note.id))
                    return note.id;
            }
            return QUuid();
        };
        QSet<UuidKey> erased;
        QUuid renamedFar;
        const auto checkRemovals = [&](AppState *state) {
            QCOMPARE(state->notes().size(), made->notes.size() - erased.size() - emptied.size());
            QSet<UuidKey> ids;
            for (const NoteRecord &note : state->notes()) {
                ids.insert(note.id);
                if (ofDeletedFolder.contains(note.id))
                    QCOMPARE(note.folderID, FolderRecord::trashFolderID);
            }
            QCOMPARE(ids.size(), state->notes().size());
            QVERIFY(!ids.intersects(erased));
            QVERIFY(!ids.intersects(emptied));
            QVERIFY(ids.contains(ofDeletedFolder));
            QCOMPARE(noteIn(state, renamedFar) ? noteIn(state, renamedFar)->title : QString(), QStringLiteral("Renamed far"));
            QVERIFY(std::none_of(state->folders().cbegin(), state->folders().cend(),
                                 [&](const FolderRecord &folder) { return folder.id == deletedFolder; }));
            const AppState::IdListMap &order = state->noteOrderByFolder();
            QVERIFY(!order.contains(deletedFolder));
            QList<QUuid> listed;
            for (const QList<QUuid> &list : order)
                listed.append(list);
            QCOMPARE(listed.size(), state->notes().size());
            QCOMPARE(QSet<UuidKey>(listed.cbegin(), listed.cend()), ids);
            const QList<QUuid> trash = order.value(FolderRecord::trashFolderID);
            QCOMPARE(QSet<UuidKey>(trash.cbegin(), trash.cend()), ofDeletedFolder);
        };
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            QVERIFY(!state->isNotebookComplete());
            QVERIFY(std::any_of(emptied.cbegin(), emptied.cend(), [&](const QUuid &id) { return !noteIn(state, id); }));
            QVERIFY(std::any_of(ofDeletedFolder.cbegin(), ofDeletedFolder.cend(), [&](const QUuid &id) { return !noteIn(state, id); }));

            const auto here = std::find_if(state->notes().cbegin(), state->notes().cend(), [&](const NoteRecord &note) {
                return note.folderID != FolderRecord::trashFolderID && note.folderID != deletedFolder;
            });
            QVERIFY(here != state->notes().cend());
            erased.insert(here->id);
            state->eraseNotePermanently(here->id);
            const QUuid far = notHereIn(state, made->folders.at(8).id);
            QVERIFY(!far.isNull());
            erased.insert(far);
            state->eraseNotePermanently(far);
            renamedFar = notHereIn(state, made->folders.at(9).id);
            QVERIFY(!renamedFar.isNull());
            state->updateNoteBinderTitle(renamedFar, QStringLiteral("Renamed far"), std::nullopt);
            QSignalSpy trashEmptied(state, &AppState::trashEmptyingFinished);
            state->emptyTrashToMacOSUserTrash();
            // Its notes reach the Trash after the emptying began: they stay.
            state->deleteFolder(deletedFolder);
            QVERIFY(!state->isNotebookComplete());
            QTRY_COMPARE_WITH_TIMEOUT(trashEmptied.count(), 1, 60'000);
            QCOMPARE(trashEmptied.first().first().toString(), QString());
            QCOMPARE(state->notesInTrash().size(), ofDeletedFolder.size());
            QCOMPARE(state->trashedNoteCount(), ofDeletedFolder.size());

            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 120'000);
            checkRemovals(state);
            if (QTest::currentTestFailed())
                return;
            closeAllWindows();
        }
        QCOMPARE(storedNoteCount(data + QStringLiteral("/Quillstead.store")), made->notes.size() - erased.size() - emptied.size());
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 120'000);
            checkRemovals(state);
            closeAllWindows();
        }
    }

    // The tag library's rename and remove, through the inspector's rows and
    // the real confirmation, and replace-all in the whole project, made
    // while the notes arrive: they apply to the notes here at once and to the
    // rest as they come. A note not here yet, read ahead afterwards and then
    // given the old tag, keeps it: the later edit wins. Once every note is in
    // (or after a quit right after the edit) and after a relaunch, every note
    // is as the edit makes it on the whole notebook and no other changed.
    void everyNoteEditedWhileTheNotesArrive_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("quitAtOnce");
        QTest::newRow("rename tag") << u"rename"_qs << false;
        QTest::newRow("remove tag") << u"remove"_qs << false;
        QTest::newRow("replace all") << u"replace"_qs << false;
        QTest::newRow("rename tag, quit at once") << u"rename"_qs << true;
        QTest::newRow("replace all, quit at once") << u"replace"_qs << true;
    }

    void everyNoteEditedWhileTheNotesArrive()
    {
        QFETCH(QString, edit);
        QFETCH(bool, quitAtOnce);
        const std::optional<ReopenedProject> made =
            writeProjectToReopen(u"Every note "_qs + edit, 12, false, 36000, 40, 7);
        QVERIFY(made);
        const QString store = ProjectLibraryController::projectDataDirectoryURL(made->project.rootURL) + u"/Quillstead.store"_qs;
        const QString marked = u"Marked"_qs;
        const auto edited = [&](NoteRecord note) {
            if (edit == u"rename"_qs && note.tags.contains(marked))
                note.tags = {u"Flagged"_qs};
            else if (edit == u"remove"_qs)
                note.tags.removeAll(marked);
            else if (edit == u"replace"_qs)
                note.body.replace(u"of note 7"_qs, u"of item 7"_qs);
            return note;
        };
        const auto noteIn = [](AppState *state, const QUuid &id) {
            const auto found = std::find_if(state->notes().cbegin(), state->notes().cend(),
                                            [&id](const NoteRecord &note) { return note.id == id; });
            return found == state->notes().cend() ? nullptr : &*found;
        };
        // Untagged, its body replaced, and in a folder far down the binder.
        QUuid later;
        for (const NoteRecord &note : made->notes) {
            if (note.tags.isEmpty() && note.body.contains(u"of note 7"_qs) && note.folderID == made->folders.constLast().id)
                later = note.id;
        }
        QVERIFY(!later.isNull());
        const auto check = [&](AppState *state, const QHash<QString, std::pair<QStringList, QString>> &stored) {
            QCOMPARE(state->notes().size(), made->notes.size());
            QHash<UuidKey, const NoteRecord *> held;
            for (const NoteRecord &note : state->notes())
                held.insert(note.id, &note);
            int tagged = 0;
            for (const NoteRecord &note : made->notes) {
                NoteRecord wanted = edited(note);
                if (note.id == later)
                    wanted.tags = {marked};
                const NoteRecord *here = held.value(note.id);
                QVERIFY(here);
                QCOMPARE(here->tags, wanted.tags);
                tagged += wanted.tags.contains(marked);
                if (!stored.isEmpty()) {
                    const std::pair<QStringList, QString> row = stored.value(JsonCodec::uuidString(note.id));
                    QCOMPARE(row.first, wanted.tags);
                    QCOMPARE(row.second, wanted.body);
                }
            }
            QCOMPARE(state->tagCount(marked), tagged);
        };

        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            QVERIFY(!state->isNotebookComplete());
            // A folder selected, as a click on its binder row does: the
            // inspector shows its document side.
            state->selectFolder(made->folders.first().id);
            auto *inspector = window->findChild<InspectorView *>();
            QVERIFY(inspector);
            QTRY_VERIFY(inspector->documentTab()->isVisible());
            InspectorTagsSection *tags = inspector->documentTab()->tags();
            if (!tags->librarySwitch()->isChecked())
                tags->librarySwitch()->click();
            QTRY_VERIFY(tags->libraryRow(marked));
            const qsizetype here = state->notes().size();
            QVERIFY(here < made->notes.size() / 4);
            QVERIFY(!noteIn(state, later));
            const auto rowButton = [&](const QString &name) {
                return tags->libraryRow(marked)->findChild<QAbstractButton *>(name);
            };
            DialogUserInteraction dialogs;
            UserInteraction::setCurrent(&dialogs);
            if (edit == u"rename"_qs) {
                QVERIFY(rowButton(u"renameButton"_qs));
                rowButton(u"renameButton"_qs)->click();
                tags->renameField()->selectAll();
                QTest::keyClicks(tags->renameField(), u"Flagged"_qs);
                // Saved by its button: waiting for the window to be active
                // would let every note arrive first.
                const QList<QPushButton *> buttons = tags->renameField()->parentWidget()->findChildren<QPushButton *>();
                const auto save = std::find_if(buttons.cbegin(), buttons.cend(),
                                               [](QPushButton *button) { return button->accessibleName() == u"Save"_qs; });
                QVERIFY(save != buttons.cend());
                (*save)->click();
            } else if (edit == u"remove"_qs) {
                bool asked = false;
                QTimer::singleShot(0, [&asked] {
                    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    for (QAbstractButton *button : box ? box->buttons() : QList<QAbstractButton *>()) {
                        if (button->text() == u"Delete from All Notes"_qs) {
                            asked = true;
                            button->click();
                        }
                    }
                });
                QVERIFY(rowButton(u"deleteButton"_qs));
                rowButton(u"deleteButton"_qs)->click();
                QVERIFY(asked);
            } else {
                // Nothing shows the count; it counts the notes here.
                QVERIFY(state->replaceAllBodyMatchesInProject(u"OF NOTE 7"_qs, u"of item 7"_qs) < 100);
            }
            UserInteraction::setCurrent(nullptr);
            QVERIFY(!state->isNotebookComplete());
            QCOMPARE(state->notes().size(), here);
            QTRY_VERIFY(!tags->libraryRow(marked) || edit == u"replace"_qs);
            QVERIFY(state->addTagToNote(later, marked));
            if (!quitAtOnce) {
                QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 120'000);
                check(state, {});
                if (QTest::currentTestFailed())
                    return;
            }
            closeAllWindows();
        }
        QHash<QString, std::pair<QStringList, QString>> stored;
        {
            sqlite3 *db = nullptr;
            sqlite3_stmt *select = nullptr;
            QVERIFY(sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
            QVERIFY(sqlite3_prepare_v2(db, "SELECT id, tagsJSON, body FROM QuillNote", -1, &select, nullptr) == SQLITE_OK);
            const auto text = [&select](int column) {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, column)));
            };
            while (sqlite3_step(select) == SQLITE_ROW) {
                QStringList tags;
                for (const QJsonValue &tag : QJsonDocument::fromJson(text(1).toUtf8()).array())
                    tags.append(tag.toString());
                stored.insert(text(0), {tags, text(2)});
            }
            sqlite3_finalize(select);
            sqlite3_close(db);
        }
        QCOMPARE(stored.size(), made->notes.size());
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QVERIFY(app.showInitialWindows());
            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 120'000);
            check(state, stored);
            closeAllWindows();
        }
    }

    // Looking around while the rest arrive answers at once, from the notes
    // here and those the look reads first, then fills as the rest come: a
    // folder far down the binder clicked (its page), a folder expanded by its
    // chevron, the tag filter, a note not read yet opened by id (as a link
    // does). The Trash counts a note trashed meanwhile. Each ends with exactly
    // what a whole read shows, and the store and a relaunch are as they were.
    void lookingAroundWhileTheNotesArrive()
    {
        constexpr int folderCount = 8;
        constexpr int folderNotes = 3000;
        constexpr int rootNotes = 40;
        const std::optional<ReopenedProject> made =
            writeProjectToReopen(QStringLiteral("Looking"), folderCount, false, folderNotes, rootNotes, 9);
        QVERIFY(made);
        const QList<FolderRecord> &folders = made->folders;
        const QList<NoteRecord> &notes = made->notes;
        // Each folder's notes newest first, as a whole read orders them.
        const auto folderOrder = [&](int folder) {
            QList<QUuid> ids;
            for (int i = folderNotes - folderCount + folder; i >= 0; i -= folderCount)
                ids.append(notes.at(i).id);
            return ids;
        };
        QList<QUuid> marked;
        for (qsizetype i = notes.size() - 1; i >= 0; --i) {
            if (!notes.at(i).tags.isEmpty())
                marked.append(notes.at(i).id);
        }
        const QUuid trashed = folderOrder(0).first();
        const QUuid linked = folderOrder(5).at(100);
        const auto holds = [](AppState *state, const QUuid &id) {
            return std::any_of(state->notes().cbegin(), state->notes().cend(), [&id](const NoteRecord &note) { return note.id == id; });
        };
        const auto noteRows = [](const QList<BinderListRow> &rows, qsizetype from) {
            QList<QUuid> ids;
            for (qsizetype i = from; i < rows.size() && rows.at(i).kind == BinderListRow::Kind::note; ++i)
                ids.append(rows.at(i).id);
            return ids;
        };
        const auto rowIndex = [](const QList<BinderListRow> &rows, BinderListRow::Kind kind, const QUuid &id) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows.at(i).kind == kind && (id.isNull() || rows.at(i).id == id))
                    return int(i);
            }
            return -1;
        };

        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            auto *binder = window->findChild<BinderListView *>();
            QVERIFY(binder);
            BinderListModel *binderModel = binder->binderModel();
            // Nothing here turns the event loop until the checks of each look
            // are done, so none of them can have had the rest taken for it.
            QVERIFY(!state->isNotebookComplete());
            const FolderRecord &far = folders.last();
            const QList<QUuid> farOrder = folderOrder(folderCount - 1);
            QVERIFY(!holds(state, farOrder.first()));

            // A click on the far folder's row shows its page with its first notes.
            binderModel->ensureCurrent();
            const QModelIndex farRow = binderModel->index(rowIndex(binderModel->rows(), BinderListRow::Kind::folder, far.id), 0);
            QVERIFY(farRow.isValid());
            binder->scrollTo(farRow);
            QTest::mouseClick(binder->viewport(), Qt::LeftButton, {}, binder->visualRect(farRow).center());
            QCOMPARE(state->selectedFolderID(), std::optional<QUuid>(far.id));
            QVERIFY(!state->isNotebookComplete());
            auto *root = window->findChild<RootContentView *>();
            EditorPaneView *pane = root && root->workspace() ? root->workspace()->findChild<EditorPaneView *>() : nullptr;
            QVERIFY(pane && pane->folderOutline() && pane->folderOutline()->isVisible());
            // The inspector counts a folder's notes once they are all here.
            const auto inspectorNoteCount = [&window]() -> std::optional<QString> {
                for (QWidget *row : window->findChildren<QWidget *>(QStringLiteral("metadataRow"))) {
                    if (row->isVisible() && row->accessibleName() == QLatin1String("Notes"))
                        return row->findChild<QLabel *>(QStringLiteral("metadataValue"))->text();
                }
                return std::nullopt;
            };
            QCOMPARE(inspectorNoteCount(), std::nullopt);
            // The page is made anew each time a folder is shown after a note.
            const auto pageIDs = [pane] {
                QList<QUuid> ids;
                OutlineListModel *page = pane->folderOutline() ? pane->folderOutline()->model() : nullptr;
                for (int row = 0; page && row < page->rowCount(); ++row) {
                    if (page->rowForLayout(row).isItem())
                        ids.append(page->rowForLayout(row).id);
                }
                return ids;
            };
            OutlineListModel *farPage = pane->folderOutline()->model();
            farPage->ensureCurrent();
            constexpr int firstScreen = 20;
            QCOMPARE(pageIDs().mid(0, firstScreen), farOrder.mid(0, firstScreen));
            const QImage page(renderToPng(window, QStringLiteral("folder-clicked-while-notes-arrive")));
            const QRect titleRow = pane->folderOutline()->listView()->visualRect(farPage->index(3, 0));
            QVERIFY(RenderChecks::showsLegibleInk(
                page, QRect(pane->folderOutline()->listView()->viewport()->mapTo(window, titleRow.topLeft()), titleRow.size()), 40));

            // Folded and unfolded by its chevron, a folder shows its first notes under it.
            const FolderRecord &unfolded = folders.at(folderCount - 2);
            const QList<QUuid> unfoldedOrder = folderOrder(folderCount - 2);
            QVERIFY(!holds(state, unfoldedOrder.first()));
            const auto clickChevron = [&] {
                binderModel->ensureCurrent();
                const int row = rowIndex(binderModel->rows(), BinderListRow::Kind::folder, unfolded.id);
                const QModelIndex index = binderModel->index(row, 0);
                binder->scrollTo(index);
                QTest::mouseClick(binder->viewport(), Qt::LeftButton, {},
                                  BinderRowDelegate::chevronRect(binder->visualRect(index), binderModel->row(row)).center());
            };
            clickChevron();
            QVERIFY(!state->expandedFolderIDs().contains(unfolded.id));
            clickChevron();
            QVERIFY(state->expandedFolderIDs().contains(unfolded.id));
            QVERIFY(!state->isNotebookComplete());
            binderModel->ensureCurrent();
            const int unfoldedRow = rowIndex(binderModel->rows(), BinderListRow::Kind::folder, unfolded.id);
            QCOMPARE(noteRows(binderModel->rows(), unfoldedRow + 1).mid(0, firstScreen), unfoldedOrder.mid(0, firstScreen));

            // A note not read yet, opened by id, shows in the editor.
            QVERIFY(!holds(state, linked));
            state->openNote(linked);
            QVERIFY(!state->isNotebookComplete());
            QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(linked));
            QVERIFY(editorShowing(window, linked));
            QVERIFY(state->expandedFolderIDs().contains(folders.at(5).id));

            // The Trash counts a note trashed now; the tag filter narrows the notes here.
            state->moveNoteToTrash(trashed);
            state->toggleTagFilter(QStringLiteral("marked"));
            QVERIFY(!state->isNotebookComplete());
            binderModel->ensureCurrent();
            QCOMPARE(binderModel->row(rowIndex(binderModel->rows(), BinderListRow::Kind::trashHeader, {})).noteCount, 1);
            QList<QUuid> markedHere;
            for (const QUuid &id : marked) {
                if (holds(state, id))
                    markedHere.append(id);
            }
            QVERIFY(!markedHere.isEmpty() && markedHere.size() < marked.size());
            QCOMPARE(noteRows(binderModel->rows(), 1), markedHere);

            // Then the rest arrive and each look ends as a whole read shows it.
            state->selectFolder(far.id);
            QVERIFY(!state->isNotebookComplete());
            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 60000);
            QCOMPARE(state->notes().size(), notes.size());
            QSet<UuidKey> ids;
            for (const NoteRecord &note : state->notes())
                ids.insert(note.id);
            QCOMPARE(ids.size(), notes.size());
            QTRY_COMPARE(pageIDs(), farOrder);
            QTRY_COMPARE(inspectorNoteCount(), std::optional<QString>(QLocale().toString(farOrder.size())));
            QTRY_COMPARE(noteRows(binderModel->rows(), 1), marked);
            state->toggleTagFilter(QStringLiteral("Marked"));
            QTRY_COMPARE(binderModel->row(rowIndex(binderModel->rows(), BinderListRow::Kind::trashHeader, {})).noteCount, 1);
            QTRY_COMPARE(noteRows(binderModel->rows(), rowIndex(binderModel->rows(), BinderListRow::Kind::folder, unfolded.id) + 1),
                         unfoldedOrder);
            closeAllWindows();
        }

        // Looking wrote no note: the relaunch reads every note, in the same orders.
        const QString store = ProjectLibraryController::projectDataDirectoryURL(made->project.rootURL) + QStringLiteral("/Quillstead.store");
        QCOMPARE(storedNoteCount(store), notes.size());
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QVERIFY(app.showInitialWindows());
            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 60000);
            QCOMPARE(state->notes().size(), notes.size());
            for (int folder = 0; folder < folderCount; ++folder) {
                QList<QUuid> expected = folderOrder(folder);
                expected.removeOne(trashed);
                QCOMPARE(state->noteOrderByFolder().value(folders.at(folder).id), expected);
            }
            QCOMPARE(state->noteOrderByFolder().value(FolderRecord::trashFolderID), QList<QUuid>{trashed});
            closeAllWindows();
        }
    }

    // Return in the binder with nothing selected opens the project's most
    // recent note, which lies in a folder the first screen does not reach.
    void returnWithNothingSelectedOpensTheNewestWhileNotesArrive()
    {
        constexpr int folderNotes = 3000;
        const std::optional<ReopenedProject> made = writeProjectToReopen(QStringLiteral("Newest"), 8, false, folderNotes, 0);
        QVERIFY(made);
        // The last note made is the newest, in the last folder.
        const QUuid newest = made->notes.constLast().id;
        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *binder = window->findChild<BinderListView *>();
        QVERIFY(binder);
        QVERIFY(!state->isNotebookComplete());
        QVERIFY(!state->selectedBinderRowID());
        QVERIFY(std::none_of(state->notes().cbegin(), state->notes().cend(),
                             [&newest](const NoteRecord &note) { return note.id == newest; }));
        binder->setFocus();
        QTest::keyClick(binder, Qt::Key_Return);
        QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(newest));
        QVERIFY(!state->isNotebookComplete());
        QTRY_VERIFY(editorShowing(window, newest));
        QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 60000);
        QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(newest));
        closeAllWindows();
    }

    // The arriving notes' rows come into the outline page a part at a time,
    // each inserted where it belongs: folders (one inside another) whose
    // notes span several parts, and root notes last. At every part the rows
    // in the list stand in their final order, and a wheel turned meanwhile
    // scrolls the list before the rest are in. The binder's rows come so too,
    // its Tags section and Trash from a pass over the notes taken in parts.
    void arrivingRowsComeInPartsWhileInputIsAnswered()
    {
        // Six root folders; the last folder, inside the second, is listed after its notes.
        constexpr int folderNotes = 2450;
        constexpr int rootNotes = 30;
        constexpr int taggedEvery = 7;
        const std::optional<ReopenedProject> made =
            writeProjectToReopen(QStringLiteral("In parts"), 7, true, folderNotes, rootNotes, taggedEvery);
        QVERIFY(made);
        const QList<FolderRecord> &folders = made->folders;
        const QList<NoteRecord> &notes = made->notes;
        // Each folder, its notes newest first, then its subfolder's; the root's last.
        QList<QUuid> order;
        const auto appendFolder = [&](int f) {
            order.append(folders.at(f).id);
            for (int i = folderNotes - 1; i >= 0; --i) {
                if (i % folders.size() == f)
                    order.append(notes.at(i).id);
            }
        };
        for (int f = 0; f < 6; ++f) {
            appendFolder(f);
            if (f == 1)
                appendFolder(6);
        }
        for (int i = folderNotes + rootNotes - 1; i >= folderNotes; --i)
            order.append(notes.at(i).id);

        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *page = window->findChild<ProjectOutlineView *>();
        auto *binder = window->findChild<BinderListView *>();
        QVERIFY(page && binder);
        QVERIFY(!state->isNotebookComplete());
        OutlineListModel *model = page->model();
        OutlineListView *list = page->listView();
        BinderListModel *binderModel = binder->binderModel();
        model->setRowsPerSliceForTesting(100);
        // Ten rows a slice: the pass over the notes then takes 640 a slice.
        binderModel->setRowsPerSliceForTesting(10);
        const auto binderRows = [binderModel] {
            QList<std::pair<QUuid, int>> rows;
            for (const BinderListRow &row : binderModel->rows())
                rows.append({row.id, int(row.kind)});
            return rows;
        };
        QList<QList<std::pair<QUuid, int>>> binderParts;
        QObject::connect(binderModel, &QAbstractItemModel::rowsInserted, binderModel, [&] { binderParts.append(binderRows()); });
        const auto outlineIDs = [model] {
            QList<QUuid> ids;
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->rowForLayout(row).isItem())
                    ids.append(model->rowForLayout(row).id);
            }
            return ids;
        };
        const auto inFinalOrder = [&order](const QList<QUuid> &ids) {
            qsizetype at = 0;
            for (const QUuid &id : ids) {
                while (at < order.size() && order.at(at) != id)
                    ++at;
                if (at++ == order.size())
                    return false;
            }
            return true;
        };
        int parts = 0;
        int partsOutOfOrder = 0;
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [&] {
            if (++parts == 1) {
                const QPointF at = list->viewport()->rect().center();
                QCoreApplication::postEvent(list->viewport(),
                                            new QWheelEvent(at, list->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
                                                            Qt::NoModifier, Qt::NoScrollPhase, false));
            }
            if (!inFinalOrder(outlineIDs()))
                ++partsOutOfOrder;
        });
        std::optional<bool> arrivingWhenAnswered;
        QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, model, [&] {
            if (!arrivingWhenAnswered)
                arrivingWhenAnswered = model->rowsArriving();
        });

        QTRY_VERIFY(state->isNotebookComplete());
        QTRY_COMPARE(outlineIDs(), order);
        QVERIFY(!model->rowsArriving());
        QVERIFY2(parts > 10, qPrintable(QString::number(parts)));
        QCOMPARE(partsOutOfOrder, 0);
        QVERIFY(arrivingWhenAnswered.value_or(false));
        QCOMPARE(page->headerCountLine(), ProjectOutlineView::summaryText(int(folders.size()), int(notes.size())));
        // The subfolder's count line, and the last note's preview once every row is complete.
        QCOMPARE(model->row(rowOf(*model, folders.at(6).id)).detail,
                 QStringLiteral("%1 notes").arg(folderNotes / int(folders.size())));
        QTRY_VERIFY(!model->hasPendingRows());
        QCOMPARE(model->row(model->rowCount() - 1).detail, previewOf(folderNotes));

        // The binder's rows came in parts too, each in its final order, and
        // end as a whole rebuild makes them.
        QTRY_VERIFY(!binderModel->rowsArriving());
        const QList<std::pair<QUuid, int>> streamed = binderRows();
        QVERIFY2(binderParts.size() > 10, qPrintable(QString::number(binderParts.size())));
        for (const QList<std::pair<QUuid, int>> &part : std::as_const(binderParts)) {
            qsizetype at = 0;
            for (const auto &row : part) {
                while (at < streamed.size() && streamed.at(at) != row)
                    ++at;
                QVERIFY(at++ < streamed.size());
            }
        }
        const auto binderFigures = [binderModel] {
            QList<std::tuple<int, QString, int>> rows;
            for (const BinderListRow &row : binderModel->rows())
                rows.append({int(row.kind), row.title, row.noteCount});
            return rows;
        };
        const QList<std::tuple<int, QString, int>> streamedFigures = binderFigures();
        binderModel->scheduleRebuild();
        binderModel->ensureCurrent();
        QCOMPARE(binderRows(), streamed);
        QCOMPARE(binderFigures(), streamedFigures);
        QVERIFY(streamed.size() > folderNotes / 2);
        const int tagged = (folderNotes + rootNotes + taggedEvery - 1) / taggedEvery;
        QVERIFY(streamedFigures.contains({int(BinderListRow::Kind::tag), QStringLiteral("Marked"), tagged}));
        QVERIFY(streamedFigures.contains({int(BinderListRow::Kind::trashHeader), QStringLiteral("Trash"), 0}));

        closeAllWindows();
    }

    // A list view lays out every row again at each insert: a long list
    // streamed in slices reaches it in parts that grow with it, so the rows
    // laid out over all its inserts stay a small multiple of its length
    // (with a part per slice, twenty thousand rows would lay out two million).
    void streamedRowsReachTheListInGrowingParts()
    {
        constexpr int rowCount = 20000;
        AppState state;
        QList<OutlineRow> all(rowCount);
        for (OutlineRow &row : all)
            row.id = QUuid::createUuid();
        OutlineListModel model(&state, [] { return QList<OutlineRow>(); });
        model.setRowStreams([&all] {
            return [&all, next = qsizetype(0)](QList<OutlineRow> &rows, qsizetype count) mutable {
                for (const qsizetype end = std::min(all.size(), next + count); next < end; ++next)
                    rows.append(all.at(next));
                return next == all.size();
            };
        });
        model.setRowsPerSliceForTesting(100);
        qint64 laidOut = 0;
        int parts = 0;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [&] {
            ++parts;
            laidOut += model.rowCount();
        });
        model.scheduleRebuild();
        QTRY_VERIFY_WITH_TIMEOUT(model.rowCount() == rowCount && !model.rowsArriving(), 60000);
        QCOMPARE(model.row(rowCount - 1).id, all.last().id);
        QVERIFY2(parts > 10, qPrintable(QString::number(parts)));
        QVERIFY2(laidOut < 10 * rowCount + 10000, qPrintable(QString::number(laidOut)));
    }

    // The rows a streamed list's slices make wait for their part in room
    // made ahead for the whole part, which the next parts fill again: grown
    // from empty instead, an eighth of a million rows would move to larger,
    // fresh memory several times within a part.
    void aPartsRowsWaitInRoomMadeAhead()
    {
        constexpr int rowCount = 20000;
        AppState state;
        QList<OutlineRow> all(rowCount);
        for (OutlineRow &row : all)
            row.id = QUuid::createUuid();
        OutlineListModel model(&state, [] { return QList<OutlineRow>(); });
        int slices = 0;
        QStringList faults;
        const OutlineRow *room = nullptr;
        model.setRowStreams([&] {
            return [&, next = qsizetype(0)](QList<OutlineRow> &rows, qsizetype count) mutable {
                // A slice under way, not the stream's first part.
                if (model.rowsArriving()) {
                    ++slices;
                    const qsizetype part = std::max(qsizetype(100), qsizetype(model.rowCount()) / 8);
                    if (rows.capacity() < part)
                        faults.append(QStringLiteral("room for %1 of a part of %2").arg(rows.capacity()).arg(part));
                    if (!rows.isEmpty() && rows.constData() != room)
                        faults.append(QStringLiteral("rows moved at %1").arg(rows.size()));
                    room = rows.constData();
                }
                for (const qsizetype end = std::min(all.size(), next + count); next < end; ++next)
                    rows.append(all.at(next));
                return next == all.size();
            };
        });
        model.setRowsPerSliceForTesting(100);
        model.scheduleRebuild();
        QTRY_VERIFY_WITH_TIMEOUT(model.rowCount() == rowCount && !model.rowsArriving(), 60000);
        QVERIFY(slices > 100);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(QStringLiteral("; "))));
    }

    // While arriving rows lay a long list out again, it keeps the place it
    // was scrolled to: the same rows stay in view, and the view never jumps.
    void aLongListKeepsItsPlaceWhileItsRowsArrive()
    {
        constexpr int firstRows = 3000;
        constexpr int rowCount = 9000;
        AppState state;
        QList<OutlineRow> all(rowCount);
        for (OutlineRow &row : all) {
            row.id = QUuid::createUuid();
            row.title = QStringLiteral("Row");
        }
        qsizetype streamed = firstRows;
        OutlineListModel model(&state, [] { return QList<OutlineRow>(); });
        model.setRowStreams([&] {
            return [&, next = qsizetype(0)](QList<OutlineRow> &rows, qsizetype count) mutable {
                for (const qsizetype end = std::min(streamed, next + count); next < end; ++next)
                    rows.append(all.at(next));
                return next == streamed;
            };
        });
        model.setRowsPerSliceForTesting(100);
        OutlineListView view(&model);
        view.resize(320, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto laidOut = [&] {
            return model.rowCount() > 0 && view.visualRect(model.index(model.rowCount() - 1)).isValid();
        };
        model.scheduleRebuild();
        QTRY_VERIFY_WITH_TIMEOUT(model.rowCount() == firstRows && !model.rowsArriving() && laidOut(), 60000);

        QScrollBar *const bar = view.verticalScrollBar();
        bar->setValue(bar->maximum() * 2 / 3);
        const int place = bar->value();
        const int rowInView = view.indexAt(QPoint(10, 10)).row();
        QVERIFY(rowInView > 1500);
        QStringList moves;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, &view, [&] {
            if (bar->value() != place)
                moves.append(QString::number(bar->value()));
        });
        watch.start();
        streamed = rowCount;
        model.scheduleRebuild();
        QTRY_VERIFY_WITH_TIMEOUT(model.rowCount() == rowCount && !model.rowsArriving() && laidOut(), 60000);
        watch.stop();
        QVERIFY2(moves.isEmpty(), qPrintable(moves.mid(0, 5).join(QLatin1Char(' '))));
        QCOMPARE(bar->value(), place);
        QCOMPARE(view.indexAt(QPoint(10, 10)).row(), rowInView);

        // Going to a row while a layout is pending lays the list out first.
        emit model.layoutChanged();
        const QModelIndex last = model.index(rowCount - 1);
        view.scrollTo(last);
        QVERIFY(view.viewport()->rect().contains(view.visualRect(last)));
    }

    // Launching into a project shows its outline page while every note's
    // preview is still being read: the rows in view are read one by one and
    // painted with theirs, the rest fill in when the read lands. A preview
    // changed meanwhile shows its new text, an empty one leaves its row a
    // line shorter, and scrolling to the end shows the last notes' previews.
    void launchShowsEveryPreviewOnceRead_data()
    {
        QTest::addColumn<bool>("changeMeanwhile");
        // Without a change, nothing rebuilds the rows: the read's arrival completes them.
        QTest::newRow("as stored") << false;
        QTest::newRow("a preview changed meanwhile") << true;
    }

    void launchShowsEveryPreviewOnceRead()
    {
        QFETCH(bool, changeMeanwhile);
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        const Result<QuillProjectRecord> project
            = ProjectLibraryController::createProject(QStringLiteral("Long outline ") + QTest::currentDataTag(), std::nullopt);
        QVERIFY(project);
        FolderRecord folder;
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Chapters");
        folder.createdAt = QDateTime::currentDateTimeUtc().addDays(-1);
        constexpr int noteCount = 400;
        QList<NoteRecord> notes;
        for (int i = 0; i < noteCount; ++i) {
            NoteRecord note;
            note.id = QUuid::createUuid();
            note.folderID = folder.id;
            note.title = QStringLiteral("Note %1").arg(i);
            note.body = bodyOf(i);
            note.createdAt = note.updatedAt = folder.createdAt.addSecs(i);
            notes.append(note);
        }
        // The notes listed first (newest first) are in view at launch.
        const int blank = noteCount - 2;
        const int changed = noteCount - 3;
        notes[blank].body.clear();
        {
            PersistenceController writer(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
            QVERIFY(writer.save({{folder}, notes, std::nullopt}));
        }
        defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(project->id));
        defaults.setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("lastProject"));

        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *page = window->findChild<ProjectOutlineView *>();
        QVERIFY(page);
        OutlineListModel *model = page->model();
        // The previews' read reports on this thread: nothing has taken it yet.
        QVERIFY(state->bodyPrefixesPending());
        QVERIFY(model->hasPendingRows());
        if (changeMeanwhile) {
            QVERIFY(state->updateNote(notes[changed].id, notes[changed].title, QStringLiteral("Changed meanwhile"),
                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        }

        const QHash<QString, QString> expected = [&] {
            QHash<QString, QString> byTitle;
            for (int i = 0; i < noteCount; ++i)
                byTitle.insert(notes[i].title, i == changed && changeMeanwhile ? QStringLiteral("Changed meanwhile") : i == blank ? QString() : previewOf(i));
            return byTitle;
        }();

        // The first paint shows the rows in view with their previews, before the read is in.
        const QImage first = page->grab().toImage();
        QVERIFY(state->bodyPrefixesPending());
        int firstNote = 0;
        while (firstNote < model->rowCount() && model->row(firstNote).kind != OutlineRow::Kind::note)
            ++firstNote;
        for (int row = firstNote; row < firstNote + 3; ++row) {
            QCOMPARE(model->row(row).detail, expected.value(model->row(row).title));
            if (!model->row(row).detail.isEmpty())
                QVERIFY2(RenderChecks::showsLegibleInk(first, previewLine(*page, row), 40), qPrintable(model->row(row).title));
        }
        QVERIFY(model->row(model->rowCount() - 1).detailPending);

        // Every row gets its preview once the read lands.
        QTRY_VERIFY(!model->hasPendingRows());
        QVERIFY(!state->bodyPrefixesPending());
        model = page->model();
        QCOMPARE(model->rowCount(), noteCount + 2);
        // Rows out of view give their titles to the accessibility tree too.
        QAccessibleInterface *accessibleList = QAccessible::queryAccessibleInterface(page->listView());
        QVERIFY(accessibleList && accessibleList->childCount() == model->rowCount());
        const QHash<QUuid, QString> titles = [&] {
            QHash<QUuid, QString> byID;
            for (const NoteRecord &note : notes)
                byID.insert(note.id, note.title);
            return byID;
        }();
        for (const int row : {model->rowCount() - 1, model->rowCount() / 2}) {
            const QString title = accessibleList->child(row)->text(QAccessible::Name);
            QCOMPARE(title, titles.value(model->rowForLayout(row).id));
        }
        for (int row = 2; row < model->rowCount(); ++row)
            QCOMPARE(model->row(row).detail, expected.value(model->row(row).title, QStringLiteral("(none)")));
        OutlineListView *list = page->listView();
        QTRY_VERIFY(list->visualRect(model->index(rowOf(*model, notes[blank].id), 0)).height()
                    < list->visualRect(model->index(rowOf(*model, notes[blank - 2].id), 0)).height());

        // The end of the list: the last rows, with their previews drawn.
        list->scrollToBottom();
        QTRY_COMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        const int lastRow = model->rowCount() - 1;
        const QRect lastRect = list->visualRect(model->index(lastRow, 0));
        QVERIFY(list->viewport()->rect().contains(lastRect));
        const QImage end(renderToPng(page, QStringLiteral("outline-end-after-previews-%1").arg(int(changeMeanwhile))));
        for (int row = lastRow; row > lastRow - 3; --row) {
            QVERIFY(!model->row(row).detail.isEmpty());
            QVERIFY2(RenderChecks::showsLegibleInk(end, previewLine(*page, row), 40), qPrintable(model->row(row).title));
        }

        closeAllWindows();
    }

    // A big project opened from the projects browser while another project
    // is open takes the launch's way: the window shows it before the rest of
    // its notes and its check's verdict are in. Typing there at once is
    // answered, and its draft written without waiting for either; every note
    // then arrives and the draft is in the store. Quitting right after
    // typing loses nothing either.
    void bigProjectOpenedFromTheBrowserBesideAnother()
    {
        constexpr int noteCount = 30000;
        const std::optional<ReopenedProject> first = writeProjectToReopen(QStringLiteral("Open first"), 1, false, 3, 0);
        QVERIFY(first);
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setBool(SettingsKeyRegistry::confirmBeforeOpeningProject, false);
        const std::optional<BigProject> made = writeBigProject(QStringLiteral("Big"), QStringLiteral("Typed into"), noteCount);
        QVERIFY(made);
        const QuillProjectRecord *big = &made->project;
        const QString &store = made->store;
        const NoteRecord &typed = made->note;
        defaults.setString(QStringLiteral("session.lastOpenedNoteID.") + JsonCodec::uuidString(big->id), JsonCodec::uuidString(typed.id));
        defaults.setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("lastNote"));

        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            QCOMPARE(state->currentProject()->id, first->project.id);
            state->presentProjectsBrowser();
            auto *root = window->findChild<RootContentView *>();
            QTRY_VERIFY(root && root->projectsBrowser());
            ProjectsBrowserView *browser = root->projectsBrowser();
            const QModelIndex tile = browser->tileModel()->indexOfProject(big->id);
            QVERIFY(tile.isValid());
            QWidget *grid = browser->projectGrid()->viewport();
            const QPoint centre = browser->projectGrid()->visualRect(tile).center();
            QTest::mouseClick(grid, Qt::LeftButton, {}, centre);
            QElapsedTimer opening;
            opening.start();
            QTest::mouseDClick(grid, Qt::LeftButton, {}, centre);
            qInfo("opened beside another in %lld ms", opening.elapsed());
            QCOMPARE(state->currentProject()->id, big->id);
            // Neither the rest of the notes nor the verdict was waited for.
            QVERIFY(!state->isNotebookComplete());
            QVERIFY(!state->isProjectStoreChecked());

            // Keys pressed at once are answered while the notes still arrive.
            QTRY_VERIFY(editorShowing(window, typed.id));
            QuillsteadTextView *text = editorShowing(window, typed.id);
            std::optional<bool> arrivingWhenTyped;
            QObject::connect(text->document(), &QTextDocument::contentsChanged, text, [&] {
                if (!arrivingWhenTyped)
                    arrivingWhenTyped = !state->isNotebookComplete();
            });
            for (const QChar c : QStringLiteral("Typed at once. "))
                QCoreApplication::postEvent(text, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
            QTRY_VERIFY(text->toPlainText().contains(QStringLiteral("Typed at once. ")));
            QVERIFY(arrivingWhenTyped.value_or(false));
            if (!state->isNotebookComplete()) {
                state->flushNoteDrafts(typed.id);
                QVERIFY(!state->isNotebookComplete());
            }

            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 60000);
            QCOMPARE(state->notes().size(), noteCount);
            const auto binderNotes = [window] {
                const auto &rows = window->findChild<BinderListView *>()->binderModel()->rows();
                return int(std::count_if(rows.cbegin(), rows.cend(),
                                         [](const BinderListRow &row) { return row.kind == BinderListRow::Kind::note; }));
            };
            QTRY_COMPARE_WITH_TIMEOUT(binderNotes(), noteCount, 60000);
            QTRY_VERIFY(state->isProjectStoreChecked());
            state->flushNoteDrafts(typed.id);
            QVERIFY(storedText(store, typed.id, "body").contains(QStringLiteral("Typed at once. ")));

            closeAllWindows();
        }

        // Relaunched into it: typed, written and quit before either arrives.
        {
            std::optional<QuillsteadApp> app(std::in_place);
            AppState *state = app->environment().appState;
            QPointer<SceneWindow> window = app->showInitialWindows();
            QVERIFY(window);
            QCOMPARE(state->currentProject()->id, big->id);
            QuillsteadTextView *text = editorShowing(window, typed.id);
            QVERIFY(text);
            text->setFocus();
            text->moveCursor(QTextCursor::End);
            QTest::keyClicks(text, QStringLiteral(" Then quit."));
            state->flushNoteDrafts(typed.id);
            QVERIFY(!state->isNotebookComplete());
            QVERIFY(!state->isProjectStoreChecked());
            closeAllWindows();
            app.reset();
        }
        QVERIFY(storedText(store, typed.id, "body").endsWith(QStringLiteral(" Then quit.")));

        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            QTRY_VERIFY(editorShowing(window, typed.id));
            const QString shown = editorShowing(window, typed.id)->toPlainText();
            QVERIFY(shown.contains(QStringLiteral("Typed at once. ")));
            QVERIFY(shown.endsWith(QStringLiteral(" Then quit.")));
            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 60000);
            QCOMPARE(state->notes().size(), noteCount);
            closeAllWindows();
        }
        QCOMPARE(storedNoteCount(store), noteCount);
    }

    // A note renamed in the binder's own name field while a big project's
    // notes arrive: the field stays open and keeps the keyboard while rows
    // arrive and merge under it, and the name typed stands once every note
    // is in, in the store and after a relaunch.
    void renameFieldTypedIntoWhileNotesArrive()
    {
        constexpr int noteCount = 30000;
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        const std::optional<BigProject> made = writeBigProject(QStringLiteral("Named while arriving"), QStringLiteral("First"), noteCount);
        QVERIFY(made);
        defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(made->project.id));
        defaults.setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("lastProject"));
        const QString title = QStringLiteral("Typed while the rest arrive");
        const auto binderTitle = [](BinderListView *binder, const QUuid &id) {
            for (const BinderListRow &row : binder->binderModel()->rows()) {
                if (row.kind == BinderListRow::Kind::note && row.id == id)
                    return row.title;
            }
            return QString();
        };
        QUuid renamed;
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            auto *binder = window->findChild<BinderListView *>();
            QVERIFY(binder);
            QVERIFY(!state->isNotebookComplete());
            const QList<BinderListRow> rows = binder->binderModel()->rows();
            const auto firstNote = std::find_if(rows.cbegin(), rows.cend(),
                                                [](const BinderListRow &row) { return row.kind == BinderListRow::Kind::note; });
            QVERIFY(firstNote != rows.cend());
            renamed = firstNote->id;
            const QRect rowRect = binder->visualRect(binder->binderModel()->index(int(firstNote - rows.cbegin()), 0));
            QTest::mouseClick(binder->viewport(), Qt::LeftButton, {}, rowRect.center());
            QTRY_COMPARE(state->selectedNoteID(), std::optional<QUuid>(renamed));
            QTest::keyClick(binder, Qt::Key_F2);
            QPointer<BinderRowNameEditor> field = binder->findChild<BinderRowNameEditor *>();
            QVERIFY(field && field->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), field.data());
            QVERIFY(!state->isNotebookComplete());

            // A letter a turn while the rest arrive and merge.
            qsizetype typed = 0;
            QDeadlineTimer deadline(120'000);
            while (!state->isNotebookComplete() && !deadline.hasExpired()) {
                if (typed < title.size())
                    QTest::keyClicks(field, title.mid(typed++, 1));
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QVERIFY2(field && field->isVisible(), qPrintable(QStringLiteral("gone after %1 letters").arg(typed)));
                QCOMPARE(QApplication::focusWidget(), field.data());
            }
            QVERIFY(state->isNotebookComplete());
            QVERIFY(typed > 0);
            QTest::keyClicks(field, title.mid(typed));
            QCOMPARE(field->text(), title);
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_VERIFY(!field);
            QCOMPARE(QApplication::focusWidget(), binder);
            QCOMPARE(state->selectedNote()->title, title);
            QTRY_COMPARE(binderTitle(binder, renamed), title);
            QTRY_COMPARE_WITH_TIMEOUT(storedText(made->store, renamed, "title"), title, 60000);
            closeAllWindows();
        }
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 60000);
            QCOMPARE(state->notes().size(), noteCount);
            const auto note = std::find_if(state->notes().cbegin(), state->notes().cend(),
                                           [&renamed](const NoteRecord &each) { return each.id == renamed; });
            QVERIFY(note != state->notes().cend());
            QCOMPARE(note->title, title);
            QTRY_COMPARE(binderTitle(window->findChild<BinderListView *>(), renamed), title);
            closeAllWindows();
        }
        QCOMPARE(storedNoteCount(made->store), noteCount);
    }

    // Switching to another project, or quitting, while the rest of a big
    // project's notes are being merged stops the merge instead of waiting for
    // it: nothing of it reaches the project opened next, the store is left as
    // it was, and the next launch has every note.
    void switchingOrQuittingWhileTheNotesMerge()
    {
        constexpr int noteCount = 30000;
        const std::optional<ReopenedProject> small = writeProjectToReopen(QStringLiteral("Small"), 1, false, 3, 0);
        QVERIFY(small);
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setBool(SettingsKeyRegistry::confirmBeforeOpeningProject, false);
        const std::optional<BigProject> made = writeBigProject(QStringLiteral("Merging"), QStringLiteral("First"), noteCount);
        QVERIFY(made);
        const QuillProjectRecord *big = &made->project;
        const QString &store = made->store;
        const auto storeBytes = [&store] {
            QFile file(store);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray stored = storeBytes();
        QVERIFY(!stored.isEmpty());
        const auto reopenBig = [&defaults, &big] {
            defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(big->id));
        };
        bool merging = false;
        NotesMergeWatch watch([&merging] { merging = true; });

        // Switched to the small project from the browser.
        reopenBig();
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            QCOMPARE(state->currentProject()->id, big->id);
            state->presentProjectsBrowser();
            auto *root = window->findChild<RootContentView *>();
            QTRY_VERIFY(root && root->projectsBrowser());
            ProjectsBrowserView *browser = root->projectsBrowser();
            const QModelIndex tile = browser->tileModel()->indexOfProject(small->project.id);
            QVERIFY(tile.isValid());
            QWidget *grid = browser->projectGrid()->viewport();
            const QPoint centre = browser->projectGrid()->visualRect(tile).center();
            QTest::mouseClick(grid, Qt::LeftButton, {}, centre);
            QVERIFY(QTest::qWaitFor([&merging] { return merging; }, 60000));
            QVERIFY(!state->isNotebookComplete());
            QElapsedTimer switching;
            switching.start();
            QTest::mouseDClick(grid, Qt::LeftButton, {}, centre);
            qInfo("switched away while merging in %lld ms", switching.elapsed());
            QCOMPARE(state->currentProject()->id, small->project.id);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(state->notes().size(), small->notes.size());
            QVERIFY(state->isNotebookComplete());
            closeAllWindows();
        }

        // Quit.
        reopenBig();
        merging = false;
        {
            std::optional<QuillsteadApp> app(std::in_place);
            AppState *state = app->environment().appState;
            QVERIFY(app->showInitialWindows());
            QCOMPARE(state->currentProject()->id, big->id);
            QVERIFY(QTest::qWaitFor([&merging] { return merging; }, 60000));
            QVERIFY(!state->isNotebookComplete());
            QElapsedTimer quitting;
            quitting.start();
            closeAllWindows();
            app.reset();
            qInfo("quit while merging in %lld ms", quitting.elapsed());
        }
        QVERIFY(storeBytes() == stored);

        reopenBig();
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QVERIFY(app.showInitialWindows());
            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 60000);
            QCOMPARE(state->notes().size(), noteCount);
            closeAllWindows();
        }
        QCOMPARE(storedNoteCount(store), noteCount);
    }

    // A project of as many notes as QUILLSTEAD_BIG_STORE_NOTES says (the
    // suite's "bigstore" test asks for 250,000; a million runs by hand):
    // its window appears while the notes are read; switching to another
    // project or quitting right then stops the reads rather than waiting for
    // them. Left open, every note arrives, the binder and the outline page
    // show the last ones when scrolled to the end, and the store still holds
    // them all.
    void projectOfManyNotes()
    {
        const int noteCount = qEnvironmentVariableIntValue("QUILLSTEAD_BIG_STORE_NOTES");
        if (noteCount < 2000)
            QSKIP("Run by the bigstore test.");
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Million"), std::nullopt);
        const Result<QuillProjectRecord> other = ProjectLibraryController::createProject(QStringLiteral("Small"), std::nullopt);
        QVERIFY(project && other);
        const QString data = ProjectLibraryController::projectDataDirectoryURL(project->rootURL);
        FolderRecord trash;
        trash.id = FolderRecord::trashFolderID;
        trash.name = QStringLiteral("Trash");
        trash.createdAt = QDateTime::currentDateTimeUtc().addDays(-31);
        QList<FolderRecord> folders;
        for (int f = 0; f < 8; ++f) {
            FolderRecord folder;
            folder.id = QUuid::createUuid();
            folder.name = QStringLiteral("Folder %1").arg(f);
            folder.createdAt = QDateTime::currentDateTimeUtc().addDays(-30).addSecs(f);
            folders.append(folder);
        }
        {
            NoteRecord note;
            note.id = QUuid::createUuid();
            note.folderID = folders.first().id;
            note.title = QStringLiteral("Written by the app");
            note.body = bodyOf(0);
            note.createdAt = note.updatedAt = folders.first().createdAt;
            PersistenceController writer(data);
            QVERIFY(writer.save({QList<FolderRecord>{trash} + folders, {note}, std::nullopt}));
        }
        QElapsedTimer generating;
        generating.start();
        const QString added = GeneratedNotes::addPlainNotes(data + QStringLiteral("/Quillstead.store"), noteCount - 1);
        QVERIFY2(added.isEmpty(), qPrintable(added));
        qInfo("made the store in %lld ms", generating.elapsed());
        {
            PersistenceController writer(ProjectLibraryController::projectDataDirectoryURL(other->rootURL));
            QVERIFY(writer.save({{}, {}, std::nullopt}));
        }
        defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(project->id));
        defaults.setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("lastProject"));
        // How long switching away and quitting took, each right after the window appeared.
        qint64 switchedMs = 0;
        qint64 quitMs = 0;

        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            QCOMPARE(state->currentProject()->id, project->id);
            QVERIFY(!state->isNotebookComplete());
            QVERIFY(window->findChild<BinderListView *>()->binderModel()->rowCount() > folders.size());
            QElapsedTimer switching;
            switching.start();
            state->openProject(other->id, false);
            switchedMs = switching.elapsed();
            QCOMPARE(state->currentProject()->id, other->id);

            qInfo("switched away in %lld ms", switchedMs);
            closeAllWindows();
        }
        defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(project->id));
        {
            std::optional<QuillsteadApp> app(std::in_place);
            AppState *state = app->environment().appState;
            QVERIFY(app->showInitialWindows());
            QCOMPARE(state->currentProject()->id, project->id);
            QVERIFY(!state->isNotebookComplete());
            QElapsedTimer quitting;
            quitting.start();
            closeAllWindows();
            app.reset();
            quitMs = quitting.elapsed();
            qInfo("quit in %lld ms", quitMs);
        }

        {
            QElapsedTimer arriving;
            arriving.start();
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            QCOMPARE(state->currentProject()->id, project->id);
            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 180000);
            // Neither waited for the notes' whole read, which this launch did.
            const qint64 arrivedMs = arriving.elapsed();
            QVERIFY2(std::max(switchedMs, quitMs) < arrivedMs / 2,
                     qPrintable(QStringLiteral("%1, %2 against %3").arg(switchedMs).arg(quitMs).arg(arrivedMs)));
            QCOMPARE(state->notes().size(), noteCount);
            auto *page = window->findChild<ProjectOutlineView *>();
            auto *binder = window->findChild<BinderListView *>();
            QVERIFY(page && binder);
            const auto binderNotes = [binder] {
                const auto &rows = binder->binderModel()->rows();
                return int(std::count_if(rows.cbegin(), rows.cend(),
                                         [](const BinderListRow &row) { return row.kind == BinderListRow::Kind::note; }));
            };
            const auto outlineNotes = [page] {
                int notes = 0;
                for (int row = 0; row < page->model()->rowCount(); ++row)
                    notes += page->model()->rowForLayout(row).kind == OutlineRow::Kind::note;
                return notes;
            };
            QTRY_COMPARE_WITH_TIMEOUT(binderNotes(), noteCount, 60000);
            QTRY_COMPARE_WITH_TIMEOUT(outlineNotes(), noteCount, 60000);
            qInfo("every note in the lists %lld ms after launch", arriving.elapsed());

            // The ends of both lists: their last notes drawn.
            binder->scrollToBottom();
            OutlineListView *list = page->listView();
            // A list this long is laid out a batch per turn: going to its
            // last row lays the rest out first.
            const QModelIndex outlineLast = page->model()->index(page->model()->rowCount() - 1, 0);
            list->scrollTo(outlineLast, QAbstractItemView::PositionAtBottom);
            QTRY_COMPARE(binder->verticalScrollBar()->value(), binder->verticalScrollBar()->maximum());
            QTRY_VERIFY(list->viewport()->rect().contains(list->visualRect(outlineLast)));
            const QImage end(renderToPng(window, QStringLiteral("million-notes-end")));
            const QModelIndex binderLast = binder->binderModel()->index(binder->binderModel()->rowCount() - 1, 0);
            const QRect binderRow = binder->visualRect(binderLast);
            QVERIFY(binder->viewport()->rect().contains(binderRow));
            QVERIFY(RenderChecks::showsLegibleInk(end, QRect(binder->viewport()->mapTo(window, binderRow.topLeft()), binderRow.size()), 40));
            const QRect outlineRow = list->visualRect(outlineLast);
            QVERIFY(list->viewport()->rect().contains(outlineRow));
            QVERIFY(RenderChecks::showsLegibleInk(end, QRect(list->viewport()->mapTo(window, outlineRow.topLeft()), outlineRow.size()), 40));

            closeAllWindows();
        }
        QCOMPARE(storedNoteCount(data + QStringLiteral("/Quillstead.store")), noteCount);
    }
};

QUILLSTEAD_TEST_MAIN(OutlineBeforePreviewsTest)
#include "tst_OutlineBeforePreviews.moc"
