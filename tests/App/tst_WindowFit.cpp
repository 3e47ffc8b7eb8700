#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "App/WindowRegistry.h"
#include "Platform/ApplicationTermination.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/WindowPlacement.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "State/Panes/ProjectWorkspaceState.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Views/Window/ContentView.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/EditorStatusBar.h"
#include "Views/Window/Layout/EditorColumnRoot.h"
#include "Views/Window/SidePanes/PaneBottomRail.h"
#include "Views/Window/SidePanes/PaneTopRail.h"
#include "Views/Window/Layout/QuillsteadSplitViewController.h"
#include "Views/Window/Layout/ThreePaneSplitter.h"
#include "Views/Window/SceneIdentifiers.h"
#include "Views/Window/MainToolbar/MainToolbarCustomizationView.h"
#include "Views/Window/MainToolbar/QuillsteadToolbarConfigurator.h"
#include "Views/Window/MainToolbar/ToolbarStrip.h"
#include "Views/Editor/Formatting/FormattingToolbar.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/ProjectsWindowConfigurator.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Projects/WelcomeToQuillsteadSheet.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

const char *const scaledChildVariable = "QUILLSTEAD_WINDOW_FIT_SCALED_CHILD";

// The main window with the starter project open on a rich text note.
struct StarterWindow {
    RecordingUserInteraction interaction;
    QuillsteadApp app;
    SceneWindow *window = nullptr;
    RootContentView *root = nullptr;

    StarterWindow()
    {
        window = app.showInitialWindows();
        root = window->findChild<RootContentView *>();
    }
    // The windows go before the application object they were built from.
    ~StarterWindow() { closeAllWindows(); }

    bool openStarterProject() { return openStarterProjectNote(app, window); }
};

// Runs one test function again in a child process at twice the scale, on
// one 1920 × 1200 screen; true when the child passes.
bool passesAtDoubleScale(const char *function, QByteArray &output)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(u"screen.json"_qs);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({"screens":[{"name":"Wide","x":0,"y":0,"width":1920,"height":1200,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    file.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(scaledChildVariable), u"1"_qs);
    environment.insert(u"QT_SCALE_FACTOR"_qs, u"2"_qs);
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen:configfile="_qs + config);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
    const bool finished = child.waitForFinished(120000);
    output = child.readAll();
    return finished && child.exitCode() == 0;
}

// How far each pixel of a symbol goes from the surface colour towards the
// ink colour, 0 to 1, by luminance.
struct Coverage {
    QImage image;
    double surface = 0;
    double ink = 0;
    double at(int x, int y) const
    {
        return std::clamp((RenderChecks::luminance(image.pixelColor(x, y)) - surface) / (ink - surface), 0.0, 1.0);
    }
};

} // namespace

class WindowFitTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        UserDefaults::standard().setString(u"settings.editor.mode"_qs, u"Rich Text"_qs);
    }
    void cleanup() { closeAllWindows(); }

    void secondaryWindowsOpenOverTheMainWindow_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::newRow("settings") << SceneIdentifiers::settings;
        QTest::newRow("icons and titles") << SceneIdentifiers::iconsAndTitles;
        QTest::newRow("brain map") << SceneIdentifiers::brainMap;
        QTest::newRow("floating editor") << SceneIdentifiers::rogueEditor;
    }

    // With the main window low and to the right, a window opened from it
    // opens over it, held wholly inside the screen's free area.
    void secondaryWindowsOpenOverTheMainWindow()
    {
        QFETCH(QString, scene);
        StarterWindow starter;
        QVERIFY(starter.openStarterProject());
        const QRect available = starter.window->screen()->availableGeometry();
        starter.window->move(available.right() - starter.window->width() - 20, available.bottom() - starter.window->height() - 10);
        QTRY_VERIFY(starter.window->isActiveWindow());
        SceneWindow *opened = starter.app.windows().open(scene);
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        const QRect frame = opened->frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        // Over the main window: centred on it as far as the screen allows.
        const QRect fitted = WindowPlacement::placedFrame(frame, starter.window->frameGeometry(), available);
        QCOMPARE(frame.topLeft(), fitted.topLeft());
        QVERIFY(frame.intersects(starter.window->frameGeometry()));
    }

    void windowGrownByTheAppStaysOnScreen_data()
    {
        QTest::addColumn<bool>("partlyOffByTheUser");
        QTest::newRow("on screen") << false;
        QTest::newRow("moved partly off by the user") << true;
    }

    // The projects browser against the screen's right edge: opening a
    // project raises the window's least width, and the window grows. A frame
    // that was wholly on screen is held there; one the user had moved partly
    // off stays where the user put it.
    void windowGrownByTheAppStaysOnScreen()
    {
        QFETCH(bool, partlyOffByTheUser);
        StarterWindow starter;
        QTRY_VERIFY(starter.root->projectsBrowser());
        SceneWindow *window = starter.window;
        QTRY_COMPARE(window->minimumWidth(), ProjectsWindowConfigurator::minimumWidth);
        const QRect available = window->screen()->availableGeometry();
        window->resize(window->minimumSize());
        const QSize before = window->size();
        const QSize frameBefore = window->frameGeometry().size();
        const QPoint placed(available.right() + 1 - frameBefore.width() + (partlyOffByTheUser ? 300 : 0),
                            available.bottom() + 1 - frameBefore.height());
        window->move(placed);
        QVERIFY(available.contains(window->frameGeometry()) != partlyOffByTheUser);
        QVERIFY(starter.openStarterProject());
        QTRY_VERIFY(window->width() > before.width());
        if (partlyOffByTheUser) {
            QCOMPARE(window->pos(), placed);
            return;
        }
        const QRect frame = window->frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        QCOMPARE(frame.right(), available.right());
        QCOMPARE(frame.bottom(), available.bottom());
    }

    void placedFrames_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("centred over the anchor") << QRect(0, 0, 400, 300) << QRect(200, 100, 800, 600) << QRect(400, 250, 400, 300);
        QTest::newRow("held inside at the right and bottom")
            << QRect(0, 0, 960, 720) << QRect(900, 500, 700, 500) << QRect(640, 280, 960, 720);
        QTest::newRow("no larger than the screen") << QRect(0, 0, 1480, 1200) << QRect() << QRect(60, 0, 1480, 1000);
        QTest::newRow("a restored frame off the left edge") << QRect(-300, 40, 820, 760) << QRect(-300, 40, 820, 760)
                                                            << QRect(0, 40, 820, 760);
    }

    void placedFrames()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, anchor);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::placedFrame(frame, anchor, QRect(0, 0, 1600, 1000)), expected);
    }

    void formattingToolbarControlsAreReachable_data()
    {
        QTest::addColumn<bool>("atMinimum");
        QTest::newRow("default size") << false;
        QTest::newRow("minimum size") << true;
    }

    // Every control of the formatting bar lies inside the editor pane, or is
    // offered by the bar's overflow menu, which does.
    void formattingToolbarControlsAreReachable()
    {
        QFETCH(bool, atMinimum);
        StarterWindow starter;
        QVERIFY(starter.openStarterProject());
        if (atMinimum)
            starter.window->resize(starter.window->minimumSize());
        // The editor column: the bar above the note and the note's pane.
        auto *column = starter.root->workspace()->findChild<EditorColumnRoot *>();
        auto *toolbar = column->findChild<FormattingToolbar *>();
        QTRY_VERIFY(toolbar->isVisible());
        QTest::qWait(0);
        QWidget *window = starter.window;
        const QRect columnRect(column->mapTo(window, QPoint(0, 0)), column->size());
        const auto insidePane = [&](QWidget *widget) {
            return columnRect.contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
        };
        QVERIFY2(insidePane(toolbar), "the bar itself stays within its pane");

        const QList<QAbstractButton *> overflowing = toolbar->overflowingControls();
        int offered = 0;
        for (QAbstractButton *button : toolbar->findChildren<QAbstractButton *>()) {
            if (button == toolbar->overflowButton())
                continue;
            if (overflowing.contains(button)) {
                ++offered;
                // Past the bar's edge it is hidden, to screen readers too.
                QTRY_VERIFY2(!button->isVisibleTo(toolbar), qPrintable(button->accessibleName()));
                QVERIFY(QAccessible::queryAccessibleInterface(button)->state().invisible);
                continue;
            }
            QVERIFY2(insidePane(button) && button->isVisibleTo(toolbar), qPrintable(button->accessibleName()));
        }
        QCOMPARE(toolbar->overflowButton()->isVisible(), offered > 0);
        // The bar's controls need some 900 points; the least window leaves the column far less.
        QVERIFY(offered > 0 || !atMinimum);
        if (offered > 0) {
            QVERIFY(insidePane(toolbar->overflowButton()));
            // The menu offers each hidden control, and choosing one acts as its button does.
            QMenu *menu = toolbar->overflowButton()->menu();
            emit menu->aboutToShow();
            QCOMPARE(menu->actions().size(), offered);
            QStringList names;
            for (QAction *action : menu->actions())
                names.append(action->text());
            QVERIFY2(names.contains(u"Find in note"_qs), qPrintable(names.join(u", "_qs)));
            QAction *bullets = menu->actions().at(names.indexOf(u"Bullet list"_qs));
            QVERIFY(bullets->menu());
            emit bullets->menu()->aboutToShow();
            QVERIFY(!bullets->menu()->actions().isEmpty());
            // The hidden button still acts from the menu.
            int finds = 0;
            QObject receiver;
            NotificationCenter::defaultCenter().addObserver(AppCommandEvents::toggleDocumentFind, &receiver,
                                                            [&finds](const Notification &) { ++finds; });
            menu->actions().at(names.indexOf(u"Find in note"_qs))->trigger();
            QCOMPARE(finds, 1);
        }
    }

    // At twice the scale on a 1920 × 1200 screen the main window opens within
    // the screen and its least sizes still fit it, in a child process that
    // starts at that scale.
    void minimumSizeFitsTheScreenAtDoubleScale()
    {
        if (!qEnvironmentVariableIsSet(scaledChildVariable)) {
            QByteArray output;
            QVERIFY2(passesAtDoubleScale("minimumSizeFitsTheScreenAtDoubleScale", output), output.constData());
            return;
        }
        const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(available, QSize(960, 600));
        StarterWindow starter;
        const QSize opened = starter.window->size();
        QVERIFY2(available.expandedTo(opened) == available,
                 qPrintable(u"opened at %1 × %2"_qs.arg(opened.width()).arg(opened.height())));
        QTRY_VERIFY(starter.root->projectsBrowser());
        QTRY_VERIFY(starter.window->minimumSize().width() > 0);
        QVERIFY2(available.expandedTo(starter.window->minimumSize()) == available, "projects browser");
        QVERIFY(starter.openStarterProject());
        QTRY_VERIFY(starter.window->minimumSize().width() > 0);
        const QSize minimum = starter.window->minimumSize();
        QVERIFY2(available.expandedTo(minimum) == available,
                 qPrintable(u"%1 × %2"_qs.arg(minimum.width()).arg(minimum.height())));
        // So the window can be made as large as the screen and no larger, as a
        // maximised window is; before, its least size kept it past the edges.
        const QSize filling = available - (starter.window->frameGeometry().size() - starter.window->size());
        starter.window->resize(filling);
        QCOMPARE(starter.window->size(), filling);
    }

    // At twice the scale on a 1920 × 1200 screen each window a user opens
    // from the main window opens within the screen, and its least size fits
    // it, so it can be made as large as the screen and no larger.
    void secondaryWindowsFitTheScreenAtDoubleScale()
    {
        if (!qEnvironmentVariableIsSet(scaledChildVariable)) {
            QByteArray output;
            QVERIFY2(passesAtDoubleScale("secondaryWindowsFitTheScreenAtDoubleScale", output), output.constData());
            return;
        }
        StarterWindow starter;
        QVERIFY(starter.openStarterProject());
        const QRect available = starter.window->screen()->availableGeometry();
        for (const QString &scene : {SceneIdentifiers::settings, SceneIdentifiers::iconsAndTitles, SceneIdentifiers::brainMap,
                                     SceneIdentifiers::rogueEditor, SceneIdentifiers::quillClipboard}) {
            SceneWindow *opened = starter.app.windows().open(scene);
            QVERIFY2(opened, qPrintable(scene));
            QVERIFY(QTest::qWaitForWindowExposed(opened));
            QTest::qWait(0);
            const QRect frame = opened->frameGeometry();
            QVERIFY2(available.contains(frame), qPrintable(u"%1 at %2,%3 %4 × %5"_qs.arg(scene).arg(frame.x()).arg(frame.y())
                                                                .arg(frame.width()).arg(frame.height())));
            const QSize least = opened->minimumSize() + (frame.size() - opened->size());
            QVERIFY2(available.size().expandedTo(least) == available.size(),
                     qPrintable(u"%1 least %2 × %3"_qs.arg(scene).arg(least.width()).arg(least.height())));
            opened->close();
        }
    }

    // At twice the scale on a 1920 × 1200 screen Customize Main Toolbar,
    // meant for 1120 × 780 points, opens within the screen; Cancel and Done
    // show whole, and every control Tab reaches, the default set's included,
    // is in view when it has the keyboard.
    void customizeToolbarFitsTheScreenAtDoubleScale()
    {
        if (!qEnvironmentVariableIsSet(scaledChildVariable)) {
            QByteArray output;
            QVERIFY2(passesAtDoubleScale("customizeToolbarFitsTheScreenAtDoubleScale", output), output.constData());
            return;
        }
        StarterWindow starter;
        QVERIFY(starter.openStarterProject());
        QVERIFY(QTest::qWaitForWindowActive(starter.window));
        NotificationCenter::defaultCenter().post(AppCommandEvents::customizeMainToolbar);
        MainToolbarCustomizationView *sheet = nullptr;
        QTRY_VERIFY((sheet = starter.window->findChild<MainToolbarCustomizationView *>()) && sheet->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        const QRect available = sheet->screen()->availableGeometry();
        const QRect frame = sheet->frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(u"%1,%2 %3 × %4 on %5 × %6"_qs.arg(frame.x()).arg(frame.y())
                                                            .arg(frame.width()).arg(frame.height())
                                                            .arg(available.width()).arg(available.height())));
        const auto shownWhole = [sheet](QWidget *control) {
            if (!control->isVisible())
                return false;
            const QRect place(control->mapTo(sheet, QPoint()), control->size());
            // Inside the sheet and inside every scroll area around it.
            if (!sheet->rect().contains(place))
                return false;
            for (QWidget *around = control->parentWidget(); around && around != sheet; around = around->parentWidget()) {
                if (auto *area = qobject_cast<QAbstractScrollArea *>(around)) {
                    const QRect viewport(area->viewport()->mapTo(sheet, QPoint()), area->viewport()->size());
                    if (!viewport.contains(place))
                        return false;
                }
            }
            return true;
        };
        QStringList named;
        for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
            if (button->text() == u"Cancel" || button->text() == u"Done") {
                QVERIFY2(shownWhole(button), qPrintable(button->text()));
                named << button->text();
            }
        }
        QCOMPARE(named.size(), 2);
        renderToPng(sheet, u"customize-toolbar@2x"_qs);

        // Round the sheet by Tab: each stop in view as it takes the keyboard.
        QWidget *start = QApplication::focusWidget();
        QVERIFY(start && start->window() == sheet);
        int stops = 0;
        QWidget *at = start;
        do {
            QVERIFY2(shownWhole(at), qPrintable(at->accessibleName() + u" "_qs + QString::fromLatin1(at->metaObject()->className())));
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            QVERIFY(at && at->window() == sheet);
        } while (at != start && ++stops < 200);
        QVERIFY(stops > 10 && stops < 200);
        // The default set, which the pointer uses, scrolls into view whole.
        auto *body = sheet->findChild<QScrollArea *>(u"customizationBody"_qs);
        QVERIFY(body);
        body->ensureWidgetVisible(sheet->defaultStrip(), 0, 0);
        QVERIFY(shownWhole(sheet->defaultStrip()));
        QVERIFY(!body->horizontalScrollBar()->isVisible());
        sheet->reject();
    }

    // At twice the scale on a 1920 × 1200 screen the three panes do not fit
    // at their least widths: the inspector is hidden as Hide Inspector does,
    // the binder and the note keep their widths, and every bar's controls
    // show whole inside the window.
    void panesFitTheScreenAtDoubleScale()
    {
        if (!qEnvironmentVariableIsSet(scaledChildVariable)) {
            QByteArray output;
            QVERIFY2(passesAtDoubleScale("panesFitTheScreenAtDoubleScale", output), output.constData());
            return;
        }
        StarterWindow starter;
        QVERIFY(starter.openStarterProject());
        starter.window->resize(starter.window->screen()->availableGeometry().size());
        auto *split = starter.root->workspace()->findChild<QuillsteadSplitViewController *>();
        QVERIFY(split);
        QTRY_VERIFY(split->splitView()->isCollapsed(2));
        QCOMPARE(UserDefaults::standard().boolValue(u"settings.layout.inspectorVisible"_qs), std::optional<bool>(false));
        QVERIFY(!split->splitView()->isCollapsed(0));
        QVERIFY(split->splitView()->paneWidth(0) >= 220);
        QVERIFY(split->splitView()->paneWidth(1) >= 612);
        auto *status = starter.root->workspace()->findChild<EditorStatusBar *>();
        QVERIFY(status && status->isVisible());
        const QRect window = starter.window->rect();
        const auto wholeInWindow = [&](QWidget *widget) {
            return window.contains(QRect(widget->mapTo(starter.window, QPoint()), widget->size()));
        };
        QToolButton *mode = status->modeButton();
        QTRY_VERIFY2(wholeInWindow(mode) && QRect(QPoint(), status->size()).contains(QRect(mode->mapTo(status, QPoint()), mode->size())),
                     "the status bar's mode button is cut");
        QVERIFY(mode->width() >= mode->sizeHint().width());
        // The bars at the panes' feet and tops: every button of them inside the window.
        QList<QWidget *> rails;
        for (QWidget *rail : starter.root->workspace()->findChildren<PaneBottomRail *>())
            rails.append(rail);
        for (QWidget *rail : starter.root->workspace()->findChildren<PaneTopRail *>())
            rails.append(rail);
        int railButtons = 0;
        for (QWidget *rail : rails) {
            for (QAbstractButton *button : rail->findChildren<QAbstractButton *>()) {
                if (!button->isVisibleTo(starter.window))
                    continue;
                QVERIFY2(wholeInWindow(button), qPrintable(button->accessibleName()));
                ++railButtons;
            }
        }
        QVERIFY(railButtons >= 3);
    }

    // At twice the scale on a 1920 × 1200 screen, where one side pane fits
    // beside the note: showing the inspector makes room for it (the binder
    // gives way and comes back with Show Binder, the inspector then giving
    // way), it opens at least its least width, and its divider moves.
    void shownInspectorMakesRoomAtDoubleScale()
    {
        if (!qEnvironmentVariableIsSet(scaledChildVariable)) {
            QByteArray output;
            QVERIFY2(passesAtDoubleScale("shownInspectorMakesRoomAtDoubleScale", output), output.constData());
            return;
        }
        StarterWindow starter;
        QVERIFY(starter.openStarterProject());
        starter.window->resize(starter.window->screen()->availableGeometry().size());
        auto *split = starter.root->workspace()->findChild<QuillsteadSplitViewController *>();
        ThreePaneSplitter *view = split->splitView();
        QTRY_VERIFY(view->isCollapsed(2));

        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleInspector);
        QTRY_VERIFY(!view->isCollapsed(2));
        QTRY_VERIFY(view->isCollapsed(0));
        QTRY_VERIFY2(view->paneWidth(2) >= SplitLayoutEngine::sidePaneFloor,
                     qPrintable(u"inspector %1 wide"_qs.arg(view->paneWidth(2))));
        QVERIFY(view->paneWidth(2) >= view->limits(2).minimum);
        QVERIFY(view->paneWidth(1) >= split->editorMinimumThickness());
        // Its divider moves one way or the other, within the note's and its own least widths.
        const auto moves = [view](double by) {
            const double was = view->dividerPosition(1);
            view->setPosition(was + by, 1);
            return std::abs(view->dividerPosition(1) - was) >= 1;
        };
        QVERIFY2(moves(-30) || moves(30), qPrintable(u"divider stuck at %1"_qs.arg(view->dividerPosition(1))));

        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleBinder);
        QTRY_VERIFY(!view->isCollapsed(0));
        QTRY_VERIFY(view->isCollapsed(2));
        QTRY_VERIFY(view->paneWidth(0) >= SplitLayoutEngine::sidePaneFloor);
    }

    // As the window narrows past what the three panes need the inspector
    // goes, then the binder; they come back as it widens. A pane the user
    // hid stays hidden, and one the user shows again stays.
    void sidePanesMakeWayAndComeBack()
    {
        StarterWindow starter;
        QVERIFY(starter.openStarterProject());
        auto *split = starter.root->workspace()->findChild<QuillsteadSplitViewController *>();
        const auto shown = [split] { return std::pair(!split->splitView()->isCollapsed(0), !split->splitView()->isCollapsed(2)); };
        QTRY_COMPARE(shown(), std::pair(true, true));
        // Below the least window a screen allows, as a smaller screen would.
        starter.window->setMinimumSize(0, 0);
        starter.window->resize(1000, 800);
        QTRY_COMPARE(shown(), std::pair(true, false));
        starter.window->resize(700, 800);
        QTRY_COMPARE(shown(), std::pair(false, false));
        starter.window->resize(1000, 800);
        QTRY_COMPARE(shown(), std::pair(true, false));
        starter.window->resize(1320, 800);
        QTRY_COMPARE(shown(), std::pair(true, true));

        // The user hides the inspector: no width brings it back.
        NotificationCenter::defaultCenter().post(AppCommandEvents::collapseRightPane);
        QTRY_COMPARE(shown(), std::pair(true, false));
        starter.window->resize(1000, 800);
        QTRY_COMPARE(shown(), std::pair(true, false));
        starter.window->resize(1320, 800);
        QTest::qWait(50);
        QCOMPARE(shown(), std::pair(true, false));
    }

    // Panes hidden for want of room come back at the next launch once the
    // window has room, as on a bigger screen; one the user hid does not.
    void sidePanesHiddenForRoomComeBackAfterRelaunch()
    {
        const auto shownIn = [](const StarterWindow &starter) {
            const auto *split = starter.root->workspace()->findChild<QuillsteadSplitViewController *>();
            return std::pair(!split->splitView()->isCollapsed(0), !split->splitView()->isCollapsed(2));
        };
        // Quitting stores the project's workspace, panes shown included,
        // once the window has settled enough to store it.
        const auto quitStores = [](StarterWindow &starter, std::pair<bool, bool> shown) {
            ApplicationTermination::shared().run();
            ApplicationTermination::shared().abandon();
            const std::optional<QString> root = starter.app.environment().appState->currentProjectRootURL();
            const std::optional<ProjectWorkspaceState> stored =
                root ? ProjectWorkspaceState::read(ProjectLibraryController::projectDataDirectoryURL(*root)) : std::nullopt;
            return stored && std::pair(stored->binderVisible, stored->inspectorVisible) == shown;
        };
        {
            StarterWindow small;
            QVERIFY(small.openStarterProject());
            UserDefaults::standard().setString(SettingsKeyRegistry::launchDestination,
                                               QuillsteadLaunchDestinations::rawValue(QuillsteadLaunchDestination::lastProject));
            QTRY_COMPARE(shownIn(small), std::pair(true, true));
            small.window->setMinimumSize(0, 0);
            small.window->resize(700, 800);
            QTRY_COMPARE(shownIn(small), std::pair(false, false));
            QTRY_VERIFY(quitStores(small, {false, false}));
        }
        {
            StarterWindow big;
            QTRY_VERIFY(big.root->workspace());
            big.window->resize(1320, 800);
            QTRY_COMPARE(shownIn(big), std::pair(true, true));
            // The user hides the binder, then the window is too narrow for
            // the inspector.
            NotificationCenter::defaultCenter().post(AppCommandEvents::collapseLeftPane);
            QTRY_COMPARE(shownIn(big), std::pair(false, true));
            big.window->setMinimumSize(0, 0);
            big.window->resize(700, 800);
            QTRY_COMPARE(shownIn(big), std::pair(false, false));
            QTRY_VERIFY(quitStores(big, {false, false}));
        }
        StarterWindow relaunched;
        QTRY_VERIFY(relaunched.root->workspace());
        relaunched.window->resize(1320, 800);
        QTRY_COMPARE(shownIn(relaunched), std::pair(false, true));
    }

    // At twice the scale the main toolbar's symbols are drawn from the
    // theme's drawing for their size at the screen's density: edges finer
    // than a point, not blocks or blurs of a 1× picture, and outlines, not
    // the filled silhouette of a large, coloured drawing. Each reads on the
    // toolbar at 3:1.
    void toolbarSymbolsAreSharpAtDoubleScale()
    {
        if (!qEnvironmentVariableIsSet(scaledChildVariable)) {
            QByteArray output;
            QVERIFY2(passesAtDoubleScale("toolbarSymbolsAreSharpAtDoubleScale", output), output.constData());
            return;
        }
        StarterWindow starter;
        QVERIFY(starter.openStarterProject());
        QCOMPARE(starter.window->devicePixelRatioF(), 2.0);
        auto *toolbar = starter.window->findChild<QToolBar *>(QuillsteadToolbarConfigurator::toolbarIdentifier);
        QVERIFY(toolbar);
        QTRY_VERIFY(toolbar->isVisible());
        for (const QString &item : {u"toggleBinder"_qs, u"teleprompter"_qs}) {
            QWidget *button = nullptr;
            for (QAction *action : toolbar->actions()) {
                if (action->objectName() == QuillsteadToolbarConfigurator::itemPrefix + item)
                    button = toolbar->widgetForAction(action);
            }
            QVERIFY2(button && button->isVisible(), qPrintable(item));
            const QRect area(button->mapTo(starter.window, QPoint()), button->size());
            Coverage symbol{starter.window->grab(area).toImage()};
            QCOMPARE(symbol.image.devicePixelRatio(), 2.0);
            const QString screenshots = QCoreApplication::applicationDirPath() + u"/screenshots"_qs;
            QDir().mkpath(screenshots);
            symbol.image.save(screenshots + u"/toolbar-%1@2x.png"_qs.arg(item));
            const QColor surface = RenderChecks::dominantColor(symbol.image, symbol.image.rect());
            // The ink: the pixel that stands out most from the surface.
            QColor ink = surface;
            for (int y = 0; y < symbol.image.height(); ++y) {
                for (int x = 0; x < symbol.image.width(); ++x) {
                    if (RenderChecks::contrast(symbol.image.pixelColor(x, y), surface) > RenderChecks::contrast(ink, surface))
                        ink = symbol.image.pixelColor(x, y);
                }
            }
            QVERIFY2(RenderChecks::contrast(ink, surface) >= 3.0, qPrintable(item));
            symbol.surface = RenderChecks::luminance(surface);
            symbol.ink = RenderChecks::luminance(ink);

            int full = 0;
            int partial = 0;
            QRect bounds;
            for (int y = 0; y < symbol.image.height(); ++y) {
                for (int x = 0; x < symbol.image.width(); ++x) {
                    const double coverage = symbol.at(x, y);
                    if (coverage >= 0.85)
                        ++full;
                    else if (coverage > 0.15)
                        ++partial;
                    if (coverage > 0.15)
                        bounds |= QRect(x, y, 1, 1);
                }
            }
            // Blocks of 2 × 2 device pixels that hold ink, and those whose
            // pixels differ: a 1× picture doubled has none of the second.
            int inkedBlocks = 0;
            int detailedBlocks = 0;
            for (int y = bounds.top() & ~1; y + 1 <= bounds.bottom(); y += 2) {
                for (int x = bounds.left() & ~1; x + 1 <= bounds.right(); x += 2) {
                    const double values[] = {symbol.at(x, y), symbol.at(x + 1, y), symbol.at(x, y + 1), symbol.at(x + 1, y + 1)};
                    const auto [least, most] = std::minmax_element(std::begin(values), std::end(values));
                    if (*most > 0.15)
                        ++inkedBlocks;
                    if (*most - *least > 0.3)
                        ++detailedBlocks;
                }
            }
            const QString figures = u"%1: %2 full, %3 partial pixels in %4 × %5; %6 of %7 blocks detailed"_qs.arg(item)
                                        .arg(full).arg(partial).arg(bounds.width()).arg(bounds.height())
                                        .arg(detailedBlocks).arg(inkedBlocks);
            qInfo().noquote() << figures;
            QVERIFY2(full > 40, qPrintable(figures));
            QVERIFY2(detailedBlocks * 5 > inkedBlocks, qPrintable(figures));
            QVERIFY2(partial < full, qPrintable(figures));
            QVERIFY2(full < bounds.width() * bounds.height() / 2, qPrintable(figures));
        }
    }
};

QUILLSTEAD_TEST_MAIN(WindowFitTest)
#include "tst_WindowFit.moc"
