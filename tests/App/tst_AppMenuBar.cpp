/*
 * Drives a live application and its main window to check the menu bar from end to end. The bar is
 * flattened into a map from menu to item path to action; tests then trigger actions or send their
 * key presses and look at the effect: a post on the notification center, an open pane, a window, a
 * page address or edited text. The table of posting items and the list of direct items must
 * together equal what the bar holds, so a menu item added, renamed or removed needs a matching
 * change here. Each test gets a new application, but the notification center, the command bridge
 * and the window-command claims are shared by the process and carry over from one test to the
 * next.
 */
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "App/MainWindowCommandBridge.h"
#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "App/WindowRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Views/Projects/NewProjectSheet.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Projects/WindowCommandDeduplicator.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QAction>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QLayout>
#include <QUndoStack>

namespace {

// One expected item. The title is the path below the menu as shownTitle gives it, so a submenu
// item is written "Chart/Bar" and an ampersand is written once. It is read as UTF-8 because titles
// contain "…", while menu and keys are read as Latin-1 and must stay ASCII.
struct MenuRow {
    const char *menu;
    const char *title;
    const char *keys; // portable key sequence; empty: no key equivalent
    // The notification name the item must post. Rows may share one: two Edit items post
    // projectSearch, and the four chart items post insertChart and differ only in userInfo.
    QString name;
    // Compared as a whole, so an empty map means the post must carry no user info at all.
    QVariantMap userInfo;
};

// Every menu item that posts on the command bus, as users and handlers rely on it.
QList<MenuRow> postingItems()
{
    namespace E = AppCommandEvents;
    const QString strikethrough = QStringLiteral("Quillstead.EditorFormat.Strikethrough");
    return {
        {"File", "New Window", "Ctrl+Shift+N", E::openMainDocumentWindow, {}},
        {"File", "New Doduz Arazuz", "", E::openRogueEditor, {}},
        {"File", "New Note", "Ctrl+N", E::newNote, {}},
        {"File", "New Note from Template…", "Ctrl+Alt+N", E::newNoteFromTemplate, {}},
        {"File", "New Folder", "Ctrl+Meta+N", E::newFolder, {}},
        {"File", "New Project…", "Ctrl+Alt+Shift+N", E::newProject, {}},
        {"File", "Open Project…", "Ctrl+O", E::showProjects, {}},
        {"File", "Show Project Library in File Manager…", "Ctrl+Alt+O", E::openNotesLibrary, {}},
        {"File", "Save", "Ctrl+S", E::saveDocument, {}},
        {"File", "Save Current Note as Template…", "Ctrl+Shift+S", E::saveCurrentNoteAsTemplate, {}},
        {"File", "Export as PDF…", "Ctrl+Shift+E", E::exportCurrentNoteAsPDF, {}},
        {"File", "Export as Plain Text…", "Ctrl+Alt+E", E::exportCurrentNoteAsPlainText, {}},
        {"File", "Export as Markdown…", "Ctrl+Alt+Shift+E", E::exportCurrentNoteAsMarkdown, {}},
        {"File", "Print…", "Ctrl+P", E::printCurrentNote, {}},
        {"File", "Open Version History Folder", "Ctrl+Alt+Shift+I", E::openVersionHistoryFolder, {}},
        {"Edit", "Open Quill Clipboard", "Ctrl+Alt+V", E::openQuillClipboard, {}},
        {"Edit", "Brain Map…", "Ctrl+Shift+B", E::openBrainMap, {}},
        {"Edit", "Project Search", "Ctrl+Alt+G", E::projectSearch, {}},
        {"Edit", "Find & Replace in Binder", "Ctrl+Shift+F", E::projectSearch, {}},
        {"Edit", "Find & Replace in Note", "Ctrl+F", E::toggleDocumentFind, {}},
        {"Edit", "Insert / Edit Link", "Ctrl+K", E::insertEditLink, {}},
        {"Edit", "Link Selection to Note…", "", E::linkSelectionToNote, {}},
        {"Edit", "Color Ring", "Ctrl+Shift+K", E::showColorRing, {}},
        {"Edit", "Bullet Ring", "Ctrl+Shift+J", E::showBulletRing, {}},
        {"Format", "Bold", "Ctrl+B", QStringLiteral("Quillstead.EditorFormat.Bold"), {}},
        {"Format", "Italic", "Ctrl+I", QStringLiteral("Quillstead.EditorFormat.Italic"), {}},
        {"Format", "Underline", "Ctrl+U", QStringLiteral("Quillstead.EditorFormat.Underline"), {}},
        {"Format", "Strikethrough", "Ctrl+Shift+X", strikethrough, {}},
        {"Format", "Toggle Formatting Toolbar", "Ctrl+Alt+T", E::toggleFormattingBar, {}},
        {"Format", "Toggle Ruler", "Ctrl+R", E::toggleRuler, {}},
        {"Format", "Toggle Page View", "Ctrl+Shift+R", E::togglePageView, {}},
        {"Format", "Insert Image…", "Ctrl+Shift+I", E::insertImage, {}},
        {"Format", "Insert Page Break", "Ctrl+Return", E::insertPageBreak, {}},
        {"Format", "Insert Table…", "Ctrl+Alt+Shift+T", E::insertTable,
         {{QStringLiteral("tableRows"), 3}, {QStringLiteral("tableCols"), 3}}},
        {"Format", "Insert Shape…", "Ctrl+Alt+Shift+8", E::openShapePicker, {}},
        {"View", "Toggle Left Pane", "Ctrl+\\", E::toggleBinder, {}},
        {"View", "Toggle Right Pane", "Ctrl+Alt+\\", E::toggleInspector, {}},
        {"View", "Customize Toolbar…", "", E::customizeMainToolbar, {}},
        {"View", "Jump to Binder", "Ctrl+Alt+B", E::focusBinder, {}},
        {"View", "Share Note…", "Ctrl+Alt+S", E::shareCurrentNote, {}},
        {"View", "Icons and Titles…", "", E::openIconsAndTitles, {}},
        {"View", "Teleprompter", "", E::toggleTeleprompter, {}},
        {"View", "Dictation", "", E::toggleDictation, {}},
        {"Headings", "Heading 1", "Ctrl+1", E::applyHeading1, {}},
        {"Headings", "Heading 2", "Ctrl+2", E::applyHeading2, {}},
        {"Headings", "Heading 3", "Ctrl+3", E::applyHeading3, {}},
        {"Headings", "Heading 4", "Ctrl+4", E::applyHeading4, {}},
        {"Headings", "Heading 5", "Ctrl+5", E::applyHeading5, {}},
        {"Headings", "Heading 6", "Ctrl+6", E::applyHeading6, {}},
        {"Transform", "Make Uppercase", "Ctrl+Alt+U", E::makeUppercase, {}},
        {"Transform", "Make Lowercase", "Ctrl+Alt+L", E::makeLowercase, {}},
        {"Transform", "Capitalize", "Ctrl+Alt+C", E::capitalize, {}},
        {"Insert", "Chart/Bar", "", E::insertChart, {{E::UserInfoKey::chartKind, QStringLiteral("bar")}}},
        {"Insert", "Chart/Line", "", E::insertChart, {{E::UserInfoKey::chartKind, QStringLiteral("line")}}},
        {"Insert", "Chart/Pie", "", E::insertChart, {{E::UserInfoKey::chartKind, QStringLiteral("pie")}}},
        {"Insert", "Chart/Donut", "", E::insertChart, {{E::UserInfoKey::chartKind, QStringLiteral("donut")}}},
    };
}

// Items that act themselves instead of posting.
const QStringList directItems = {
    QStringLiteral("Quillstead/Settings…"), QStringLiteral("Quillstead/Quit Quillstead"),
    QStringLiteral("File/Close Window"),    QStringLiteral("Edit/Undo"),
    QStringLiteral("Edit/Redo"),            QStringLiteral("Edit/Cut"),
    QStringLiteral("Edit/Copy"),            QStringLiteral("Edit/Paste"),
    QStringLiteral("Edit/Select All"),
    QStringLiteral("Help/Quillstead Help"), QStringLiteral("Help/Charts and Graphs Guide"),
    QStringLiteral("Help/Quillstead Support"), QStringLiteral("Help/Privacy Policy"),
    QStringLiteral("View/Binder Quick Settings"), QStringLiteral("View/Main Editor Quick Settings"),
    QStringLiteral("View/Inspector Quick Settings"),
};

// Qt writes a literal ampersand in an action's text as "&&", so "Find && Replace in Note" comes
// back as "Find & Replace in Note". A single "&" is left in place, so an item given a mnemonic
// would no longer match its row in the table.
QString shownTitle(const QAction *action)
{
    return QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Walks a menu depth first and extends the prefix at each submenu, so Bar inside Chart is stored
// as "Chart/Bar". A submenu's own action gets no entry, and separators are skipped. Titles must be
// unique within a menu, because a second insert under the same key replaces the first.
void addItems(QMap<QString, QAction *> &items, const QMenu *menu, const QString &prefix)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->menu())
            addItems(items, action->menu(), prefix + shownTitle(action) + QLatin1Char('/'));
        else if (!action->isSeparator())
            items.insert(prefix + shownTitle(action), action);
    }
}

// Menu title → item title ("Submenu/Item" inside a submenu) → action, for every item of the bar.
QMap<QString, QMap<QString, QAction *>> menuItems(QMenuBar *bar)
{
    QMap<QString, QMap<QString, QAction *>> items;
    const QList<QAction *> menus = bar->actions();
    // Every action on the bar must own a menu, since its pointer is passed on unchecked. Indexing
    // with [] creates the entry even when the menu holds no items yet. All ampersands are stripped
    // here, as on the bar they can only be mnemonics.
    for (QAction *menuAction : menus)
        addItems(items[QString(menuAction->text()).remove(QLatin1Char('&'))], menuAction->menu(), QString());
    return items;
}

// Records the posts of the names it is asked to watch.
class PostRecorder {
public:
    // Calls addObserver once per list entry, so callers pass each name once to keep the number of
    // recorded posts meaningful.
    explicit PostRecorder(const QStringList &names)
    {
        for (const QString &name : names) {
            // The callback writes through this, so the recorder has to stay at one address while
            // it is registered; the QObject member already rules out copying and moving it.
            NotificationCenter::defaultCenter().addObserver(name, &m_receiver, [this](const Notification &n) {
                posts.append(n);
            });
        }
    }
    // Posts in the order they arrived, for all watched names together. Tests clear it between
    // steps to count the posts of one step alone.
    QList<Notification> posts;

private:
    QObject m_receiver;
};

} // namespace

// Qt Test calls init before and cleanup after every test function, and for a data-driven test
// around every data row, so no test may count on a window or project left by another.
class AppMenuBarTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Past the first-launch welcome, whose sheet would hold the keyboard.
        TestEnvironment::instance().resetDefaults().setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        // Built only after the defaults are reset and the welcome flag is written, so the flag is
        // already there when the first window comes up.
        m_app = std::make_unique<QuillsteadApp>();
        m_window = m_app->showInitialWindows();
        // Key presses sent by the tests reach menu shortcuts only in an active window. If this
        // fails, Qt Test skips the test function but still runs cleanup.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // The items are made in the turn after the bar's first paint.
        QTRY_VERIFY(!m_window->findChild<QMenu *>(QStringLiteral("menu.Help"))->actions().isEmpty());
    }

    void cleanup()
    {
        // Takes in whatever windows a test opened besides the main one, also when the test stopped
        // halfway at a failed check.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            window->close();
        // Deferred deletions normally wait for the event loop. Delivering them here, for all
        // receivers, destroys the closed windows while the application object they were made by
        // still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_app.reset();
        // The bridge is shared by the process, so an opening still under way would leak into the
        // next test's init.
        QTRY_VERIFY(!MainWindowCommandBridge::shared().isOpeningMainWindow());
    }

    void menusStandInOrder()
    {
        QStringList titles;
        // Read straight from the bar, because menuItems returns a QMap, which sorts by title and
        // would lose the order under test.
        const QList<QAction *> menus = m_window->menuBar()->actions();
        for (const QAction *menu : menus)
            titles << QString(menu->text()).remove(QLatin1Char('&'));
        QCOMPARE(titles, (QStringList{QStringLiteral("Quillstead"), QStringLiteral("File"), QStringLiteral("Edit"),
                                      QStringLiteral("Format"), QStringLiteral("View"), QStringLiteral("Headings"),
                                      QStringLiteral("Transform"), QStringLiteral("Insert"), QStringLiteral("Help")}));
    }

    // The items are made once the window has painted, yet a key pressed
    // before the event loop comes round, or a menu opened then, finds them.
    void itemsAreThereForTheFirstKeyAndMenu_data()
    {
        // One column picks the way the Format menu is first reached; each row runs on an
        // application of its own.
        QTest::addColumn<bool>("byKey");
        QTest::newRow("key equivalent") << true;
        QTest::newRow("menu opened") << false;
    }

    void itemsAreThereForTheFirstKeyAndMenu()
    {
        QFETCH(bool, byKey);
        // The full set of Format titles from the settled window, kept as the yardstick for the new
        // one. QMap keys come sorted, so the comparison is about content and not about order.
        const QStringList before = menuItems(m_window->menuBar()).value(QStringLiteral("Format")).keys();
        m_window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // m_window is a QPointer and turns null only once the window is destroyed, which shows
        // that the next window is built from scratch and not the old one shown again.
        QVERIFY(!m_window);

        SceneWindow *window = m_app->showInitialWindows();
        // Active at once, as the window system may make it before the loop turns.
        QApplication::setActiveWindow(window);
        auto *format = window->findChild<QMenu *>(QStringLiteral("menu.Format"));
        QVERIFY(format);
        // The precondition of the whole test: the event loop has not run since the window was
        // shown, so the menu is still empty. Waiting anywhere above this line would let the items
        // appear by themselves and the rest would prove nothing.
        QVERIFY(format->actions().isEmpty());

        PostRecorder recorder({AppCommandEvents::toggleRuler});
        if (byKey) {
            QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
            // The very first key press has to both make the items and set off the ruler command,
            // and exactly once.
            QCOMPARE(recorder.posts.size(), 1);
        } else {
            // Unlike exec, popup returns at once without running an event loop of its own, so
            // items found afterwards came from opening the menu.
            format->popup(window->mapToGlobal(QPoint(0, 0)));
            QVERIFY(format->isVisible());
            format->hide();
        }
        QCOMPARE(menuItems(window->menuBar()).value(QStringLiteral("Format")).keys(), before);
        m_window = window;
    }

    void helpItemsOpenTheirPages()
    {
        // Stands in for the real interaction while it is in scope, so it has to be created before
        // the first item is triggered.
        RecordingUserInteraction interaction;
        const QMenu *help = m_window->menuBar()->findChild<QMenu *>(QStringLiteral("menu.Help"));
        QVERIFY(help);
        QStringList titles;
        const QList<QAction *> actions = help->actions();
        for (QAction *action : actions) {
            titles << (action->isSeparator() ? QStringLiteral("-") : shownTitle(action));
            QVERIFY(action->shortcut().isEmpty());
            // The separator is triggered along with the rest and must open nothing: five actions
            // yield four addresses, in menu order.
            action->trigger();
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("Quillstead Help"), QStringLiteral("Charts and Graphs Guide"),
                                      QStringLiteral("Quillstead Support"), QStringLiteral("-"),
                                      QStringLiteral("Privacy Policy")}));
        QCOMPARE(interaction.openedUrls,
                 (QList<QUrl>{QUrl(QStringLiteral("https://quillstead.app/guide.html")),
                              QUrl(QStringLiteral("https://quillstead.app/guide.html#charts")),
                              QUrl(QStringLiteral("https://quillstead.app/support.html")),
                              QUrl(QStringLiteral("https://quillstead.app/privacy.html"))}));
    }

    void everyItemPostsItsCommand()
    {
        const auto items = menuItems(m_window->menuBar());
        QStringList names;
        for (const MenuRow &row : postingItems())
            names << row.name;
        // Names shared by several rows would otherwise be observed more than once, and one trigger
        // of a chart item would be recorded four times.
        names.removeDuplicates();
        PostRecorder recorder(names);

        // Starts with the items that post nothing, so that the comparison at the end covers the
        // whole bar. They are not triggered here.
        QStringList covered = directItems;
        for (const MenuRow &row : postingItems()) {
            const QString where = QString::fromLatin1(row.menu) + QLatin1Char('/') + QString::fromUtf8(row.title);
            // A missing menu or title gives a null action, and the message names the row by its
            // path.
            QAction *action = items.value(QString::fromLatin1(row.menu)).value(QString::fromUtf8(row.title));
            QVERIFY2(action, qPrintable(where));
            covered << where;
            // An empty key string parses to an empty sequence, so rows without keys also check
            // that the item has no shortcut.
            QCOMPARE(action->shortcut(), QKeySequence::fromString(QString::fromLatin1(row.keys)));
            // A disabled action ignores trigger, so this reports the real cause before the post
            // count would fail.
            QVERIFY2(action->isEnabled(), qPrintable(where));

            // From the menu, and from its key equivalent.
            recorder.posts.clear();
            action->trigger();
            const QKeySequence keys = action->shortcut();
            // Only the first chord is sent, which is enough because every sequence in the table is
            // a single chord.
            if (!keys.isEmpty())
                QTest::keyClick(m_window, keys[0].key(), keys[0].keyboardModifiers());
            // Save, with Ctrl+S, must give two posts, one from the trigger and one from the key;
            // Teleprompter, without a key, gives one. There is no wait before counting, so the
            // posts have to arrive during the call itself.
            QVERIFY2(recorder.posts.size() == (keys.isEmpty() ? 1 : 2), qPrintable(where));
            for (const Notification &post : std::as_const(recorder.posts)) {
                QCOMPARE(post.name, row.name);
                QCOMPARE(post.userInfo, row.userInfo);
                // Menu commands are posted without a sender, whether they come from the item or
                // from its key.
                QVERIFY(post.sender.isNull());
            }
        }

        // No item goes untested.
        QStringList all;
        // Rebuilds the same "Menu/Item" paths that were collected in covered, for example
        // "Insert/Chart/Bar".
        for (auto menu = items.cbegin(); menu != items.cend(); ++menu) {
            for (auto item = menu->cbegin(); item != menu->cend(); ++item)
                all << menu.key() + QLatin1Char('/') + item.key();
        }
        all.sort();
        covered.sort();
        // Sorted lists are compared rather than sets, so the check works both ways and counts
        // duplicates: an item on the bar without a row fails, and so does a path listed twice.
        QCOMPARE(all, covered);
    }

    // Each toolbar command has a menu item: the quick-settings bubbles' open
    // and close their overlays as a click on the bubble does.
    void quickSettingsItemsToggleTheirOverlays()
    {
        const auto items = menuItems(m_window->menuBar());
        QuickSettingsController *quickSettings = m_app->environment().quickSettings;
        const std::pair<const char *, QuickSettingsPane> rows[] = {{"Binder Quick Settings", QuickSettingsPane::binder},
                                                                   {"Main Editor Quick Settings", QuickSettingsPane::editor},
                                                                   {"Inspector Quick Settings", QuickSettingsPane::inspector}};
        // Each round ends with no pane open, so the next pane's first trigger starts from the
        // closed state.
        for (const auto &[title, pane] : rows) {
            QAction *item = items.value(QStringLiteral("View")).value(QString::fromLatin1(title));
            QVERIFY2(item, title);
            item->trigger();
            // Checked without waiting: the controller's state has to change within the trigger,
            // whatever the overlay still does on screen.
            QCOMPARE(quickSettings->openPane(), std::optional(pane));
            item->trigger();
            QCOMPARE(quickSettings->openPane(), std::nullopt);
        }
    }

    // File ▸ New Project… and its key bring up the projects browser with the
    // new-project sheet, from the workspace too.
    void newProjectItemAsksForTheName()
    {
        QVERIFY(m_app->environment().appState->createProject(QStringLiteral("Open One"), std::nullopt));
        auto *root = m_window->findChild<RootContentView *>();
        // Shows that the window has left the browser for the open project, which makes the key
        // press below start from the workspace.
        QTRY_VERIFY(root->workspace());
        // Only one window answers a request per claim window: let the claim
        // of the item posted by an earlier test lapse.
        QTest::qWait(int(WindowCommandDeduplicator::claimWindowMs) + 50);
        QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        // The browser and its sheet may come up in later turns of the event loop, so both pointers
        // are polled, and the order of the && keeps a missing browser from being dereferenced.
        QTRY_VERIFY(root->projectsBrowser() && root->projectsBrowser()->createSheet());
        QTRY_VERIFY(root->projectsBrowser()->createSheet()->isVisible());
        root->projectsBrowser()->createSheet()->reject();
    }

    void noTwoActionsShareAKeySequence()
    {
        // allWidgets lists only widgets that exist, so these windows must be open before the walk
        // for their actions to be compared too.
        m_app->windows().open(SceneIdentifiers::settings);
        m_app->windows().open(SceneIdentifiers::rogueEditor);
        QMap<QString, QString> owners;
        const QWidgetList widgets = QApplication::allWidgets();
        // One action can be attached to several widgets. Without this set it would be met again
        // and reported as clashing with itself.
        QSet<const QAction *> seen;
        for (const QWidget *widget : widgets) {
            const QList<QAction *> actions = widget->actions();
            for (const QAction *action : actions) {
                if (seen.contains(action))
                    continue;
                seen.insert(action);
                const QList<QKeySequence> shortcuts = action->shortcuts();
                // An action may have several sequences, and each is claimed on its own. The
                // portable text, such as "Ctrl+B", serves as the key so that equal sequences
                // always collide.
                for (const QKeySequence &keys : shortcuts) {
                    const QString text = keys.toString(QKeySequence::PortableText);
                    QVERIFY2(!owners.contains(text),
                             qPrintable(text + QStringLiteral(": ") + owners.value(text) + QStringLiteral(" and ") +
                                        action->text()));
                    owners.insert(text, action->text());
                }
            }
        }
        // Guards against a walk that finds too little and so sees no clash. The posting items
        // alone account for 46 sequences, and the direct items and the other actions must lift the
        // total above 50.
        QVERIFY(owners.size() > 50);
    }

    void settingsItemOpensAndRaisesTheSettingsWindow()
    {
        QAction *settings = menuItems(m_window->menuBar()).value(QStringLiteral("Quillstead")).value(QStringLiteral("Settings…"));
        QVERIFY(settings);
        QCOMPARE(settings->shortcut(), QKeySequence::fromString(QStringLiteral("Ctrl+,")));
        settings->trigger();
        SceneWindow *window = m_app->windows().window(SceneIdentifiers::settings);
        QVERIFY(window);
        QTRY_COMPARE(QApplication::activeWindow(), window);

        // Brings the main window back to the front, so that the last check cannot pass merely
        // because the settings window was still active.
        m_window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_window);
        QTest::keyClick(m_window, Qt::Key_Comma, Qt::ControlModifier);
        // The same pointer as before: a second request reuses the open window instead of making
        // another one.
        QCOMPARE(m_app->windows().window(SceneIdentifiers::settings), window);
        QTRY_COMPARE(QApplication::activeWindow(), window);
    }

    void closeWindowClosesTheActiveWindow()
    {
        SceneWindow *brainMap = m_app->windows().open(SceneIdentifiers::brainMap);
        QVERIFY(QTest::qWaitForWindowActive(brainMap));
        // Goes null on destruction, so the wait below tells a window that is really gone from one
        // that is only hidden.
        QPointer<SceneWindow> closing = brainMap;
        // The menu's key equivalents work in every window of the application.
        QTest::keyClick(brainMap, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(closing.isNull());
        // The shortcut must act on the window that received it and leave the main window, whose
        // menu also holds the item, open.
        QVERIFY(m_window->isVisible());
    }

    void editItemsGoToTheFocusedField()
    {
        RecordingUserInteraction interaction;
        // Holds plain pointers to the window's actions, valid only as long as that window lives.
        const auto edit = menuItems(m_window->menuBar()).value(QStringLiteral("Edit"));

        // Nothing focused: Undo and Redo beep, the others do nothing.
        edit.value(QStringLiteral("Undo"))->trigger();
        edit.value(QStringLiteral("Redo"))->trigger();
        edit.value(QStringLiteral("Select All"))->trigger();
        // One beep each for Undo and Redo; Select All adds none.
        QCOMPARE(interaction.beeps, 2);

        // Owned by the central widget, so it goes away with the window in cleanup. The central
        // widget must already have a layout for the next line.
        auto *field = new QLineEdit(QStringLiteral("draft"), m_window->centralWidget());
        m_window->centralWidget()->layout()->addWidget(field);
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);

        edit.value(QStringLiteral("Undo"))->trigger();
        QCOMPARE(interaction.beeps, 3); // nothing typed yet

        edit.value(QStringLiteral("Select All"))->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("draft"));
        // Cut empties the field and puts "draft" on the clipboard, and two pastes make
        // "draftdraft". Each paste is an undo step of its own, so Undo goes back to "draft" and
        // Redo restores the second one.
        edit.value(QStringLiteral("Cut"))->trigger();
        QCOMPARE(field->text(), QString());
        edit.value(QStringLiteral("Paste"))->trigger();
        edit.value(QStringLiteral("Paste"))->trigger();
        QCOMPARE(field->text(), QStringLiteral("draftdraft"));
        edit.value(QStringLiteral("Undo"))->trigger();
        QCOMPARE(field->text(), QStringLiteral("draft"));
        edit.value(QStringLiteral("Redo"))->trigger();
        QCOMPARE(field->text(), QStringLiteral("draftdraft"));
        // Still the three beeps from before: an Undo or Redo that finds something to do stays
        // silent.
        QCOMPARE(interaction.beeps, 3);
    }

    // The menu's Undo and Redo take the note editor's own steps, like its
    // keys: undoing from the menu leaves a step to redo, and back.
    void undoFromTheMenuUsesTheNoteEditorsSteps()
    {
        RecordingUserInteraction interaction;
        const auto edit = menuItems(m_window->menuBar()).value(QStringLiteral("Edit"));
        auto *view = new QuillsteadTextView(m_window->centralWidget());
        m_window->centralWidget()->layout()->addWidget(view);
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QTest::keyClicks(view, QStringLiteral("typed"));
        QVERIFY(view->undoStack()->canUndo());

        edit.value(QStringLiteral("Undo"))->trigger();
        // The five letters form a single undo step, so one Undo empties the view.
        QCOMPARE(view->toPlainText(), QString());
        QVERIFY(view->undoStack()->canRedo());
        edit.value(QStringLiteral("Redo"))->trigger();
        QCOMPARE(view->toPlainText(), QStringLiteral("typed"));
        // From here menu and keys are mixed: undo from the menu is redone by Ctrl+Shift+Z, then
        // undo by Ctrl+Z is redone from the menu. This works only if both move through one and the
        // same stack.
        edit.value(QStringLiteral("Undo"))->trigger();
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view->toPlainText(), QStringLiteral("typed"));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        edit.value(QStringLiteral("Redo"))->trigger();
        QCOMPARE(view->toPlainText(), QStringLiteral("typed"));
        QCOMPARE(interaction.beeps, 0);

        // With nothing left to redo the menu beeps and changes nothing.
        edit.value(QStringLiteral("Redo"))->trigger();
        QCOMPARE(interaction.beeps, 1);
        QCOMPARE(view->toPlainText(), QStringLiteral("typed"));
    }

    void rendersTheMainWindowAndItsMenus()
    {
        // renderToPng returns a path, and the test asks only that a file exists there; it does not
        // compare the picture with a reference.
        QVERIFY(QFileInfo::exists(renderToPng(m_window, QStringLiteral("main-window-menu-bar"))));
        const QList<QAction *> menus = m_window->menuBar()->actions();
        for (QAction *menuAction : menus) {
            QMenu *menu = menuAction->menu();
            // Menus are shown one at a time and hidden before the next, so each picture holds a
            // single menu. The files are named after the titles, for example "menu-File".
            menu->popup(m_window->mapToGlobal(QPoint(0, 0)));
            QTRY_VERIFY(menu->isVisible());
            const QString name = QStringLiteral("menu-") + QString(menuAction->text()).remove(QLatin1Char('&'));
            QVERIFY(QFileInfo::exists(renderToPng(menu, name)));
            menu->hide();
        }
    }

private:
    // Reset by hand in cleanup, after the windows are destroyed, instead of being left to this
    // object's destructor.
    std::unique_ptr<QuillsteadApp> m_app;
    // Does not own the window. It turns null when the window is destroyed, which the tests use to
    // confirm a deletion.
    QPointer<SceneWindow> m_window;
};

// The moc output has to be included after the class, because Q_OBJECT stands in a source file and
// its generated code needs the full definition.
QUILLSTEAD_TEST_MAIN(AppMenuBarTest)
#include "tst_AppMenuBar.moc"
