/*
 * Runs the whole main window against a real project and checks it from the outside. A fixture
 * creates a project, opens it in an AppState and puts a ContentView over it; tests then act
 * through preferences, posted notifications, key presses and clicks, and read back widgets,
 * application state, files or rendered pixels. Most waiting is done with the QTRY macros, because
 * panes, focus and repaints may settle after the triggering call returns. A test has to let the
 * fixture show and settle before it relies on focus or geometry, and the workspace is reset before
 * each test.
 */
#include "State/AppStateTestSupport.h"
#include "support/RenderChecks.h"

#include "App/ShortcutCenter.h"
#include "Integrations/NetworkServices.h"
#include "Platform/AppModuleLibrary.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Appearance/BundledAppearanceThemes.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Platform/Widgets/DialogUserInteraction.h"
#include "Platform/Widgets/ScreenFit.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Views/Window/ContentView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Pane/EditorNoteSurface.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/EditorTitleLine.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Binder/Rows/BinderRowDelegate.h"
#include "Views/Binder/TitleEditor/BinderTitleEditorTextView.h"
#include "Views/Binder/TitleEditor/BinderTitleRichTextEditor.h"
#include "Views/Binder/BinderSearchControl.h"
#include "Views/Binder/BinderView.h"
#include "Views/Window/MainWindowCommandDispatcher.h"
#include "Views/Outline/OutlineListView.h"
#include "Views/Outline/ProjectOutlineView.h"
#include "Views/Projects/ProjectSearchResultsPanel.h"
#include "Views/Window/SidePanes/BinderPaneRoot.h"
#include "Views/Window/Inspector/InspectorView.h"
#include "Views/Window/SidePanes/InspectorPaneRoot.h"
#include "Views/Window/Layout/QuillsteadSplitViewController.h"
#include "Views/Window/SavedToast.h"
#include "Views/Window/Layout/ThreePaneSplitter.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QScrollBar>
#include <QScopeGuard>
#include <QMainWindow>
#include <QUndoStack>

using namespace AppStateTest;

// A main window showing the workspace of an open project with two notes.
struct WorkspaceFixture {
    // Members are initialised in this order and destroyed in reverse. The folder comes before the
    // notes that use its id, and the records before the project built from them. The window comes
    // after the state, search, layout and settings objects its content points to, so it goes
    // before they do.
    FolderRecord drafts = folder(QStringLiteral("Drafts"));
    // The last argument orders notes by age, a higher number being newer: Chapter One with 2 is
    // listed before Chapter Two with 1.
    NoteRecord chapter = note(QStringLiteral("Chapter One"), drafts.id, 2);
    NoteRecord chapterTwo = note(QStringLiteral("Chapter Two"), drafts.id, 1);
    QuillProjectRecord project;
    AppState appState;
    QuillsteadProjectSearchModel projectSearch;
    SplitPaneLayoutModel layout;
    QuickSettingsController quickSettings;
    QMainWindow window;
    // Owned by the window once it is set as the central widget, so it is not deleted here.
    ContentView *content = nullptr;
    int restoredNotices = 0;
    QObject receiver;

    explicit WorkspaceFixture(const QList<NoteRecord> &moreNotes = {}, const QList<FolderRecord> &moreFolders = {},
                              NetworkServices *network = nullptr)
        : project(makeProject(QStringLiteral("Novel"),
                              NotebookSnapshot{QList<FolderRecord>{drafts} + moreFolders,
                                               QList<NoteRecord>{chapter, chapterTwo} + moreNotes, std::nullopt}))
    {
        // The project and its first note are open before the view exists, so the tests begin with
        // Chapter One selected.
        appState.openProject(project.id, false);
        appState.openNote(chapter.id);
        // Registered before the view is built, so a restore notice posted as early as its
        // construction is counted too.
        NotificationCenter::defaultCenter().addObserver(AppCommandEvents::splitLayoutRestored, &receiver,
                                                        [this](const Notification &) { ++restoredNotices; });
        // The view is given pointers to the fixture's own members, which is why a test can change
        // the state or the search model directly and watch the window follow. The network services
        // stay null unless a test passes some in.
        content = new ContentView(
            MainWindowStores{&appState, &projectSearch, &layout, &quickSettings, {}, nullptr, nullptr, network});
        window.setCentralWidget(content);
        window.resize(1320, 820);
    }

    // Succeeds once the window is exposed and the saved split layout has been restored. The count
    // has to be exactly 1, so a restore that is announced twice can fail the wait. Call it inside
    // QVERIFY, as the result is the sole sign that the window never settled.
    bool showAndSettle()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window)
            && QTest::qWaitFor([this] { return restoredNotices == 1; }, 2000);
    }

    // The binder's search field, opened as Edit ▸ Project Search opens it.
    QLineEdit *openSearchField()
    {
        // The field counts as open when it holds the keyboard, not when it merely exists. If focus
        // has not arrived within two seconds the result is null, so callers verify the pointer
        // before typing into it.
        NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
        auto *field = content->findChild<BinderSearchControl *>()->field();
        return QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }, 2000) ? field : nullptr;
    }

    // Where this project's workspace state is written; tests look at whether the file exists to
    // learn whether a save took place.
    QString stateFile() const { return dataDirectory(project) + QStringLiteral("/workspace-state.json"); }
};

// Returns the first editor that is visible, or null when none is. Hidden ones are passed over, so
// call it again after the selection changes instead of keeping an old pointer.
QuillsteadTextView *visibleEditor(const QWidget &window)
{
    for (QuillsteadTextView *view : window.findChildren<QuillsteadTextView *>()) {
        if (view->isVisible())
            return view;
    }
    return nullptr;
}

class ContentViewTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, ahead of any fixture, so no project or
    // preference carries over from the row before.
    void init() { resetWorkspace(); }

    void backdropColors_data()
    {
        // With the gradient on, the second colour is the first raised by 0.04 red, 0.05 green and
        // 0.08 blue, each held to 1. The defaults 0.14, 0.14, 0.17 give 0.18, 0.19, 0.25; in the
        // next row 0.98 + 0.04 and 0.95 + 0.08 pass 1 and stop there. With it off, both colours
        // are the same.
        QTest::addColumn<QList<double>>("stored");
        QTest::addColumn<bool>("gradient");
        QTest::addColumn<QColor>("second");
        QTest::newRow("defaults") << QList<double>{0.14, 0.14, 0.17} << true << QColor::fromRgbF(0.18f, 0.19f, 0.25f);
        QTest::newRow("held to 1") << QList<double>{0.98, 0.5, 0.95} << true << QColor::fromRgbF(1.0f, 0.55f, 1.0f);
        QTest::newRow("flat") << QList<double>{0.3, 0.2, 0.1} << false << QColor::fromRgbF(0.3f, 0.2f, 0.1f);
    }

    void backdropColors()
    {
        QFETCH(QList<double>, stored);
        QFETCH(bool, gradient);
        QFETCH(QColor, second);
        const auto [from, to] = ContentView::backdropColors(stored[0], stored[1], stored[2], gradient);
        QCOMPARE(from, QColor::fromRgbF(float(stored[0]), float(stored[1]), float(stored[2])));
        QCOMPARE(to, second);
    }

    void windowMinimumFollowsThePageWidth()
    {
        // The minimum width is the page width, held to at least 480, plus 440: 900 gives 1340 and
        // 612 gives 1052, while 300 counts as 480 and gives 920. The height stays at 480.
        QCOMPARE(ContentView::contentMinimumSize(300), QSize(920, 480));
        QCOMPARE(ContentView::contentMinimumSize(900), QSize(1340, 480));
        QCOMPARE(ContentView::contentMinimumSize(612), QSize(1052, 480));

        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        // Held to the screen, which here is narrower than either.
        QCOMPARE(fixture.window.minimumSize(), ScreenFit::withinAvailableScreen(&fixture.window, QSize(1052, 480)));
        QTRY_COMPARE(fixture.window.windowTitle(), QStringLiteral("Quillstead"));
        // The next line compares without waiting, so the window has to take up a changed
        // preference before setDouble returns. The 1052 checked above is the minimum for the page
        // width of 612 in use when none is stored.
        UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.editorPageWidth"), 900);
        QCOMPARE(fixture.window.minimumSize(), ScreenFit::withinAvailableScreen(&fixture.window, QSize(1340, 480)));
    }

    void hostilePreferencesKeepTheWindowUsable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("page width of 3e9") << QStringLiteral("prefs-editorPageWidth-3e9.json");
        QTest::newRow("every number at 1e308") << QStringLiteral("prefs-hostile-values.json");
    }
    void hostilePreferencesKeepTheWindowUsable()
    {
        // A page width past INT_MAX overflowed the window's minimum width, and
        // 1e6 made the window 32,767 px wide: the width is read held to 480…920.
        QFETCH(QString, file);
        // The defaults are loaded from the file before the fixture is built, so the very first
        // layout of the window already reads these values.
        TestEnvironment::instance().resetDefaults(TestEnvironment::hostileInput(file));
        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        // Both files are expected to end at the upper bound of the page width: 920 + 440 = 1360.
        QCOMPARE(ContentView::contentMinimumSize(920), QSize(1360, 480));
        QCOMPARE(fixture.window.minimumSize(), ScreenFit::withinAvailableScreen(&fixture.window, QSize(1360, 480)));
        auto *editor = fixture.window.findChild<QuillsteadTextView *>();
        QVERIFY(editor);
        // The font size and editor width are bounded as well, since a window with a sound minimum
        // could still hold an editor with text or a page far too large to use.
        QVERIFY(editor->document()->defaultFont().pointSizeF() <= 96);
        QVERIFY(editor->width() < 2000);
        // The data tag becomes part of the file name, with its spaces turned into dashes, so the
        // rows don't overwrite each other's picture.
        renderToPng(&fixture.window, QStringLiteral("hostile-preferences-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    void workspaceHoldsThreePanesAndSavesItsState()
    {
        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        ThreePaneSplitter *split = fixture.content->splitController()->splitView();
        QCOMPARE(split->paneCount(), 3);
        QVERIFY(qobject_cast<EditorPaneView *>(split->pane(1)->findChild<EditorPaneView *>()));
        // Pane 0 is the binder and pane 2 the inspector. With no stored layout both side panes
        // open at 288, and the editor between them takes what is left.
        QCOMPARE(split->paneWidth(0), 288.0);
        QCOMPARE(split->paneWidth(2), 288.0);

        const QString path = renderToPng(&fixture.window, QStringLiteral("workspace"));
        QVERIFY(QFile::exists(path));

        // Saving runs once the layout is restored: a selection change writes the file.
        fixture.appState.selectFolder(fixture.drafts.id);
        // Checked without a wait: the file has to be there as soon as selectFolder returns.
        QVERIFY(QFile::exists(fixture.stateFile()));
    }

    void focusBinderGivesTheBinderTheKeyboard()
    {
        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        // The binder is hidden first because that is the harder case: a collapsed pane has to be
        // opened again before its list can take the keyboard. Waiting for the collapse makes sure
        // the later check sees it reopen, not that it was still open.
        UserDefaults::standard().setBool(QStringLiteral("settings.layout.binderVisible"), false);
        QTRY_VERIFY(fixture.content->splitController()->splitView()->isCollapsed(0));
        NotificationCenter::defaultCenter().post(AppCommandEvents::focusBinder);
        QTRY_VERIFY(!fixture.content->splitController()->splitView()->isCollapsed(0));
        auto *binder = fixture.content->findChild<BinderPaneRoot *>();
        // The cast gives both sides the same type, which the comparison macro requires.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(binder->binder()->listView()));
    }

    // The binder keys act once whether the application's key monitor or the
    // list itself takes them, and never while the caret is in a note.
    void binderKeysActOnlyOutsideText_data()
    {
        QTest::addColumn<bool>("keyMonitor");
        QTest::newRow("list handles the keys") << false;
        QTest::newRow("key monitor installed") << true;
    }
    void binderKeysActOnlyOutsideText()
    {
        QFETCH(bool, keyMonitor);
        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        if (keyMonitor)
            ShortcutCenter::shared().start();
        // A failed check returns from the test at once, so the shared monitor is stopped by a
        // guard instead of a last line. The guard also runs in the row that did not start it.
        const auto stopMonitor = qScopeGuard([] { ShortcutCenter::shared().stop(); });
        // Collects the name of each binder command in the order posted. A key handled by both the
        // monitor and the list would show up here twice, which the state checks alone could miss.
        QStringList posts;
        QObject receiver;
        for (const QString &name : {AppCommandEvents::binderPreviousItem, AppCommandEvents::binderNextItem,
                                    AppCommandEvents::binderExpandFolder, AppCommandEvents::binderCollapseFolder,
                                    AppCommandEvents::binderActivateSelection})
            NotificationCenter::defaultCenter().addObserver(name, &receiver,
                                                            [&posts](const Notification &n) { posts << n.name; });
        QuillsteadTextView *editor = visibleEditor(fixture.window);
        QVERIFY(editor);
        const QString body = editor->toPlainText();

        // The caret starts out elsewhere, so focus is moved to the list and awaited before the
        // first key is sent.
        NotificationCenter::defaultCenter().post(AppCommandEvents::focusBinder);
        QWidget *list = fixture.content->findChild<BinderPaneRoot *>()->binder()->listView();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        // Plain letters typed while the list has the keyboard must not end up in the open note, so
        // the body is compared with the copy taken before.
        QTest::keyClicks(list, QStringLiteral("typed"));
        QCOMPARE(editor->toPlainText(), body);

        // Chapter One (newest) is selected: up goes to the folder, which
        // collapses and opens again, and Return opens its first note.
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(fixture.appState.selectedFolderID(), std::optional<QUuid>(fixture.drafts.id));
        QCOMPARE(fixture.appState.selectedNoteID(), std::nullopt);
        // Collapsing takes Shift as well as Control here, while expanding takes Control alone. The
        // folder has to be the selected row for either to act on it, which the step up has just
        // arranged.
        QTest::keyClick(list, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!fixture.appState.expandedFolderIDs().contains(fixture.drafts.id));
        QTest::keyClick(list, Qt::Key_Right, Qt::ControlModifier);
        QVERIFY(fixture.appState.expandedFolderIDs().contains(fixture.drafts.id));
        // Return on the folder moves the selection into it, to Chapter One as the newer note; the
        // step down after it then reaches Chapter Two.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(fixture.appState.selectedNoteID(), std::optional<QUuid>(fixture.chapter.id));
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(fixture.appState.selectedNoteID(), std::optional<QUuid>(fixture.chapterTwo.id));
        // Shift+Return is no binder key.
        QTest::keyClick(list, Qt::Key_Return, Qt::ShiftModifier);
        // Compared as a whole list: five binder keys give five posts in order, so neither a
        // doubled command nor one from Shift+Return can slip through.
        QCOMPARE(posts, (QStringList{AppCommandEvents::binderPreviousItem, AppCommandEvents::binderCollapseFolder,
                                     AppCommandEvents::binderExpandFolder, AppCommandEvents::binderActivateSelection,
                                     AppCommandEvents::binderNextItem}));

        // With the caret in the note the same keys edit text.
        posts.clear();
        editor = nullptr;
        // The editor is looked up again because the selection has moved since the first lookup.
        // The inner parentheses mark the assignment as intended; the loop ends when a visible
        // editor is found.
        QTRY_VERIFY((editor = visibleEditor(fixture.window)));
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
        // Return must add exactly one block, while Control+Up before it must leave the selected
        // note alone. Both keys were binder commands a moment ago, so the empty list of posts
        // shows that focus alone decides.
        const int blocks = editor->document()->blockCount();
        QTest::keyClick(editor, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->document()->blockCount(), blocks + 1);
        QCOMPARE(fixture.appState.selectedNoteID(), std::optional<QUuid>(fixture.chapterTwo.id));
        QVERIFY(posts.isEmpty());
        // The workspace goes with the test: let the edit be saved first.
        QTRY_VERIFY(fixture.appState.selectedNote()->body.contains(u'\n'));
    }

    // Plain Up and Down in the binder move the selection row by row, through
    // the project's row and the folder, and the editor shows the note reached.
    void plainArrowsMoveTheBinderSelection()
    {
        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        ShortcutCenter::shared().start();
        const auto stopMonitor = qScopeGuard([] { ShortcutCenter::shared().stop(); });
        NotificationCenter::defaultCenter().post(AppCommandEvents::focusBinder);
        QWidget *list = fixture.content->findChild<BinderPaneRoot *>()->binder()->listView();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        // Names what is selected by looking at the note first, then the folder, then the project.
        // The order matters, because a selected note is to be reported by its title whatever else
        // is set. An empty string means that none of the three applies.
        const auto selection = [&fixture] {
            if (fixture.appState.selectedNoteID())
                return fixture.appState.selectedNote()->title;
            if (fixture.appState.selectedFolderID())
                return QStringLiteral("folder");
            return fixture.appState.selectedProjectID() == fixture.project.id ? QStringLiteral("project") : QString();
        };
        QCOMPARE(selection(), QStringLiteral("Chapter One"));

        struct Step {
            Qt::Key key;
            const char *selected;
        };
        // Starts from Chapter One, goes down to the last note, then up to the project row and back
        // down again. The second Up on the project row has to stay there, so the selection does
        // not wrap round to the end.
        for (const Step &step : {Step{Qt::Key_Down, "Chapter Two"}, Step{Qt::Key_Up, "Chapter One"},
                                 Step{Qt::Key_Up, "folder"}, Step{Qt::Key_Up, "project"}, Step{Qt::Key_Up, "project"},
                                 Step{Qt::Key_Down, "folder"}, Step{Qt::Key_Down, "Chapter One"},
                                 Step{Qt::Key_Down, "Chapter Two"}}) {
            QTest::keyClick(list, step.key);
            QCOMPARE(selection(), QString::fromLatin1(step.selected));
        }
        QuillsteadTextView *editor = nullptr;
        // The editor may catch up after the selection does, so this waits for its text. The list
        // must still have the keyboard afterwards, or the next arrow key would move the caret
        // instead.
        QTRY_VERIFY((editor = visibleEditor(fixture.window)) && editor->toPlainText() == fixture.chapterTwo.body);
        QCOMPARE(QApplication::focusWidget(), list);
        // The highlight is drawn on the row reached, and leaves the row left.
        auto *binderList = static_cast<BinderListView *>(list);
        // Finds the row by title and returns the main colour of a 20 by 6 pixel patch that starts
        // 40 pixels left of the row's right edge. The model is brought up to date first so that
        // row numbers match what the view draws. A title that isn't listed gives an invalid
        // colour.
        const auto rowColor = [binderList](const QString &title) {
            BinderListModel *model = binderList->binderModel();
            model->ensureCurrent();
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->row(row).title == title) {
                    const QRect rect = binderList->visualRect(model->index(row));
                    // The right end of the row, clear of its title and of the focus ring.
                    return RenderChecks::dominantColor(binderList->viewport()->grab().toImage(),
                                                       QRect(rect.right() - 40, rect.center().y() - 3, 20, 6));
                }
            }
            return QColor();
        };
        // Both samples are taken while Chapter Two is selected, which fixes what a plain and a
        // highlighted row look like in the current theme. The later steps compare with these
        // samples instead of with fixed colours.
        const QColor plain = rowColor(QStringLiteral("Chapter One"));
        const QColor highlighted = rowColor(QStringLiteral("Chapter Two"));
        QVERIFY(plain != highlighted);
        QTest::keyClick(list, Qt::Key_Up);
        // Waits for the repaint on the row reached; the row left is then checked at once, so a
        // highlight that stays behind on it fails the test.
        QTRY_COMPARE(rowColor(QStringLiteral("Chapter One")), highlighted);
        QCOMPARE(rowColor(QStringLiteral("Chapter Two")), plain);
        QTest::keyClick(list, Qt::Key_Down);
        QTRY_COMPARE(rowColor(QStringLiteral("Chapter Two")), highlighted);

        // Past the last note the keys reach the Trash's row, which selects nothing.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(selection(), QStringLiteral("Chapter Two"));
        // Rows 0 to 3 are the project, the folder and the two notes, so a current row above 3 lies
        // past the last note. The list's current row has moved on while the application's
        // selection stays on Chapter Two.
        QVERIFY(static_cast<BinderListView *>(list)->currentIndex().row() > 3);
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(selection(), QStringLiteral("project"));
    }

    void searchResultRows_data()
    {
        QTest::addColumn<ProjectSearchResult>("result");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        NoteRecord tagged = note(QStringLiteral("Plot"), QUuid::createUuid());
        // The tags are deliberately not in alphabetical order, here and in the folder below: the
        // subtitle has to keep the order in which they are stored.
        tagged.tags = {QStringLiteral("draft"), QStringLiteral("Act One")};
        NoteRecord untitled = note(QString(), QUuid::createUuid());
        // With an empty title the row is expected to show whatever titleForList gives, the same
        // name the note has in lists.
        untitled.body = QStringLiteral("First line\nsecond");
        FolderRecord rich = folder(QStringLiteral("plain name"));
        // The formatting must drop out of the title, so the bold word joins the rest as plain
        // text: "Rich Name". This also differs from the folder's plain name, which shows that the
        // rich title wins when it has text.
        rich.titleRTF = QByteArray("{\\rtf1\\ansi Rich {\\b Name}}");
        rich.tags = {QStringLiteral("b"), QStringLiteral("a")};
        FolderRecord emptyRich = folder(QStringLiteral("Fallback"));
        // Valid RTF with no text in it, and below it bytes that are no RTF: in both cases the
        // title falls back to the folder's plain name.
        emptyRich.titleRTF = QByteArray("{\\rtf1 }");
        FolderRecord unreadable = folder(QStringLiteral("Broken"));
        unreadable.titleRTF = QByteArray("not rtf at all");
        QTest::newRow("note with tags") << ProjectSearchResult::note(tagged) << QStringLiteral("Plot")
                                        << QStringLiteral("Note  •  Tags: draft, Act One");
        QTest::newRow("note without tags") << ProjectSearchResult::note(untitled) << untitled.titleForList()
                                           << QStringLiteral("Note");
        // A folder without tags says so, while a note without tags leaves that part out. The word
        // "notes" is the same for every count, so one note reads "1 notes".
        QTest::newRow("folder, one note, no tags") << ProjectSearchResult::folder(emptyRich, 1) << QStringLiteral("Fallback")
                                                   << QStringLiteral("1 notes  •  Tags: No tags");
        QTest::newRow("folder with rich title and tags") << ProjectSearchResult::folder(rich, 12) << QStringLiteral("Rich Name")
                                                         << QStringLiteral("12 notes  •  Tags: b, a");
        QTest::newRow("unreadable rich title") << ProjectSearchResult::folder(unreadable, 0) << QStringLiteral("Broken")
                                               << QStringLiteral("0 notes  •  Tags: No tags");
    }
    void searchResultRows()
    {
        QFETCH(ProjectSearchResult, result);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QCOMPARE(ProjectSearchResultsPanel::searchResultTitle(result), title);
        QCOMPARE(ProjectSearchResultsPanel::searchResultSubtitle(result), subtitle);
    }

    // Typed into the binder's field, the query brings up the panel without
    // taking the keyboard from the field.
    void searchPanelFollowsTheQuery()
    {
        // A second folder with a note of its own gives matches of both kinds, and its name shares
        // the word "Chapter" with the notes, so that the ranking can be seen.
        FolderRecord research = folder(QStringLiteral("Chapter Research"));
        WorkspaceFixture fixture({note(QStringLiteral("Notes on chapters"), research.id)}, {research});
        QVERIFY(fixture.showAndSettle());
        ProjectSearchResultsPanel *panel = fixture.content->searchPanel();
        QLineEdit *field = fixture.openSearchField();
        QVERIFY(field);
        // Spaces alone are no query. The short wait gives a panel that opens late the chance to
        // show itself before its absence is checked. The spaces stay in the field, so what follows
        // also tests a query with leading blanks.
        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::qWait(50);
        QVERIFY(!panel->isVisible());

        QTest::keyClicks(field, QStringLiteral("chap"));
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        QStringList titles;
        // Titles are read through the panel's own function, the one the row test checks, so the
        // comparison is with what a row displays.
        for (const ProjectSearchResult &result : panel->shownResults())
            titles << ProjectSearchResultsPanel::searchResultTitle(result);
        // In the store's order: a folder name outranks a note title; notes newest first.
        QCOMPARE(titles, (QStringList{QStringLiteral("Chapter Research"), QStringLiteral("Chapter One"),
                                      QStringLiteral("Chapter Two"), QStringLiteral("Notes on chapters")}));
        QCOMPARE(panel->resultsView()->model()->rowCount(), 4);
        // Halving whole numbers can lose half a pixel on each side, hence the tolerance of 1
        // around the centre.
        QVERIFY(qAbs(panel->x() + panel->width() / 2 - fixture.content->width() / 2) <= 1);
        QCOMPARE(panel->y(), ProjectSearchResultsPanel::topPadding);
        QVERIFY(panel->width() <= ProjectSearchResultsPanel::maxWidth && panel->height() <= ProjectSearchResultsPanel::maxHeight);
        renderToPng(&fixture.window, QStringLiteral("search-panel-results"));

        // The results follow the project's notes.
        fixture.appState.createFolder(QStringLiteral("Chapter Ideas"));
        QTRY_COMPARE(panel->shownResults().size(), 5);

        // These letters are added to the text already there, making "   chapzzz". A query without
        // matches keeps the panel open and empty; it is a blank query that closes it, as the last
        // step shows.
        QTest::keyClicks(field, QStringLiteral("zzz"));
        QTRY_VERIFY(panel->shownResults().isEmpty());
        QVERIFY(panel->isVisible());
        QCOMPARE(field->text(), QStringLiteral("   chapzzz"));
        renderToPng(&fixture.window, QStringLiteral("search-panel-empty"));

        // A line break counts as blank too. The panel has to hide before setQuery returns, as
        // there is no wait before the check.
        fixture.projectSearch.setQuery(QStringLiteral(" \n "));
        QVERIFY(!panel->isVisible());
    }

    // A note made with New Note and typed into has no title of its own: the
    // binder lists it by its first line, and the search finds it by that line.
    void searchFindsANewNoteByItsFirstLine()
    {
        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        // The new note has to be selected by the time post returns. Its id is kept to identify it
        // among the search results, since it has no title to go by.
        NotificationCenter::defaultCenter().post(AppCommandEvents::newNote);
        const std::optional<QUuid> created = fixture.appState.selectedNoteID();
        QVERIFY(created && *created != fixture.chapter.id);
        QuillsteadTextView *editor = nullptr;
        // Typing waits for the editor's focus, as keys sent earlier could miss the note.
        QTRY_VERIFY((editor = visibleEditor(fixture.window)) && editor->hasFocus());
        QTest::keyClicks(editor, QStringLiteral("Scene A body"));
        // The typed text reaches the stored note some time after the keys, and the search has to
        // find it there, so this wait must come before the query.
        QTRY_COMPARE(fixture.appState.selectedNote()->body, QStringLiteral("Scene A body"));
        QCOMPARE(fixture.appState.selectedNote()->title, QString());

        QLineEdit *field = fixture.openSearchField();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("Scene"));
        ProjectSearchResultsPanel *panel = fixture.content->searchPanel();
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(panel->shownResults().size(), 1);
        QCOMPARE(ProjectSearchResultsPanel::searchResultTitle(panel->shownResults().first()), QStringLiteral("Scene A body"));
        QCOMPARE(panel->shownResults().first().noteRecord()->id, *created);
    }

    // A note opens in place and the binder stays as it was; a folder shows
    // the binder with the folder selected and the keyboard on it.
    void choosingAResult_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("folder");
        QTest::newRow("note") << QStringLiteral("two") << false;
        QTest::newRow("folder") << QStringLiteral("drafts") << true;
    }
    void choosingAResult()
    {
        QFETCH(QString, query);
        QFETCH(bool, folder);
        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        const QString binderVisible = QStringLiteral("settings.layout.binderVisible");
        // Hiding the binder first is what tells the two outcomes apart: choosing a folder has to
        // turn the preference back on, choosing a note has to leave it off.
        UserDefaults::standard().setBool(binderVisible, false);
        QTRY_VERIFY(fixture.content->splitController()->splitView()->isCollapsed(0));
        ProjectSearchResultsPanel *panel = fixture.content->searchPanel();
        // Set on the model instead of typed, so no search field has to be opened and the binder
        // stays hidden until a result is chosen.
        fixture.projectSearch.setQuery(query);
        QTRY_VERIFY(panel->isVisible());
        // Each query matches one item. "drafts" gives the folder alone, without the two notes
        // inside it, so row 0 is the expected one in both cases.
        QCOMPARE(panel->shownResults().size(), 1);

        QListView *list = panel->resultsView();
        // visualRect is in the coordinates of the viewport, so the click goes to the viewport and
        // not to the list around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(!panel->isVisible());
        // Choosing a result also clears the query, so the panel has no reason to come back.
        QCOMPARE(fixture.projectSearch.query(), QString());
        QWidget *binderList = fixture.content->findChild<BinderPaneRoot *>()->binder()->listView();
        if (folder) {
            QCOMPARE(fixture.appState.selectedFolderID(), std::optional<QUuid>(fixture.drafts.id));
            QCOMPARE(fixture.appState.selectedNoteID(), std::nullopt);
            QCOMPARE(UserDefaults::standard().boolValue(binderVisible), true);
            QTRY_COMPARE(QApplication::focusWidget(), binderList);
        } else {
            QCOMPARE(fixture.appState.selectedNoteID(), std::optional<QUuid>(fixture.chapterTwo.id));
            QCOMPARE(UserDefaults::standard().boolValue(binderVisible), false);
            QVERIFY(QApplication::focusWidget() != binderList);
        }
    }

    // Thousands of matches show the first 60 in a panel that scrolls; a
    // query thousands of characters long finds nothing.
    void searchPanelHoldsSixtyRows()
    {
        QList<NoteRecord> many;
        // The notes belong to no folder, and their number also sets their age, so Scene 2999 is
        // the newest and has to lead the results.
        for (int i = 0; i < 3000; ++i)
            many << note(QStringLiteral("Scene %1").arg(i), QUuid(), i);
        WorkspaceFixture fixture(many);
        QVERIFY(fixture.showAndSettle());
        ProjectSearchResultsPanel *panel = fixture.content->searchPanel();
        QLineEdit *field = fixture.openSearchField();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("scene"));
        QTRY_VERIFY(panel->isVisible());
        // Both the result list and the view's model are capped, so the remaining matches are
        // dropped before rows are made for them.
        QCOMPARE(panel->shownResults().size(), ProjectSearchResultsPanel::maxShownResults);
        QCOMPARE(panel->resultsView()->model()->rowCount(), ProjectSearchResultsPanel::maxShownResults);
        QCOMPARE(ProjectSearchResultsPanel::searchResultTitle(panel->shownResults().first()), QStringLiteral("Scene 2999"));
        QCOMPARE(panel->size(), QSize(ProjectSearchResultsPanel::maxWidth, ProjectSearchResultsPanel::maxHeight));
        QTRY_VERIFY(panel->resultsView()->verticalScrollBar()->maximum() > 0);
        renderToPng(&fixture.window, QStringLiteral("search-panel-sixty"));

        // The query is set on the model, and the field has to have taken it over for the next key
        // to be appended: 6 characters of "scene " plus 5000 and the typed one make 5007. The text
        // goes through uncut, and with no match the panel stays open.
        fixture.projectSearch.setQuery(QStringLiteral("scene ") + QString(5000, u'x'));
        QTest::keyClick(field, Qt::Key_Y);
        QTRY_VERIFY(panel->shownResults().isEmpty());
        QVERIFY(panel->isVisible());
        QCOMPARE(fixture.projectSearch.query().size(), 5007);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
    }

    void searchPanelHidesTheOutlineBeneath_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("glass") << false;
        QTest::newRow("transparency reduced") << true;
    }

    // Over a full outline page the panel's glass blurs the rows beneath it
    // (with transparency reduced it is opaque): where the panel draws
    // nothing of its own, no edge of their text shows.
    void searchPanelHidesTheOutlineBeneath()
    {
        QFETCH(bool, reduced);
        // Set before the fixture is created, so the window is built with transparency already
        // reduced.
        if (reduced)
            qputenv(QuillPaneSurface::reduceTransparencyVariable, "1");
        // Runs on each way out of the test, a failed check included, so the setting does not leak
        // into later tests. In the glass row there is nothing to unset, which does no harm.
        const auto restore = qScopeGuard([] { qunsetenv(QuillPaneSurface::reduceTransparencyVariable); });
        const FolderRecord scenes = folder(QStringLiteral("Scenes"));
        QList<NoteRecord> rows;
        // Long titles put text under the full width of the panel, and sixty rows make the page
        // tall enough to scroll. None of them contains the word searched for below.
        for (int i = 0; i < 60; ++i)
            rows << note(QStringLiteral("Outline row %1 with a title long enough to run under the whole panel").arg(i), scenes.id, i);
        WorkspaceFixture fixture(rows, {scenes});
        QVERIFY(fixture.showAndSettle());
        fixture.appState.selectProjectRoot();
        ProjectOutlineView *page = nullptr;
        // Selecting the project's root brings up the outline in place of a note; the page may be
        // created late, so it is looked up anew on each try.
        QTRY_VERIFY((page = fixture.content->findChild<ProjectOutlineView *>()) && page->isVisible());
        // The long rows, under the whole panel.
        QScrollBar *scroll = page->listView()->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum());
        ProjectSearchResultsPanel *panel = fixture.content->searchPanel();
        fixture.projectSearch.setQuery(QStringLiteral("chapter"));
        QTRY_VERIFY(panel->isVisible());
        // Two short results leave most of the panel's rows bare, which gives the area measured
        // below.
        QCOMPARE(panel->shownResults().size(), 2);
        const QString path = renderToPng(&fixture.window, QStringLiteral("search-panel-over-outline-%1").arg(reduced ? "opaque" : "glass"));
        const QImage shown(path);

        // The rows' right half, past their short titles and clear of the scroll bar.
        QListView *list = panel->resultsView();
        const QRect firstRow = list->visualRect(list->model()->index(0, 0));
        const QRect lastRow = list->visualRect(list->model()->index(1, 0));
        const QPoint origin = list->viewport()->mapTo(&fixture.window, QPoint());
        // From the middle of the first row to 24 pixels short of its right edge, ending 2 pixels
        // above the bottom of the second row. It is moved from viewport to window coordinates
        // because the picture is of the window, and it is used directly as pixel positions.
        const QRect clear = QRect(QPoint(firstRow.center().x(), firstRow.top()), QPoint(firstRow.right() - 24, lastRow.bottom() - 2))
                                .translated(origin);
        // Outline text lies beneath it.
        panel->hide();
        // Proves that the measurement means something: with the panel hidden, the same area shows
        // readable text. Without this, an empty outline would pass the smoothness check as well.
        // The picture with the panel was taken earlier, so hiding it now doesn't affect it.
        QVERIFY(RenderChecks::showsLegibleInk(fixture.window.grab().toImage(), clear));
        // The largest step in grey between neighbouring pixels there.
        int sharpest = 0;
        for (int y = clear.top(); y <= clear.bottom(); ++y) {
            // Stops one short of the right edge because each step also reads the pixel to the
            // right. Letter strokes give large jumps between such neighbours, while blurred text
            // changes gradually; up to 3 of 255 grey levels is accepted.
            for (int x = clear.left(); x < clear.right(); ++x)
                sharpest = std::max(sharpest, std::abs(qGray(shown.pixel(x, y)) - qGray(shown.pixel(x + 1, y))));
        }
        QVERIFY2(sharpest <= 3, qPrintable(QString::number(sharpest)));
    }

    void savedToastTakesNoClicks()
    {
        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        QVERIFY(!fixture.content->savedToast()->isVisible());
        NotificationCenter::defaultCenter().post(AppCommandEvents::manualSaveCompleted);
        // No wait here: the toast has to be up by the time post returns. With the attribute
        // checked next, mouse events pass through it to whatever lies beneath.
        QVERIFY(fixture.content->savedToast()->isVisible());
        QVERIFY(fixture.content->savedToast()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // QRect::right() is left + width - 1, so width - 21 means a margin of 20 pixels on the
        // right.
        QCOMPARE(fixture.content->savedToast()->geometry().right(), fixture.content->width() - 21);
        QCOMPARE(fixture.content->savedToast()->geometry().top(), 6);
        renderToPng(&fixture.window, QStringLiteral("workspace-saved"));
        // The toast goes away by itself, with nothing else done; the wait allows it four seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.content->savedToast()->isVisible(), 4000);
    }

    // A theme writes over a hundred keys at once; the open window's side
    // panes, editor canvas, note text, inspector and binder icons follow
    // each switch, and the note is neither edited nor saved by it.
    void appliedThemesRepaintPanesAndCanvas()
    {
        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        AppearanceThemeLibrary library(UserDefaults::standard());
        const QUuid workspace(BundledAppearanceThemes::googleWorkspaceBundleID);
        const QUuid signature(BundledAppearanceThemes::quillsteadSignatureBundleID);
        // Both themes have to be in the library, or the switches below would test nothing.
        QVERIFY(library.bundle(workspace) && library.bundle(signature));
        auto *binder = fixture.content->findChild<BinderPaneRoot *>();
        auto *inspector = fixture.content->findChild<InspectorPaneRoot *>();
        auto *canvas = fixture.content->findChild<EditorNoteSurface *>();
        auto *pane = fixture.content->findChild<EditorPaneView *>();
        QVERIFY(binder && inspector && canvas && pane && pane->editor());
        QuillsteadTextView *text = pane->editor()->textView();
        QTextEdit *title = pane->findChild<EditorTitleLine *>()->editor()->textView();
        BinderListView *list = binder->binder()->listView();
        // Kept to show at the end that changing themes did not save the note again.
        const QDateTime savedAt = fixture.appState.selectedNote()->updatedAt;

        // The mean lightness of what a widget shows, and the lightest and
        // darkest pixel of one part of it.
        const auto lightness = [](QWidget *widget) {
            return widget->grab().toImage().scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .pixelColor(0, 0).lightnessF();
        };
        // The two bounds start at the wrong ends, 0 for the lightest and 1 for the darkest, so the
        // first pixel replaces both.
        const auto extremes = [](QWidget *widget, const QRect &area) {
            const QImage image = widget->grab(area).toImage();
            float lightest = 0, darkest = 1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    lightest = std::max(lightest, image.pixelColor(x, y).lightnessF());
                    darkest = std::min(darkest, image.pixelColor(x, y).lightnessF());
                }
            }
            return std::pair{lightest, darkest};
        };
        // Looks the row up by its kind each time, since its position may change as the list does.
        // The result is -1 when there is no such row.
        const auto rowOf = [list](BinderListRow::Kind kind) {
            for (int i = 0; i < list->binderModel()->rowCount(); ++i) {
                if (list->binderModel()->row(i).kind == kind)
                    return i;
            }
            return -1;
        };
        const auto rootIcon = [&] {
            const int row = rowOf(BinderListRow::Kind::projectRoot);
            const QRect item = list->visualRect(list->binderModel()->index(row));
            return extremes(list->viewport(), BinderRowDelegate::iconRect(item, list->binderModel()->row(row)));
        };
        // The Trash row is drawn by a widget of its own, which may not exist yet. Then 0.5 is
        // returned for both ends, which satisfies neither the "below 0.4" nor the "above 0.6"
        // checks, so the caller goes on waiting instead of passing by chance.
        const auto trashHeader = [&] {
            QWidget *header = list->indexWidget(list->binderModel()->index(rowOf(BinderListRow::Kind::trashHeader)));
            return header ? extremes(header, header->rect()) : std::pair{0.5f, 0.5f};
        };

        library.applyTheme(workspace, AppearanceThemeMode::light);
        QTRY_VERIFY(lightness(binder) > 0.6 && lightness(canvas) > 0.6 && lightness(inspector->inspector()) > 0.6);
        // On a light background the ink is the darkest part, so the second value is checked; in
        // the dark theme below it is the lightest part, the first value.
        QTRY_VERIFY(rootIcon().second < 0.4 && trashHeader().second < 0.4);
        renderToPng(&fixture.window, QStringLiteral("theme-google-workspace-light"));

        library.applyTheme(signature, AppearanceThemeMode::dark);
        QTRY_VERIFY(lightness(binder) < 0.4 && lightness(canvas) < 0.4);
        // The inspector's body and cards sit on its dark surface.
        QTRY_VERIFY(lightness(inspector->inspector()) < 0.4);
        // Icons and the Trash row take the binder's light text colour.
        QTRY_VERIFY(rootIcon().first > 0.6 && trashHeader().first > 0.6);
        // The plain text note and its title are drawn in the theme's text colour.
        const QColor themeText = QColor::fromRgbF(0xE6 / 255.0f, 0xED / 255.0f, 0xF3 / 255.0f);
        QTRY_COMPARE(text->palette().color(QPalette::Text).name(), themeText.name());
        QCOMPARE(title->palette().color(QPalette::Text).name(), themeText.name());
        // The palette alone doesn't prove what is drawn. This text colour has a lightness of about
        // 0.93, so on the dark canvas a pixel above 0.85 shows that the ink really took it.
        QVERIFY(extremes(text->viewport(), text->viewport()->rect()).first > 0.85);
        QVERIFY(extremes(title->viewport(), title->viewport()->rect()).first > 0.85);
        renderToPng(&fixture.window, QStringLiteral("theme-signature-dark"));
        renderToPng(inspector, QStringLiteral("theme-signature-dark-inspector"));
        renderToPng(binder, QStringLiteral("theme-signature-dark-binder"));

        // The same theme in its other mode: changing the mode alone has to repaint as much as
        // changing the theme.
        library.applyTheme(signature, AppearanceThemeMode::light);
        QTRY_VERIFY(lightness(binder) > 0.6 && lightness(canvas) > 0.6 && lightness(inspector->inspector()) > 0.6);
        QTRY_VERIFY(rootIcon().second < 0.4 && trashHeader().second < 0.4);

        // No switch edited the note: no undo step, nothing to save.
        QTest::qWait(0);
        QCOMPARE(text->undoStack()->count(), 0);
        QVERIFY(!text->document()->isModified());
        QCOMPARE(fixture.appState.selectedNote()->updatedAt, savedAt);
    }

    // Without its network library, each Drive command the window answers
    // says so in the app's own dialog, naming the file, and starts nothing.
    void driveCommandsSayTheNetworkLibraryIsUnavailable_data()
    {
        QTest::addColumn<QByteArray>("file");
        // A null array stands for "write no file", and the test body asks isNull() to tell it from
        // a file with contents.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a library") << QByteArray("not a library\n");
    }

    void driveCommandsSayTheNetworkLibraryIsUnavailable()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("libquillstead_network.so"));
        if (!file.isNull()) {
            // The file object ends with this block, which closes the file and flushes its bytes
            // before anything tries to load it.
            QFile library(path);
            QVERIFY(library.open(QIODevice::WriteOnly) && library.write(file) == file.size());
        }
        // The module is declared before the services that point to it, and those before the
        // fixture that uses them, so each is destroyed after its user.
        AppModuleLibrary module(QDir(folder.path()), QStringLiteral("libquillstead_network.so"), QStringLiteral("Network support"));
        NetworkServices network({nullptr, {}, &module});
        WorkspaceFixture fixture({}, {}, &network);
        QVERIFY(fixture.showAndSettle());
        const QList<NoteRecord> notes = fixture.appState.notes();
        // Copies each stored key with its value, so that comparing two copies finds a preference
        // added, removed or changed.
        const auto allPreferences = [] {
            QVariantMap values;
            for (const QString &key : UserDefaults::standard().keys())
                values.insert(key, UserDefaults::standard().value(key));
            return values;
        };
        const QVariantMap preferences = allPreferences();
        DialogUserInteraction dialogs;
        UserInteraction::setCurrent(&dialogs);
        // Taken back before the dialogs object is destroyed, since the guard is declared after it.
        // The global pointer therefore never outlives what it points to.
        const auto restore = qScopeGuard([] { UserInteraction::setCurrent(nullptr); });

        for (const QString &command : {AppCommandEvents::googleDriveSignIn, AppCommandEvents::googleDriveDisconnect,
                                       AppCommandEvents::googleDriveImport, AppCommandEvents::googleDriveExportCurrentNote,
                                       AppCommandEvents::googleDriveExportCurrentPDF}) {
            QStringList shown;
            QTimer answer;
            // A modal dialog can hold up post() until it is closed, so the answer has to come from
            // a timer running in the dialog's own event loop. It is started before the command is
            // posted and looks every 10 ms for a modal dialog.
            connect(&answer, &QTimer::timeout, &answer, [&] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                // Stopped before the dialog is read and rendered, so a second tick can't answer it
                // again.
                answer.stop();
                const auto *title = dialog->findChild<QLabel *>(QStringLiteral("questionTitle"));
                const auto *message = dialog->findChild<QLabel *>(QStringLiteral("questionMessage"));
                // Window title, heading and message, in that order. A label that isn't found
                // leaves an empty string, which then fails the text comparisons instead of
                // crashing. An illegible message adds a fourth entry.
                shown = {dialog->windowTitle(), title ? title->text() : QString(), message ? message->text() : QString()};
                if (message && !RenderChecks::showsLegibleInk(QImage(renderToPng(dialog, QStringLiteral("drive-unavailable"))),
                                                              message->geometry(), 200))
                    shown.append(QStringLiteral("message not legible"));
                for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                    // Pressing the button ends the dialog, which lets a blocked post() return to
                    // the test.
                    if (button->text() == QStringLiteral("OK"))
                        button->click();
                }
            });
            answer.start(10);
            NotificationCenter::defaultCenter().post(command);
            QTRY_VERIFY2(!shown.isEmpty(), qPrintable(command));
            QCOMPARE(shown.value(0), QStringLiteral("Google Drive Is Unavailable"));
            QCOMPARE(shown.value(1), QStringLiteral("Google Drive Is Unavailable"));
            const QString message = shown.value(2);
            // Without a file the reason is the app's own sentence with the cleaned path; with a
            // bad file it is the loader's error. Only the beginning is compared, because what
            // follows the path in a loader's message depends on the system.
            const QString reason = file.isNull() ? QStringLiteral("The file “%1” is missing.").arg(QDir::cleanPath(path))
                                                 : QStringLiteral("Cannot load library ") + path;
            QVERIFY2(message.startsWith(QStringLiteral("Quillstead's network support could not be loaded. ") + reason),
                     qPrintable(message));
            // Exactly three entries means that the legibility check added nothing.
            QCOMPARE(shown.size(), 3);

            // Nothing else: no other window, no note or preference changed.
            QTRY_VERIFY(!QApplication::activeModalWidget());
            // Hidden top-level widgets are allowed, as Qt and the window may keep some; a visible
            // one besides the main window means that a command opened more than its dialog.
            for (QWidget *window : QApplication::topLevelWidgets())
                QVERIFY2(window == &fixture.window || !window->isVisible(), window->metaObject()->className());
            QCOMPARE(fixture.appState.notes(), notes);
            QCOMPARE(allPreferences(), preferences);
        }
    }

    void lockedEditorDoesNotKeepRewritingTheState()
    {
        WorkspaceFixture fixture;
        QVERIFY(fixture.showAndSettle());
        // A width of 800 is set before the lock is turned on, and the wait below makes sure the
        // splitter has applied it, so what follows looks at a layout at rest.
        fixture.layout.setEditorWidth(800);
        UserDefaults::standard().setBool(QStringLiteral("settings.layout.lock.editor"), true);
        QTRY_COMPARE(fixture.content->splitController()->splitView()->paneWidth(1), 800.0);
        // Gives writes still pending from the width and the lock time to finish. The file is then
        // removed, so if it exists after another 600 ms something has written it again with no
        // change from the user.
        QTest::qWait(300);
        QFile::remove(fixture.stateFile());
        QTest::qWait(600);
        QVERIFY(!QFile::exists(fixture.stateFile()));
        // The locked width must also have held still: a layout that keeps correcting itself could
        // drift without writing a file.
        QCOMPARE(fixture.layout.editorWidth(), 800.0);
    }
};

QUILLSTEAD_TEST_MAIN(ContentViewTest)
#include "tst_ContentView.moc"
