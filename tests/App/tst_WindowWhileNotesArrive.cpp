#include "support/RenderChecks.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Outline/FolderOutlineView.h"
#include "Views/Outline/OutlineListModel.h"
#include "Views/Outline/OutlineListView.h"
#include "Views/Outline/ProjectOutlineView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Window/ContentView.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// A project of `folderCount` folders, `noteCount` notes given to them in
// turn, each a second newer than the one before, reopened at the next
// launch on the note `lastNote` (its number), whose folder then opens, or
// without one on the project's page.
struct ReopenedProject {
    QuillProjectRecord project;
    QList<FolderRecord> folders;
    QList<NoteRecord> notes;
};

std::optional<ReopenedProject> writeProjectToReopen(int folderCount, int noteCount, std::optional<int> lastNote)
{
    UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
    defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Arriving"), std::nullopt);
    if (!project)
        return std::nullopt;
    ReopenedProject made{*project, {}, {}};
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-30);
    FolderRecord trash;
    trash.id = FolderRecord::trashFolderID;
    trash.name = QStringLiteral("Trash");
    trash.createdAt = base;
    for (int f = 0; f < folderCount; ++f) {
        FolderRecord folder;
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Folder %1").arg(f);
        folder.createdAt = base.addSecs(f + 1);
        made.folders.append(folder);
    }
    for (int i = 0; i < noteCount; ++i) {
        NoteRecord note;
        note.id = QUuid::createUuid();
        note.folderID = made.folders.at(i % folderCount).id;
        note.title = QStringLiteral("Note %1").arg(i);
        note.body = QStringLiteral("Body of note %1").arg(i);
        note.createdAt = note.updatedAt = base.addSecs(100 + i);
        made.notes.append(note);
    }
    PersistenceController writer(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
    if (!writer.save({QList<FolderRecord>{trash} + made.folders, made.notes, std::nullopt}))
        return std::nullopt;
    const QString projectID = JsonCodec::uuidString(project->id);
    defaults.setString(QStringLiteral("session.lastOpenedProjectID"), projectID);
    defaults.setString(QStringLiteral("settings.general.launchDestination"),
                       lastNote ? QStringLiteral("lastNote") : QStringLiteral("lastProject"));
    if (lastNote)
        defaults.setString(QStringLiteral("session.lastOpenedNoteID.") + projectID, JsonCodec::uuidString(made.notes.at(*lastNote).id));
    return made;
}

int binderRowOf(const BinderListModel &model, const QUuid &id)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.row(row).id == id)
            return row;
    }
    return -1;
}

int outlineRowOf(const OutlineListModel &model, const QUuid &id)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.rowForLayout(row).id == id)
            return row;
    }
    return -1;
}

// Moves the binder's row to the Trash through its context menu.
void moveToTrashThroughMenu(BinderListView *binder, int row)
{
    binder->showRowMenu(row);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    const QList<QAction *> actions = menu->actions();
    const auto trash = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *action) {
        return action->text() == QStringLiteral("Move to Trash");
    });
    QVERIFY(trash != actions.cend());
    (*trash)->trigger();
    menu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

} // namespace

class WindowWhileNotesArriveTest : public QObject {
    Q_OBJECT
private slots:
    // Reopened on a note some 90 rows into its folder, which shows its first
    // notes and that one while the rest arrive; the binder opens on the
    // note. When the rest arrive, the folder fills above the note, between it
    // and the rows above it, and above what the binder shows when scrolled
    // past it to the next folder: the note, or when scrolled past it the row
    // at the top of the binder, stays where it is on screen as long as the
    // user asks for nothing.
    // Opening a note elsewhere (as a link does) then brings it into view.
    void binderKeepsItsPlaceWhileTheNotesArrive_data()
    {
        QTest::addColumn<bool>("scrolledPastTheFolder");
        QTest::newRow("as launched") << false;
        QTest::newRow("scrolled past the open folder") << true;
    }

    void binderKeepsItsPlaceWhileTheNotesArrive()
    {
        QFETCH(bool, scrolledPastTheFolder);
        constexpr int folderCount = 60;
        constexpr int noteCount = 6000;
        // The first folder's notes are listed newest first.
        const int shownNote = noteCount - folderCount * 90;
        const std::optional<ReopenedProject> made = writeProjectToReopen(folderCount, noteCount, shownNote);
        QVERIFY(made);

        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *binder = window->findChild<BinderListView *>();
        QVERIFY(binder);
        BinderListModel *model = binder->binderModel();
        const auto rowOf = [model](const QUuid &id) { return binderRowOf(*model, id); };
        QVERIFY(!state->isNotebookComplete());
        const QUuid shownID = made->notes.at(shownNote).id;
        QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(shownID));
        QVERIFY(state->expandedFolderIDs().contains(made->folders.first().id));
        // The binder opens on the note shown.
        QVERIFY(binder->viewport()->rect().contains(binder->visualRect(model->index(rowOf(shownID)))));
        // Every root folder is open; the next one has no notes here yet.
        const QUuid nextFolder = made->folders.at(1).id;
        if (scrolledPastTheFolder) {
            QVERIFY(rowOf(nextFolder) > rowOf(shownID));
            binder->scrollTo(model->index(rowOf(nextFolder)), QAbstractItemView::PositionAtTop);
        }
        const QModelIndex top = binder->indexAt(QPoint(0, 0));
        QVERIFY(top.isValid());
        if (scrolledPastTheFolder)
            QCOMPARE(model->row(top.row()).id, nextFolder);
        else
            QVERIFY(rowOf(shownID) > top.row() + 1);
        const QUuid heldID = scrolledPastTheFolder ? nextFolder : shownID;
        const int heldY = binder->visualRect(model->index(rowOf(heldID))).top();
        const int firstScreenRows = rowOf(shownID);
        QVERIFY(!state->isNotebookComplete());

        // The rows of the last part may still be on their way in.
        QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete() && !model->rowsArriving() && model->rowCount() > noteCount, 60000);
        // The folder filled above the note, between it and the rows shown above it.
        QVERIFY(rowOf(shownID) > firstScreenRows);
        const QModelIndex held = model->index(rowOf(heldID));
        // Where it was, or as near as the binder's pane, which settles its
        // height meanwhile, lets the note be seen whole.
        const int heldHeight = binder->visualRect(held).height();
        QCOMPARE(binder->visualRect(held).top(),
                 scrolledPastTheFolder ? heldY : std::min(heldY, binder->viewport()->height() - heldHeight));
        // It is drawn there (the top row may be cut: then the one below it).
        const QModelIndex drawn = held.row() == binder->indexAt(QPoint(0, 0)).row() ? model->index(held.row() + 1) : held;
        const QImage shown = binder->grab().toImage();
        const QRect drawnRect = binder->visualRect(drawn).translated(binder->viewport()->pos());
        QVERIFY(binder->viewport()->geometry().contains(drawnRect));
        QVERIFY(RenderChecks::showsLegibleInk(shown, drawnRect, 40));

        const QUuid far = made->notes.at(folderCount * 10 + 4).id;
        state->openNote(far);
        QTRY_VERIFY(rowOf(far) >= 0 && binder->viewport()->rect().contains(binder->visualRect(model->index(rowOf(far)))));
        closeAllWindows();
    }

    // Reopened on the project's page, the first folder goes to the Trash
    // through the binder's menu while its notes and the others' arrive: the
    // binder stays where it was, at its top or on the row at its top, as
    // nothing asked it to scroll.
    void binderKeepsItsPlaceWhenAFolderGoesToTheTrash_data()
    {
        QTest::addColumn<int>("scrolledBy");
        QTest::addColumn<bool>("nextFolderAtTop");
        QTest::addColumn<bool>("selectionPublishedAgain");
        QTest::newRow("at its top") << 0 << false << false;
        QTest::newRow("scrolled a little way down") << 10 << false << false;
        QTest::newRow("scrolled to the next folder") << 0 << true << false;
        // The project's page picked again: the same selection, not a move to show.
        QTest::newRow("scrolled, the page picked again") << 0 << true << true;
    }

    void binderKeepsItsPlaceWhenAFolderGoesToTheTrash()
    {
        QFETCH(int, scrolledBy);
        QFETCH(bool, nextFolderAtTop);
        QFETCH(bool, selectionPublishedAgain);
        constexpr int folderCount = 60;
        constexpr int noteCount = 6000;
        const std::optional<ReopenedProject> made = writeProjectToReopen(folderCount, noteCount, std::nullopt);
        QVERIFY(made);

        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *binder = window->findChild<BinderListView *>();
        QVERIFY(binder);
        BinderListModel *model = binder->binderModel();
        QScrollBar *bar = binder->verticalScrollBar();
        QVERIFY(!state->isNotebookComplete());
        const QUuid firstFolder = made->folders.first().id;
        const QUuid nextFolder = made->folders.at(1).id;
        const int folderRow = binderRowOf(*model, firstFolder);
        QVERIFY(folderRow > 0);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(model->row(binder->indexAt(QPoint(0, 0)).row()).kind, BinderListRow::Kind::projectRoot);
        if (scrolledBy)
            bar->setValue(scrolledBy);
        if (nextFolderAtTop)
            binder->scrollTo(model->index(binderRowOf(*model, nextFolder)), QAbstractItemView::PositionAtTop);
        const QModelIndex top = binder->indexAt(QPoint(0, 0));
        QVERIFY(top.isValid());
        const BinderListRow topRow = model->row(top.row());
        QCOMPARE(topRow.kind, nextFolderAtTop ? BinderListRow::Kind::folder : BinderListRow::Kind::projectRoot);
        const int topY = binder->visualRect(top).top();
        const int place = bar->value();

        if (selectionPublishedAgain)
            state->selectProjectRoot();
        moveToTrashThroughMenu(binder, folderRow);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!state->isNotebookComplete());

        QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete() && !model->rowsArriving(), 60000);
        QVERIFY(binderRowOf(*model, firstFolder) < 0 || binderRowOf(*model, firstFolder) > binderRowOf(*model, nextFolder));
        const QModelIndex after = binder->indexAt(QPoint(0, 0));
        QVERIFY(after.isValid());
        QCOMPARE(model->row(after.row()).id, topRow.id);
        QCOMPARE(binder->visualRect(after).top(), topY);
        if (!nextFolderAtTop)
            QCOMPARE(bar->value(), place);
        // The row is drawn there.
        const QImage shown = binder->grab().toImage();
        const QRect topRect = binder->visualRect(after).translated(binder->viewport()->pos()).intersected(binder->viewport()->geometry());
        QVERIFY(RenderChecks::showsLegibleInk(shown, topRect, 40));
        closeAllWindows();
    }

    // Reopened on the project's page, Ctrl+N while the notes arrive: the new
    // note, at the binder's end below every folder, is brought into view, and
    // stays there as the folders fill above it.
    void aNoteMadeWhileTheNotesArriveIsShownInTheBinder()
    {
        constexpr int folderCount = 60;
        constexpr int noteCount = 6000;
        QVERIFY(writeProjectToReopen(folderCount, noteCount, std::nullopt));

        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *binder = window->findChild<BinderListView *>();
        QVERIFY(binder);
        BinderListModel *model = binder->binderModel();
        QVERIFY(!state->isNotebookComplete());
        QCOMPARE(binder->verticalScrollBar()->value(), 0);

        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(state->selectedNote());
        const QUuid made = state->selectedNote()->id;
        QVERIFY(!state->isNotebookComplete());
        const auto shown = [&] {
            const int row = binderRowOf(*model, made);
            return row >= 0 && binder->viewport()->rect().contains(binder->visualRect(model->index(row)));
        };
        QTRY_VERIFY(shown());

        QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete() && !model->rowsArriving() && model->rowCount() > noteCount, 60000);
        QVERIFY(shown());
        const QModelIndex row = model->index(binderRowOf(*model, made));
        const QImage drawn = binder->grab().toImage();
        QVERIFY(RenderChecks::showsLegibleInk(drawn, binder->visualRect(row).translated(binder->viewport()->pos()), 40));
        closeAllWindows();
    }

    // Reopened on the project's page, scrolled down to the second folder
    // while the first one's notes arrive above it: the row at the top of the
    // page stays there, at the same height.
    void outlinePageKeepsItsPlaceWhileTheNotesArrive()
    {
        constexpr int folderCount = 60;
        constexpr int noteCount = 6000;
        const std::optional<ReopenedProject> made = writeProjectToReopen(folderCount, noteCount, std::nullopt);
        QVERIFY(made);

        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *page = window->findChild<ProjectOutlineView *>();
        QVERIFY(page && page->isVisible());
        OutlineListModel *model = page->model();
        OutlineListView *list = page->listView();
        QVERIFY(!state->isNotebookComplete());
        const QUuid secondFolder = made->folders.at(1).id;
        const int folderRow = outlineRowOf(*model, secondFolder);
        QVERIFY(folderRow > 1);
        list->scrollTo(model->index(folderRow), QAbstractItemView::PositionAtTop);
        const QModelIndex top = list->indexAt(QPoint(0, 0));
        QCOMPARE(top.row(), folderRow);
        const int topY = list->visualRect(top).top();
        QVERIFY(!state->isNotebookComplete());

        QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete() && !model->rowsArriving(), 60000);
        QTRY_VERIFY(!model->hasPendingRows());
        QVERIFY(model->rowCount() > noteCount);
        const QModelIndex after = list->indexAt(QPoint(0, 0));
        QVERIFY(after.isValid());
        QVERIFY(after.row() > folderRow);
        QCOMPARE(model->rowForLayout(after.row()).id, secondFolder);
        QCOMPARE(list->visualRect(after).top(), topY);
        closeAllWindows();
    }

    // The project's page scrolled down to a folder, a folder above it goes
    // to the Trash through the binder's menu: the page is built again whole
    // (a reset), and the row at its top stays there, at the same height.
    void outlinePageKeepsItsPlaceWhenAFolderAboveGoesToTheTrash()
    {
        // Few enough rows to be rebuilt in one step, so the rebuild is a reset.
        constexpr int folderCount = 40;
        constexpr int noteCount = 160;
        const std::optional<ReopenedProject> made = writeProjectToReopen(folderCount, noteCount, std::nullopt);
        QVERIFY(made);

        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *page = window->findChild<ProjectOutlineView *>();
        QVERIFY(page && page->isVisible());
        OutlineListModel *model = page->model();
        OutlineListView *list = page->listView();
        QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete() && !model->rowsArriving(), 60000);
        QTRY_VERIFY(!model->hasPendingRows());
        const auto rowOf = [model](const QUuid &id) { return outlineRowOf(*model, id); };
        const QUuid heldFolder = made->folders.at(20).id;
        const QUuid trashedFolder = made->folders.at(1).id;
        QVERIFY(rowOf(trashedFolder) < rowOf(heldFolder));
        list->scrollTo(model->index(rowOf(heldFolder)), QAbstractItemView::PositionAtTop);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 7);
        const QModelIndex top = list->indexAt(QPoint(0, 0));
        QCOMPARE(top.row(), rowOf(heldFolder));
        const QRect topRect = list->visualRect(top);
        QVERIFY(topRect.top() < 0);
        const QRect nextRect = list->visualRect(model->index(top.row() + 1));
        const QImage before = list->viewport()->grab().toImage().copy(nextRect);

        auto *binder = window->findChild<BinderListView *>();
        QVERIFY(binder);
        const int binderRow = binderRowOf(*binder->binderModel(), trashedFolder);
        QVERIFY(binderRow > 0);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        moveToTrashThroughMenu(binder, binderRow);
        QVERIFY(!QTest::currentTestFailed());

        QTRY_VERIFY(!resets.isEmpty() && !model->rowsArriving() && !model->hasPendingRows());
        QVERIFY(rowOf(trashedFolder) < 0 || rowOf(trashedFolder) > rowOf(heldFolder));
        const QModelIndex after = list->indexAt(QPoint(0, 0));
        QVERIFY(after.isValid());
        QCOMPARE(model->rowForLayout(after.row()).id, heldFolder);
        QCOMPARE(list->visualRect(after), topRect);
        // The row under it is drawn where it was, as it was.
        const QImage shown(renderToPng(window, QStringLiteral("outline-page-folder-above-trashed")));
        const QRect nextAfter = list->visualRect(model->index(after.row() + 1));
        QCOMPARE(nextAfter, nextRect);
        QVERIFY(RenderChecks::showsLegibleInk(shown, QRect(list->viewport()->mapTo(window, nextAfter.topLeft()), nextAfter.size()), 40));
        QCOMPARE(list->viewport()->grab().toImage().copy(nextAfter), before);
        closeAllWindows();
    }

    // Reopened on a note, nothing has asked for every note's preview yet. A
    // folder clicked while the rest arrive shows its page at once with its
    // first notes and their previews, each read alone: the read of every
    // note's preview runs beside the main thread, not in the click. The page
    // then fills as the notes arrive, each row with its preview.
    void folderClickedWhileTheNotesArriveShowsAtOnce()
    {
        constexpr int folderCount = 60;
        constexpr int noteCount = 6000;
        const std::optional<ReopenedProject> made = writeProjectToReopen(folderCount, noteCount, noteCount - 1);
        QVERIFY(made);
        // The last folder's notes, newest first.
        QList<int> farNotes;
        for (int i = noteCount - 1; i >= 0; --i) {
            if (i % folderCount == folderCount - 1)
                farNotes.append(i);
        }

        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *binder = window->findChild<BinderListView *>();
        QVERIFY(binder);
        BinderListModel *model = binder->binderModel();
        QVERIFY(!state->isNotebookComplete());
        QVERIFY(!state->bodyPrefixesPending());
        const QUuid far = made->folders.constLast().id;
        model->ensureCurrent();
        const int farRow = binderRowOf(*model, far);
        QVERIFY(farRow >= 0);
        binder->scrollTo(model->index(farRow));
        QTest::mouseClick(binder->viewport(), Qt::LeftButton, {}, binder->visualRect(model->index(farRow)).center());
        QCOMPARE(state->selectedFolderID(), std::optional<QUuid>(far));
        QVERIFY(!state->isNotebookComplete());
        QVERIFY(state->bodyPrefixesPending());

        auto *root = window->findChild<RootContentView *>();
        EditorPaneView *pane = root && root->workspace() ? root->workspace()->findChild<EditorPaneView *>() : nullptr;
        QVERIFY(pane && pane->folderOutline() && pane->folderOutline()->isVisible());
        OutlineListModel *page = pane->folderOutline()->model();
        // The rows as shown, with the note each is for and its preview.
        const auto pageRows = [page] {
            QList<std::pair<QUuid, QString>> rows;
            for (int row = 0; row < page->rowCount(); ++row) {
                if (page->rowForLayout(row).isItem())
                    rows.append({page->rowForLayout(row).id, page->rowForLayout(row).detail});
            }
            return rows;
        };
        const auto expectedRows = [&](qsizetype count) {
            QList<std::pair<QUuid, QString>> rows;
            for (const int i : farNotes.mid(0, count))
                rows.append({made->notes.at(i).id, made->notes.at(i).body});
            return rows;
        };
        constexpr int firstScreen = 20;
        QCOMPARE(pageRows().mid(0, firstScreen), expectedRows(firstScreen));
        const QImage shown(renderToPng(window, QStringLiteral("folder-clicked-while-notes-arrive-previews")));
        OutlineListView *list = pane->folderOutline()->listView();
        const QRect firstRow = list->visualRect(page->index(2, 0));
        QVERIFY(RenderChecks::showsLegibleInk(shown, QRect(list->viewport()->mapTo(window, firstRow.topLeft()), firstRow.size()), 40));

        QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete() && !page->rowsArriving(), 60000);
        QTRY_COMPARE(pageRows(), expectedRows(farNotes.size()));
        closeAllWindows();
    }
};

QUILLSTEAD_TEST_MAIN(WindowWhileNotesArriveTest)
#include "tst_WindowWhileNotesArrive.moc"
