/*
 * Checks that a request for the main or settings window raises a matching window that already
 * exists, and otherwise goes to an open-window action. The tests build plain widgets recognised by
 * object name or title, call a bridge or the app delegate, then look at visibility, recorded
 * requests and the in-flight flag. Windows are compared through the application's top-level
 * widgets, which the tests share, so each test depends on cleanup() leaving none behind. Some
 * results arrive only once the event loop runs, and those checks poll.
 */
#include "support/TestEnvironment.h"

#include "App/MainWindowCommandBridge.h"
#include "App/QuillsteadAppDelegate.h"
#include "App/SettingsWindowCommandBridge.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QTimer>
#include <QWidget>

namespace {

struct OpenRequest {
    QString sceneID;
    std::optional<QString> value;
};

// A stand-in for the toolkit's window-opening action: records each request
// and, when asked to, makes the window after `delayMs`.
class FakeOpener {
public:
    QList<OpenRequest> requests;
    std::optional<int> delayMs; // none: never makes a window
    QString objectName;
    QList<QWidget *> made;

    // The returned callable keeps a pointer to this object, and so does a pending timer, so the
    // opener must outlive both.
    OpenWindowAction action()
    {
        return [this](const QString &sceneID, const std::optional<QString> &value) {
            requests.append({sceneID, value});
            // The request is already recorded here, so it counts even when no window follows.
            if (!delayMs)
                return;
            // The widget stays hidden, so a test that later sees it visible knows the code under
            // test showed it. The list holds plain pointers; cleanup() deletes the widgets.
            const auto make = [this] {
                auto *window = new QWidget;
                window->setObjectName(objectName);
                made.append(window);
            };
            // With 0 the window exists before the action returns, so a test may index made[0]
            // straight after the call. A positive delay needs a running event loop.
            if (*delayMs == 0)
                make();
            else
                QTimer::singleShot(*delayMs, make);
        };
    }
};

// Returns a hidden, parentless widget, which makes it a top-level window that cleanup() will
// delete.
QWidget *makeWindow(const QString &objectName, const QString &title = {})
{
    auto *window = new QWidget;
    window->setObjectName(objectName);
    window->setWindowTitle(title);
    window->resize(200, 100);
    return window;
}

} // namespace

class WindowBridgesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Qt Test runs this after each test function, failed ones included, so a leftover window
        // cannot match in the next test.
        qDeleteAll(QApplication::topLevelWidgets());
    }

    void mainBridgeRaisesEveryMainWindowWithoutOpening()
    {
        MainWindowCommandBridge bridge;
        FakeOpener opener;
        QWidget *byIdentifier = makeWindow(WindowIdentifiers::mainDocumentWindow);
        QWidget *byTitle = makeWindow(QStringLiteral("somethingElse"), QStringLiteral("Quillstead"));
        // Contains the main window's title without equalling it, so a prefix or substring match
        // would wrongly raise this one.
        QWidget *other = makeWindow(QStringLiteral("brainMap"), QStringLiteral("Quillstead Brain"));

        bridge.openMainDocumentWindow(opener.action());

        QVERIFY(byIdentifier->isVisible());
        QVERIFY(byTitle->isVisible());
        QVERIFY(!other->isVisible());
        QVERIFY(opener.requests.isEmpty());
        QVERIFY(!bridge.isOpeningMainWindow());
    }

    void mainBridgeRestoresAMinimisedWindow()
    {
        MainWindowCommandBridge bridge;
        QWidget *window = makeWindow(WindowIdentifiers::mainDocumentWindow);
        window->showMinimized();
        bridge.openMainDocumentWindow();
        QVERIFY(window->isVisible());
        // Qt counts a minimised window as visible, so the visibility check alone would pass
        // without any restoring.
        QVERIFY(!window->isMinimized());
    }

    void mainBridgeWithoutActionOrWindowDoesNothing()
    {
        MainWindowCommandBridge bridge;
        bridge.openMainDocumentWindow();
        QVERIFY(!bridge.isOpeningMainWindow());
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void mainBridgeOpensWithTheRememberedAction()
    {
        MainWindowCommandBridge bridge;
        FakeOpener registered;
        registered.delayMs = 0;
        registered.objectName = WindowIdentifiers::mainDocumentWindow;
        bridge.registerOpenWindowAction(registered.action());

        bridge.openMainDocumentWindow();

        QCOMPARE(registered.requests.size(), 1);
        QCOMPARE(registered.requests[0].sceneID, SceneIdentifiers::mainDocument);
        QCOMPARE(registered.requests[0].value, std::optional<QString>(QStringLiteral("Quillstead.MainDocument.Primary")));
        // The window already exists, but the event loop has not run since the call, so the request
        // still counts as in flight.
        QVERIFY(bridge.isOpeningMainWindow());
        // The look after the current event finds the window and ends the request.
        QTRY_VERIFY(!bridge.isOpeningMainWindow());
        QVERIFY(registered.made[0]->isVisible());
    }

    void givenActionReplacesTheRememberedOne()
    {
        MainWindowCommandBridge bridge;
        FakeOpener first, second;
        bridge.registerOpenWindowAction(first.action());
        bridge.openMainDocumentWindow(second.action());
        // Neither opener makes a window, so the request ends only when the bridge gives up.
        // Without this wait the next call would be dropped as a duplicate.
        QTRY_VERIFY_WITH_TIMEOUT(!bridge.isOpeningMainWindow(), 5000);
        bridge.openMainDocumentWindow();
        QCOMPARE(first.requests.size(), 0);
        // One request came from the action passed in, the other from the call without one, which
        // shows that the passed action was remembered.
        QCOMPARE(second.requests.size(), 2);
    }

    void aLateWindowIsFoundByTheRetry()
    {
        MainWindowCommandBridge bridge;
        FakeOpener opener;
        opener.delayMs = 150; // after the immediate look, before the retry
        opener.objectName = WindowIdentifiers::mainDocumentWindow;
        bridge.openMainDocumentWindow(opener.action());

        // The opener never shows its window: only the bridge's later look does.
        QTRY_VERIFY(!bridge.isOpeningMainWindow());
        QCOMPARE(opener.made.size(), 1);
        QVERIFY(opener.made[0]->isVisible());
        // The retry looks for the window again; it does not call the action a second time.
        QCOMPARE(opener.requests.size(), 1);
    }

    void requestsInFlightOpenOneWindow()
    {
        MainWindowCommandBridge bridge;
        FakeOpener opener; // the window never appears
        bridge.openMainDocumentWindow(opener.action());
        bridge.openMainDocumentWindow(opener.action());
        bridge.openMainDocumentWindow();
        // Three calls give one request: the first is in flight, so the other two are dropped,
        // whether or not they bring an action.
        QCOMPARE(opener.requests.size(), 1);

        // The bridge gives up after its retry; the next request starts afresh.
        QTRY_VERIFY(!bridge.isOpeningMainWindow());
        bridge.openMainDocumentWindow();
        QCOMPARE(opener.requests.size(), 2);
    }

    void settingsBridge()
    {
        SettingsWindowCommandBridge bridge;
        // Before any action was handed over, nothing happens.
        bridge.openSettingsWindow();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());

        FakeOpener opener;
        opener.delayMs = 0;
        opener.objectName = WindowIdentifiers::settingsWindow;
        bridge.openSettingsWindow(opener.action());
        QCOMPARE(opener.requests.size(), 1);
        QCOMPARE(opener.requests[0].sceneID, SceneIdentifiers::settings);
        // Unlike the main window's request, this one carries no value.
        QVERIFY(!opener.requests[0].value.has_value());
        QTRY_VERIFY(opener.made[0]->isVisible());

        // An open settings window is only brought forward.
        opener.made[0]->hide();
        bridge.openSettingsWindow();
        QVERIFY(opener.made[0]->isVisible());
        QCOMPARE(opener.requests.size(), 1);
    }

    // With two matching windows, reopening picks the visible one and leaves the other hidden,
    // whereas openMainDocumentWindow() raises every match.
    void reopenPrefersAMainWindowOnScreen()
    {
        MainWindowCommandBridge bridge;
        QWidget *hiddenMain = makeWindow(WindowIdentifiers::mainDocumentWindow);
        QWidget *shownMain = makeWindow(WindowIdentifiers::mainDocumentWindow);
        shownMain->show();
        QuillsteadAppDelegate delegate(bridge);
        QVERIFY(delegate.applicationShouldHandleReopen(true));
        QVERIFY(!hiddenMain->isVisible());
        // The window system grants activation asynchronously, so this has to poll.
        QTRY_COMPARE(QApplication::activeWindow(), shownMain);
    }

    void reopenBringsBackAHiddenMainWindow()
    {
        MainWindowCommandBridge bridge;
        FakeOpener opener;
        bridge.registerOpenWindowAction(opener.action());
        makeWindow(QStringLiteral("brainMap"), QStringLiteral("Brain Map"))->show();
        // Only the title identifies this window as the main one. The visible brain map must not be
        // enough to satisfy the reopen.
        QWidget *main = makeWindow(QStringLiteral("untitled"), QStringLiteral("Quillstead"));
        QuillsteadAppDelegate delegate(bridge);
        QVERIFY(delegate.applicationShouldHandleReopen(true));
        QVERIFY(main->isVisible());
        QVERIFY(opener.requests.isEmpty());
    }

    // The visible window does not match, so the delegate falls back to the bridge, which uses its
    // registered action.
    void reopenWithoutMainWindowOpensItThroughTheBridge()
    {
        MainWindowCommandBridge bridge;
        FakeOpener opener;
        opener.delayMs = 0;
        opener.objectName = WindowIdentifiers::mainDocumentWindow;
        bridge.registerOpenWindowAction(opener.action());
        makeWindow(QStringLiteral("brainMap"), QStringLiteral("Brain Map"))->show();
        QuillsteadAppDelegate delegate(bridge);
        QVERIFY(delegate.applicationShouldHandleReopen(true));
        QCOMPARE(opener.requests.size(), 1);
        QTRY_VERIFY(opener.made[0]->isVisible());
    }
};

QUILLSTEAD_TEST_MAIN(WindowBridgesTest)
#include "tst_WindowBridges.moc"
