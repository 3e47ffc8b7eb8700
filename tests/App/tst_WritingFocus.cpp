/*
 * Drives the application with synthetic keys and clicks and checks where the keyboard ends up
 * after a note or folder is made, picked, renamed or trashed. A test builds a StarterWindow, puts
 * the keyboard on a known widget, performs the user's action and waits for the focus to settle. It
 * then usually types into whatever has the focus and reads AppState to see where the letters
 * landed. Focus, user defaults and BinderFocusController's view are shared by the whole process,
 * so defaults are reset before a test and windows are closed after it.
 */
#include "support/RecordingUserInteraction.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Templates/NoteTemplateStore.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Views/Binder/BinderChromeHeader.h"
#include "Views/Binder/BinderFocusController.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Binder/Rows/BinderRowNameEditor.h"
#include "Views/Binder/BinderSearchControl.h"
#include "Views/Window/ContentView.h"
#include "Views/Binder/TitleEditor/BinderTitleEditorTextView.h"
#include "Views/Binder/TitleEditor/BinderTitleRichTextEditor.h"
#include "Views/Editor/Formatting/FormattingToolbar.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/EditorTitleLine.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Outline/FolderOutlineView.h"
#include "Views/Outline/OutlineListModel.h"
#include "Views/Outline/OutlineListView.h"
#include "Views/Outline/ProjectOutlineView.h"
#include "Views/Binder/TemplatesSheet.h"
#include "Views/Window/NoteOutputActions.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Projects/WelcomeToQuillsteadSheet.h"

#include <QAccessible>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

namespace {

// Which route starts the action; the data rows name one so that a single test body can cover
// several entry points.
enum class Trigger { shortcut, binderButton, menu };
// How the naming of a new folder ends. The last value stands for a change made through AppState
// while the name line is still open.
enum class Ending { returnKey, escapeKey, clickIntoNote, namedElsewhere };

// Returns nullopt when no folder has the id, so a folder that has vanished cannot be mistaken for
// one with an empty name.
std::optional<QString> folderName(AppState *appState, const QUuid &id)
{
    for (const FolderRecord &folder : appState->folders()) {
        if (folder.id == id)
            return folder.name;
    }
    return std::nullopt;
}

// A new user's starter project in the main window, its note open and the
// window active; the windows go before the application object.
struct StarterWindow {
    // Declaration order matters here. The recorder is built before the application and outlives
    // it, and window, root and appState are initialised from the members above them, so moving a
    // line would read something not yet built.
    RecordingUserInteraction interaction;
    QuillsteadApp app;
    SceneWindow *window = app.showInitialWindows();
    RootContentView *root = window->findChild<RootContentView *>();
    AppState *appState = app.environment().appState;

    // The body runs before the members are destroyed, so the windows close while app and
    // interaction still exist. It also runs when a failed QVERIFY returns early from the test.
    ~StarterWindow() { closeAllWindows(); }
    // Activation is waited for once the note has opened. Qt reports no focus widget while none of
    // the application's windows is active, so the focus checks depend on this having returned
    // true.
    bool open() { return openStarterProjectNote(app, window) && QTest::qWaitForWindowActive(window); }
};

} // namespace

class WritingFocusTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row as well, so an editor mode stored by one row does not carry over
    // to the next.
    void init() { TestEnvironment::instance().resetDefaults(); }
    void cleanup() { closeAllWindows(); }

    void newNoteTakesTheKeyboard_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<QString>("mode");
        // The two rows pair a trigger with a mode instead of crossing them: the shortcut is tried
        // in rich text and the button in plain text.
        QTest::newRow("Ctrl+N, rich text") << Trigger::shortcut << u"Rich Text"_qs;
        QTest::newRow("binder's button, plain text") << Trigger::binderButton << u"Plain Text"_qs;
    }

    // A new user opens the starter project, clicks into the binder, makes a
    // note and types: the words land in the new note, never in the binder's
    // search, and reach the store with no colour of their own.
    void newNoteTakesTheKeyboard()
    {
        QFETCH(Trigger, trigger);
        QFETCH(QString, mode);
        // Stored before StarterWindow is built, so the application comes up with the mode already
        // chosen.
        UserDefaults::standard().setString(u"settings.editor.mode"_qs, mode);
        StarterWindow starter;
        QVERIFY(starter.open());
        SceneWindow *window = starter.window;
        RootContentView *root = starter.root;
        AppState *appState = starter.appState;
        // Kept by value; the wait after the trigger compares against it to tell when the selection
        // has moved to another note.
        const QUuid starterNote = appState->selectedNote()->id;
        // The user last clicked into the binder's list.
        QWidget *binderList = BinderFocusController::focusView();
        QVERIFY(binderList);
        // The focus is set directly and not by a click, so no row is picked on the way and the
        // starter note stays selected.
        binderList->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), binderList);

        // The key is delivered to the window and not to the focused list, which exercises the
        // shortcut and not the list's own key handling.
        if (trigger == Trigger::shortcut)
            QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        else
            QTest::mouseClick(root->workspace()->findChild<BinderChromeHeader *>()->newNoteButton(), Qt::LeftButton);
        // The null test comes first because the wait evaluates this again and again, and the
        // selection may be empty between the two notes.
        QTRY_VERIFY(appState->selectedNote() && appState->selectedNote()->id != starterNote);
        const QUuid created = appState->selectedNote()->id;
        auto *pane = root->workspace()->findChild<EditorPaneView *>();
        // The text view is fetched after the selection has moved, so the pointer belongs to the
        // editor that shows the new note.
        QTRY_VERIFY(pane->editor());
        QuillsteadTextView *text = pane->editor()->textView();
        QTRY_COMPARE(QApplication::focusWidget(), text);

        const QString typed = u"Fresh words"_qs;
        // Sent to whichever widget has the focus, not to text, so letters that went astray would
        // show up as a missing body.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // Equality and not a search: the new note has to start empty and end up with exactly these
        // eleven characters.
        QTRY_COMPARE_WITH_TIMEOUT(appState->selectedNote()->body, typed, 5000);
        // The body alone would not show that the selection had jumped to yet another note while
        // the keys were being typed.
        QCOMPARE(appState->selectedNote()->id, created);
        // The stored rich content is examined in the rich text row alone; the plain text row is
        // done once the body matches.
        if (mode == u"Rich Text"_qs) {
            QTRY_VERIFY_WITH_TIMEOUT(appState->selectedNote()->richContentPayload, 5000);
            const std::unique_ptr<QTextDocument> stored =
                AttachmentManager::attributedString(appState->selectedNote()->richContentPayload);
            QVERIFY(stored);
            QCOMPARE(stored->toPlainText(), typed);
            // Walks the fragments of the first block, which is enough because the typed text has
            // no line break. Testing for the property, not for a colour, makes even an explicit
            // black fail.
            for (auto it = stored->begin().begin(); !it.atEnd(); ++it)
                QVERIFY2(!it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush), "typed text has no colour");
        }

        // Then into the title line: the keyboard stays there while the note
        // (and so the project's record) changes under it.
        QWidget *titleField = pane->findChild<EditorTitleLine *>()->editor()->textView();
        // A real click this time, since moving into the title by mouse is part of what is tested.
        QTest::mouseClick(titleField, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), titleField);
        // A key, a stored title, a second's pause (the project's update time
        // moves on), then the rest.
        QTest::keyClicks(titleField, u"R"_qs);
        // The first letter must be in the store before the pause, so that the record has already
        // changed when the rest is typed.
        QTRY_VERIFY_WITH_TIMEOUT(appState->selectedNote()->title.startsWith(u"R"_qs), 5000);
        QTest::qWait(1100);
        // The word is split on purpose: "R" and "enamed" join to "Renamed" if the field kept both
        // its focus and its cursor. A field refilled or replaced during the pause would break the
        // word up or lose its end.
        QTest::keyClicks(QApplication::focusWidget(), u"enamed"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(appState->selectedNote()->title.contains(u"Renamed"_qs), 5000);
        // Compares pointers, so a new title field that had merely taken the focus again would fail
        // too.
        QCOMPARE(QApplication::focusWidget(), titleField);
        QCOMPARE(appState->selectedNote()->body, typed);
        // The recorder collects alerts instead of showing them, so one raised along the way is
        // noticed here.
        QVERIFY(starter.interaction.alerts.isEmpty());
    }

    void aNotePickedOnAnOutlinePageTakesTheKeyboard_data()
    {
        QTest::addColumn<bool>("folderPage");
        // Both rows follow the same path through the test; what differs is the kind of binder row
        // clicked and which of the pane's two outline views is read.
        QTest::newRow("the project's page") << false;
        QTest::newRow("its folder's page") << true;
    }

    // The user clicks the project's (or a folder's) row in the binder, picks
    // the note on the page the pane shows, and types: the words go into the
    // note's text, never into its title, which the outline page's keyboard
    // would otherwise fall to as the page leaves.
    void aNotePickedOnAnOutlinePageTakesTheKeyboard()
    {
        QFETCH(bool, folderPage);
        StarterWindow starter;
        QVERIFY(starter.open());
        AppState *appState = starter.appState;
        if (folderPage) {
            // The starter project has no folder: its note goes into one.
            const QUuid note = appState->selectedNote()->id;
            // Making a folder opens its name editor and moves the keyboard there, which is why the
            // next steps have to close that editor before the binder is used.
            appState->createFolder(u"Chapters"_qs);
            QVERIFY(!appState->folders().isEmpty());
            // The binder asks for the new folder's name: it keeps the one given.
            QTRY_VERIFY(qobject_cast<BinderRowNameEditor *>(QApplication::focusWidget()));
            // Return with nothing typed accepts the name as given and ends the editor.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The project had no folders before, so the last one in the list is the one just made.
            appState->moveNote(note, appState->folders().constLast().id, std::nullopt);
        }
        auto *binder = qobject_cast<BinderListView *>(BinderFocusController::focusView());
        QVERIFY(binder);
        BinderListModel *rows = binder->binderModel();
        // Called before the rows are scanned, because in the folder case a folder was added and a
        // note moved just before.
        rows->ensureCurrent();
        const BinderListRow::Kind pageKind = folderPage ? BinderListRow::Kind::folder : BinderListRow::Kind::projectRoot;
        int pageRow = 0;
        // Stops at the first row of the wanted kind. If there is none, pageRow ends equal to
        // rowCount(), which the check below turns into a failure before the number is used as an
        // index.
        while (pageRow < rows->rowCount() && rows->row(pageRow).kind != pageKind)
            ++pageRow;
        QVERIFY(pageRow < rows->rowCount());
        // Item views take mouse events on their viewport, and visualRect() is given in the
        // viewport's coordinates, so the two belong together.
        QTest::mouseClick(binder->viewport(), Qt::LeftButton, {}, binder->visualRect(rows->index(pageRow)).center());
        auto *pane = starter.root->workspace()->findChild<EditorPaneView *>();
        // The casts give both arms of the conditional one type, so the rest of the test can work
        // on OutlinePageView for either row.
        OutlinePageView *page = folderPage ? static_cast<OutlinePageView *>(pane->folderOutline())
                                           : static_cast<OutlinePageView *>(pane->projectOutline());
        QTRY_VERIFY(page && page->isVisible());
        // Row numbers found while rows are still coming in could point at a different row by the
        // time of the click.
        QTRY_VERIFY(!page->model()->rowsArriving());
        int noteRow = 0;
        while (noteRow < page->model()->rowCount() && page->model()->rowForLayout(noteRow).kind != OutlineRow::Kind::note)
            ++noteRow;
        QVERIFY(noteRow < page->model()->rowCount());
        // Read from the model before the click, so the later comparison is with the row that was
        // aimed at and not with whatever became selected.
        const QUuid picked = page->model()->rowForLayout(noteRow).id;
        OutlineListView *list = page->listView();
        // Gives the page's list the keyboard first, so that the focus really has to move when the
        // page leaves.
        list->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(page->model()->index(noteRow)).center());
        // The expected id is wrapped because QCOMPARE wants the same type on both sides, and the
        // selection is an optional.
        QTRY_COMPARE(appState->selectedNoteID(), std::optional<QUuid>(picked));
        const QString title = appState->selectedNote()->title;
        QTRY_VERIFY(pane->editor());
        QTRY_COMPARE(QApplication::focusWidget(), pane->editor()->textView());

        QTest::keyClicks(QApplication::focusWidget(), u"xyz"_qs);
        // A search and not equality, because the picked note already has text of its own and the
        // test does not fix where the cursor stands.
        QTRY_VERIFY_WITH_TIMEOUT(appState->selectedNote()->body.contains(u"xyz"_qs), 5000);
        QCOMPARE(appState->selectedNote()->title, title);
    }

    // Tab from the binder reaches the note's title, then its text, before the
    // formatting bar, stopping only on controls that are on screen and named;
    // Ctrl+Tab then leaves the text for the bars.
    void tabFromTheBinderReachesTitleThenText()
    {
        // Rich text mode is what brings up the formatting bar. The test requires the bar to be
        // visible, or the check that Tab does not stop in it too early would prove nothing.
        UserDefaults::standard().setString(u"settings.editor.mode"_qs, u"Rich Text"_qs);
        StarterWindow starter;
        QVERIFY(starter.open());
        auto *pane = starter.root->workspace()->findChild<EditorPaneView *>();
        QTRY_VERIFY(pane->editor());
        QuillsteadTextView *text = pane->editor()->textView();
        QWidget *title = pane->findChild<EditorTitleLine *>()->editor()->textView();
        QWidget *formattingBar = starter.root->workspace()->findChild<FormattingToolbar *>();
        QVERIFY(formattingBar && formattingBar->isVisible());
        QWidget *binderList = BinderFocusController::focusView();
        binderList->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), binderList);

        QList<QWidget *> visited;
        // The limit of 40 steps ends the walk if the Tab order circles without reaching the text;
        // the comparison after the loop then fails.
        for (int step = 0; step < 40 && QApplication::focusWidget() != text; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            // The query returns null for a widget without an accessible interface, so the pointer
            // is tested before its name is read.
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(focus);
            QVERIFY2(focus->isVisible() && spoken && !spoken->text(QAccessible::Name).isEmpty(),
                     qPrintable(u"an unnamed or hidden stop: "_qs + QString::fromLatin1(focus->metaObject()->className())));
            QVERIFY2(!formattingBar->isAncestorOf(focus), "the formatting bar came before the note");
            visited.append(focus);
        }
        QCOMPARE(QApplication::focusWidget(), text);
        // The last stop is the text, so the title must sit at size - 2: with three stops that is
        // index 1. The test for >= 0 is needed because with a single stop a missing title gives
        // -1, which equals 1 - 2.
        QVERIFY(visited.indexOf(title) >= 0 && visited.indexOf(title) == visited.size() - 2);

        // The loop ended before a plain Tab was sent to the text. This checks that the focus
        // leaves it, not which control receives it.
        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(QApplication::focusWidget() != text);
    }

    // From the binder, Ctrl+Alt+N and a pick in the templates sheet: the
    // keyboard is in the new note's text once the sheet has gone.
    void newNoteFromTemplateTakesTheKeyboard()
    {
        StarterWindow starter;
        QVERIFY(starter.open());
        SceneWindow *window = starter.window;
        RootContentView *root = starter.root;
        AppState *appState = starter.appState;
        // The starter note itself becomes the template, so the note made from it should begin with
        // the same body.
        QVERIFY(NoteTemplateStore::saveTemplate(u"Starter"_qs, *appState->selectedNote()));
        // Copied now, because selectedNote() will be a different note after the pick.
        const QString templateBody = appState->selectedNote()->body;
        QWidget *binderList = BinderFocusController::focusView();
        binderList->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), binderList);

        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        NoteOutputActions *actions = root->workspace()->outputActions();
        // The sheet is asked for again on each try, since the pointer is null until it has been
        // created.
        QTRY_VERIFY(actions->templatesSheet() && actions->templatesSheet()->isVisible());
        QListWidget *list = actions->templatesSheet()->list();
        // Exactly the template saved above is expected, so one left in the store from elsewhere
        // would fail here.
        QTRY_COMPARE(list->count(), 1);
        const qsizetype notes = appState->notes().size();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // Compared without waiting: the note has to exist by the time the click has been handled,
        // even if the sheet is still closing.
        QCOMPARE(appState->notes().size(), notes + 1);
        QTRY_VERIFY(!actions->templatesSheet());
        // The window manager hands the window back once the sheet has gone.
        window->activateWindow();
        // The focus widget is null while the window is inactive, so activation has to come before
        // the keyboard is looked at.
        QVERIFY(QTest::qWaitForWindowActive(window));
        const QUuid created = appState->selectedNote()->id;
        auto *pane = root->workspace()->findChild<EditorPaneView *>();
        QTRY_VERIFY(pane->editor());
        QTRY_COMPARE(QApplication::focusWidget(), pane->editor()->textView());

        QTest::keyClicks(QApplication::focusWidget(), u"Fresh "_qs);
        QTRY_VERIFY_WITH_TIMEOUT(appState->selectedNote()->body.contains(u"Fresh "_qs), 5000);
        QCOMPARE(appState->selectedNote()->id, created);
        // "Fresh " is six characters, so the body must have grown by exactly that; typing that
        // replaced part of the template's text would give a smaller size.
        QCOMPARE(appState->selectedNote()->body.size(), templateBody.size() + 6);
        QVERIFY(starter.interaction.alerts.isEmpty());
    }

    void newFolderAsksForItsName_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("Ctrl+Meta+N, Return") << Trigger::shortcut << u"Chapters"_qs << Ending::returnKey << u"Chapters"_qs;
        // Escape drops what was typed, so the folder stays but keeps the name it was created with.
        QTest::newRow("binder's button, Escape") << Trigger::binderButton << u"Drafts"_qs << Ending::escapeKey << u"New Folder"_qs;
        // Three spaces count as no name, and the folder keeps its first one even though Return was
        // pressed.
        QTest::newRow("File menu, blank name") << Trigger::menu << u"   "_qs << Ending::returnKey << u"New Folder"_qs;
        // Clicking away accepts the name as Return does, with the spaces at both ends removed.
        QTest::newRow("binder's button, click away") << Trigger::binderButton << u" Research "_qs << Ending::clickIntoNote
                                                    << u"Research"_qs;
        // The typed name has not been accepted when the other one arrives, and the other one wins.
        QTest::newRow("named in another window") << Trigger::binderButton << u"Chapters"_qs << Ending::namedElsewhere
                                                 << u"Elsewhere"_qs;
    }

    // While writing, the user makes a folder: the keyboard goes to the new
    // folder's name in the binder, typing names it, and what follows types
    // neither into the note nor into the binder's search.
    void newFolderAsksForItsName()
    {
        QFETCH(Trigger, trigger);
        QFETCH(QString, typed);
        QFETCH(Ending, ending);
        QFETCH(QString, expectedName);
        StarterWindow starter;
        QVERIFY(starter.open());
        SceneWindow *window = starter.window;
        RootContentView *root = starter.root;
        AppState *appState = starter.appState;
        auto *pane = root->workspace()->findChild<EditorPaneView *>();
        QuillsteadTextView *text = pane->editor()->textView();
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), text);
        const QString body = appState->selectedNote()->body;
        // Taken before the trigger, so the wait below can require exactly one more folder.
        const qsizetype folders = appState->folders().size();
        auto *header = root->workspace()->findChild<BinderChromeHeader *>();

        switch (trigger) {
        case Trigger::shortcut:
            QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier | Qt::MetaModifier);
            break;
        case Trigger::binderButton:
            QTest::mouseClick(header->newFolderButton(), Qt::LeftButton);
            break;
        case Trigger::menu: {
            QAction *item = menuItem(window->menuBar(), {u"File"_qs, u"New Folder"_qs});
            QVERIFY(item);
            // Runs the menu's action directly, without opening the menu on screen.
            item->trigger();
            break;
        }
        }
        QTRY_COMPARE(appState->folders().size(), folders + 1);
        QTRY_VERIFY(qobject_cast<BinderRowNameEditor *>(QApplication::focusWidget()));
        auto *nameEditor = qobject_cast<BinderRowNameEditor *>(QApplication::focusWidget());
        QVERIFY(nameEditor->row().isFolder());
        const QUuid folder = nameEditor->row().id;
        QCOMPARE(appState->selectedFolderID(), folder);
        // The whole name is selected, so typing replaces it: "Chapters" gives "Chapters" and not
        // "New FolderChapters".
        QCOMPARE(nameEditor->selectedText(), u"New Folder"_qs);
        // It lies over the binder, inside the list's visible part.
        QWidget *binderList = BinderFocusController::focusView();
        QVERIFY(nameEditor->isVisible());
        // The editor's corner is translated into the list's coordinates, and its whole rectangle
        // must fit. An editor scrolled partly out of view would fail although it counts as
        // visible.
        QVERIFY(binderList->rect().contains(QRect(nameEditor->mapTo(binderList, QPoint()), nameEditor->size())));

        QTest::keyClicks(nameEditor, typed);
        switch (ending) {
        case Ending::returnKey:
            QTest::keyClick(nameEditor, Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), binderList);
            break;
        case Ending::escapeKey:
            QTest::keyClick(nameEditor, Qt::Key_Escape);
            QTRY_COMPARE(QApplication::focusWidget(), binderList);
            break;
        case Ending::clickIntoNote:
            // Nothing but the loss of focus ends the editor here, and the keyboard must stay in
            // the note and not be pulled back to the binder.
            QTest::mouseClick(pane->editor()->textView()->viewport(), Qt::LeftButton);
            QTRY_COMPARE(QApplication::focusWidget(), pane->editor()->textView());
            break;
        case Ending::namedElsewhere:
            // The titles window names it: the line goes without writing over that.
            appState->updateFolderBinderTitle(folder, u"Elsewhere"_qs, std::nullopt);
            // No key or click is sent in this case; the change in the store is enough to close the
            // line and return the keyboard to the list.
            QTRY_COMPARE(QApplication::focusWidget(), binderList);
            break;
        }
        // A moved focus does not show that the editor has gone, so the widget tree is searched for
        // one left behind.
        QTRY_VERIFY(!root->workspace()->findChild<BinderRowNameEditor *>());
        QCOMPARE(folderName(appState, folder), expectedName);

        // Letters typed next reach neither the binder's search nor, from the
        // binder, the note.
        QTest::keyClicks(QApplication::focusWidget(), u"xyz"_qs);
        QVERIFY(header->searchControl()->field()->text().isEmpty());
        QCOMPARE(folderName(appState, folder), expectedName);
        // After a click into the note the letters rightly go into its body, so the body is
        // compared for the other endings alone.
        if (ending != Ending::clickIntoNote)
            QCOMPARE(appState->selectedNote()->body, body);
        QVERIFY(starter.interaction.alerts.isEmpty());
    }

    // From the binder, F2 names the selected note in place, keeping its
    // title's look, and Delete puts it in the Trash as Move to Trash does;
    // the keyboard stays in the binder throughout.
    void binderKeysRenameAndTrashTheSelectedRow()
    {
        StarterWindow starter;
        QVERIFY(starter.open());
        AppState *appState = starter.appState;
        // A red rich title, as the titles window makes.
        appState->updateNoteBinderTitle(appState->selectedNote()->id, u"Start Here"_qs,
                                        QByteArray("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\cf1 Start Here}"));
        // A copy, not a reference, so the original id and title remain at hand after the rename
        // and the move to the Trash.
        const NoteRecord note = *appState->selectedNote();
        NotificationCenter::defaultCenter().post(AppCommandEvents::focusBinder);
        QWidget *binderList = BinderFocusController::focusView();
        QTRY_COMPARE(QApplication::focusWidget(), binderList);

        QTest::keyClick(binderList, Qt::Key_F2);
        // Read without a wait: F2 has to have opened the editor by the time the key has been
        // handled.
        auto *nameEditor = qobject_cast<BinderRowNameEditor *>(QApplication::focusWidget());
        QVERIFY(nameEditor);
        QVERIFY(nameEditor->row() == BinderRowID::note(note.id));
        QCOMPARE(nameEditor->selectedText(), note.titleForList());
        QTest::keyClicks(nameEditor, u"Opening Scene"_qs);
        QTest::keyClick(nameEditor, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), binderList);
        QCOMPARE(appState->selectedNote()->title, u"Opening Scene"_qs);
        QCOMPARE(appState->selectedNote()->titleForList(), u"Opening Scene"_qs);
        // The rich title is stored apart from the plain one, so a rename has to rewrite both; the
        // text and the colour are checked on the stored form.
        const std::unique_ptr<QTextDocument> richTitle = RtfDocumentReader::read(*appState->selectedNote()->titleRTF);
        QCOMPARE(richTitle->toPlainText(), u"Opening Scene"_qs);
        QTextCursor last(richTitle.get());
        last.movePosition(QTextCursor::End);
        // With the cursor at the end, charFormat() is that of the last letter. The colour table's
        // entry 0 is the empty one before the first semicolon, so \cf1 means 255, 0, 0, which is
        // Qt::red.
        QCOMPARE(last.charFormat().foreground().color(), QColor(Qt::red));

        // Escape names nothing.
        QTest::keyClick(binderList, Qt::Key_F2);
        // The assignment sits inside the wait so that nameEditor is refreshed on each try; the
        // pointer from the first rename must not be used again.
        QTRY_VERIFY((nameEditor = qobject_cast<BinderRowNameEditor *>(QApplication::focusWidget())));
        QTest::keyClicks(nameEditor, u"Dropped"_qs);
        QTest::keyClick(nameEditor, Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), binderList);
        QCOMPARE(appState->selectedNote()->title, u"Opening Scene"_qs);

        QTest::keyClick(binderList, Qt::Key_Delete);
        // Exactly one note in the Trash, which therefore has to have been empty before the key was
        // pressed.
        QCOMPARE(appState->notesInTrash().size(), 1);
        QCOMPARE(appState->notesInTrash().first().id, note.id);
        QCOMPARE(QApplication::focusWidget(), binderList);
        QVERIFY(starter.interaction.alerts.isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(WritingFocusTest)
#include "tst_WritingFocus.moc"
