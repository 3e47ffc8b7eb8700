/*
 * Tests the panel that covers the screen behind the main window: its opacity, its window flags,
 * when it appears and when it goes. The shield is driven in two ways, by direct calls to update
 * and by stored preferences that it notices itself, which takes a turn of the event loop.
 * ShieldFixture supplies the window and a screen rectangle that a test can change or remove. The
 * last test asks the X server for the real stacking order and is skipped on other platforms.
 */
#include "support/TestEnvironment.h"
#include "support/StdoutCapture.h"

#include "Platform/UserDefaults.h"
#include "Views/Window/DeskMatConfigurator.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QWindow>

#include <cmath>
#include <limits>

#include <xcb/xcb.h>
#include <QtGui/qguiapplication_platform.h>

namespace {

// A shown main window whose central widget hosts the shield, on a screen
// geometry the test can move and take away.
struct ShieldFixture {
    // An empty value stands for having no screen. It is declared before the window and so outlives
    // it, which matters because the shield's callback reads it.
    std::optional<QRect> screen = QRect(0, 0, 1440, 900);
    QMainWindow window;
    QWidget *host = new QWidget;
    DeskMatConfigurator *shield = nullptr;

    explicit ShieldFixture(DeskMatConfigurator::Availability availability = DeskMatConfigurator::Availability::available)
    {
        // The window takes ownership of the host here, so the fixture has no delete of its own.
        window.setCentralWidget(host);
        window.resize(640, 400);
        // The callback captures the fixture's address and reads the rectangle afresh on each call.
        // A fixture must therefore stay where it was built; the test that destroys one early keeps
        // it on the heap.
        shield = new DeskMatConfigurator(host, availability, [this](const QWidget *) { return screen; });
    }

    bool show()
    {
        window.show();
        // The result is kept while the queued update runs, so a caller can look at the panel as
        // soon as this returns.
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        QCoreApplication::processEvents(); // the update the show scheduled
        return exposed;
    }
};

// Window opacity is kept in 8 bits.
bool sameOpacity(double actual, double expected)
{
    // The tolerance is half of one step, about 0.00196. The strength 0.7 needs all of it: 0.7 *
    // 255 is 178.5, so a stored 178 or 179 is exactly half a step away, and the tiny extra term
    // absorbs floating-point error.
    return std::abs(actual - expected) < 0.5 / 255 + 1e-9;
}

// Changes the stored preferences without calling update. Tests that expect a shown panel to react
// must let the event loop run afterwards.
void setShield(bool enabled, double strength)
{
    UserDefaults::standard().setBool(QStringLiteral("settings.appearance.deskmat.enabled"), enabled);
    UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.deskmat.strength"), strength);
}

} // namespace

class DeskMatConfiguratorTest : public QObject {
    Q_OBJECT
private slots:
    // Clears what the previous test stored, so the shield starts switched off.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void opacityIsTheClampedStrength_data()
    {
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("opacity");
        QTest::newRow("default") << 0.7 << 0.7;
        QTest::newRow("above one") << 1.4 << 1.0;
        QTest::newRow("below zero") << -0.3 << 0.0;
        // NaN compares false with everything, so a plain minimum and maximum may let it through.
        // It must come out as 0, while infinity is limited to 1.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
    }
    void opacityIsTheClampedStrength()
    {
        QFETCH(double, strength);
        QFETCH(double, opacity);
        QCOMPARE(DeskMatConfigurator::clampedOpacity(strength), opacity);

        ShieldFixture f;
        // The stored 0.7 is in force when the window is shown, and the row's strength comes in
        // through update afterwards. An opacity of 0 still leaves the panel visible in Qt's sense.
        setShield(true, 0.7);
        QVERIFY(f.show());
        f.shield->update(&f.window, true, strength);
        QVERIFY(f.shield->matPanel());
        QVERIFY(f.shield->matPanel()->isVisible());
        QVERIFY(sameOpacity(f.shield->matPanel()->windowOpacity(), opacity));
    }

    // A full-screen layer must never trap the user's clicks or keys.
    void veilNeverTakesInputOrFocus()
    {
        ShieldFixture f;
        setShield(true, 0.7);
        QVERIFY(f.show());
        f.window.activateWindow();
        f.shield->update(&f.window, true, 0.7);
        QWidget *panel = f.shield->matPanel();
        QVERIFY(panel);
        const Qt::WindowFlags flags = panel->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowTransparentForInput));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        // The panel stays under the window manager's control and is not kept on top, since either
        // flag could lift it above the main window it belongs beneath.
        QVERIFY(!flags.testFlag(Qt::X11BypassWindowManagerHint));
        QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
        QVERIFY(panel->isWindow());
        // Without a parent widget Qt does not delete the panel along with the window, so the
        // shield has to see to that; goesWithTheMainWindowAndTheHost checks it.
        QVERIFY(!panel->parentWidget());
        QCOMPARE(panel->geometry(), QRect(0, 0, 1440, 900));
    }

    void preferencesDriveTheVeilAndOffKeepsIt()
    {
        ShieldFixture f;
        QVERIFY(f.show());
        QCoreApplication::processEvents();
        QVERIFY(!f.shield->matPanel()); // off by default: nothing made

        // Nobody calls update here: the shield must notice the change of preferences, hence the
        // wait.
        setShield(true, 0.4);
        QTRY_VERIFY(f.shield->matPanel() && f.shield->matPanel()->isVisible());
        QWidget *panel = f.shield->matPanel();
        QVERIFY(sameOpacity(panel->windowOpacity(), 0.4));

        UserDefaults::standard().setBool(QStringLiteral("settings.appearance.deskmat.enabled"), false);
        QTRY_VERIFY(!panel->isVisible());
        // Switching off hides the panel and does not delete it, so the pointer taken above stays
        // usable for the rest of the test.
        QCOMPARE(f.shield->matPanel(), panel);

        // Back on at another strength: the same window, only its opacity changed.
        setShield(true, 0.9);
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(f.shield->matPanel(), panel);
        QVERIFY(sameOpacity(panel->windowOpacity(), 0.9));
    }

    void waitsForAShownWindow()
    {
        ShieldFixture f;
        setShield(true, 0.7);
        // Gives the shield a chance to act on the preference, to show that it makes nothing while
        // the window is still hidden.
        QCoreApplication::processEvents();
        QVERIFY(!f.shield->matPanel());
        QVERIFY(f.show());
        QTRY_VERIFY(f.shield->matPanel() && f.shield->matPanel()->isVisible());
    }

    // With no screen at all no veil is made; the next update makes it.
    void noScreenMakesNothingUntilTheNextUpdate()
    {
        ShieldFixture f;
        setShield(true, 0.7);
        // The screen goes before the window is shown, so the first update already finds none.
        f.screen.reset();
        QVERIFY(f.show());
        QVERIFY(!f.shield->matPanel());
        f.shield->update(&f.window, true, 0.7);
        QVERIFY(!f.shield->matPanel());

        f.screen = QRect(0, 0, 800, 600);
        // The new rectangle is picked up by this call, not by the assignment above, as nothing
        // tells the shield that the fixture changed.
        f.shield->update(&f.window, true, 0.7);
        QVERIFY(f.shield->matPanel());
        QCOMPARE(f.shield->matPanel()->geometry(), QRect(0, 0, 800, 600));

        // An existing veil keeps its frame when the screen is gone again.
        f.screen.reset();
        f.shield->update(&f.window, true, 0.5);
        QCOMPARE(f.shield->matPanel()->geometry(), QRect(0, 0, 800, 600));
        QVERIFY(sameOpacity(f.shield->matPanel()->windowOpacity(), 0.5));
    }

    void followsTheMainWindowToAnotherScreen()
    {
        ShieldFixture f;
        setShield(true, 0.7);
        QVERIFY(f.show());
        f.shield->update(&f.window, true, 0.7);
        QVERIFY(f.shield->matPanel());
        f.screen = QRect(1440, 0, 2560, 1440);
        // The signal is sent by hand with the screen the window is already on, because the place
        // comes from the fixture's callback. The geometry is compared straight after, so the
        // shield must react within the signal. The window handle exists because the window has
        // been shown.
        emit f.window.windowHandle()->screenChanged(f.window.windowHandle()->screen());
        QCOMPARE(f.shield->matPanel()->geometry(), QRect(1440, 0, 2560, 1440));
    }

    void goesWithTheMainWindowAndTheHost()
    {
        // On the heap so that the test can destroy the window, host and shield halfway through.
        auto f = std::make_unique<ShieldFixture>();
        setShield(true, 0.7);
        QVERIFY(f->show());
        // A QPointer turns null when the panel is deleted, which the last check relies on; a plain
        // pointer would dangle.
        QPointer<QWidget> panel = f->shield->matPanel();
        QVERIFY(panel);

        f->window.hide();
        QVERIFY(!panel->isVisible());
        f->window.show();
        QTRY_VERIFY(panel && panel->isVisible());

        f.reset();
        // No events run after the reset, so the panel must be deleted directly and not with
        // deleteLater.
        QVERIFY(!panel);
    }

    void unavailableSessionsDrawNothingAndSaySoOnce_data()
    {
        QTest::addColumn<DeskMatConfigurator::Availability>("availability");
        QTest::addColumn<QString>("line");
        QTest::newRow("wayland") << DeskMatConfigurator::Availability::waylandSession
                                 << "Desktop Shield: not shown under Wayland; start with QT_QPA_PLATFORM=xcb for an X11 session\n";
        QTest::newRow("no compositor") << DeskMatConfigurator::Availability::noCompositor
                                       << "Desktop Shield: not shown; no compositing manager is running\n";
    }
    void unavailableSessionsDrawNothingAndSaySoOnce()
    {
        QFETCH(DeskMatConfigurator::Availability, availability);
        QFETCH(QString, line);
        ShieldFixture f(availability);
        QVERIFY(f.show());
        // Capturing starts after the window is shown. The two updates differ in strength, yet the
        // text must hold the message exactly once.
        StdoutCapture capture;
        f.shield->update(&f.window, true, 0.7);
        f.shield->update(&f.window, true, 0.8);
        QVERIFY(!f.shield->matPanel());
        QCOMPARE(capture.text(), line);
        // The switch is the user's: still stored as set.
        setShield(true, 0.3);
        QCOMPARE(UserDefaults::standard().doubleValue(QStringLiteral("settings.appearance.deskmat.strength")),
                 std::optional(0.3));
    }

    // Run by hand under Xvfb (QT_QPA_PLATFORM=xcb): with a compositor
    // selection owned, the veil shows directly beneath the main window.
    void x11StacksTheVeilBelowTheMainWindow()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 session");
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11->connection();
        // Takes the first screen's root, which fits the selection name ending in S0 that is used
        // below.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const auto intern = [c](const char *name) {
            // The 0 asks the server to create the atom if it does not exist yet. The reply is
            // allocated by xcb and must be freed by the caller, so the atom is copied out first.
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
            const xcb_atom_t atom = reply->atom;
            free(reply);
            return atom;
        };
        QWidget compositor;
        // Asking for winId creates a native window without showing it. That is enough to own the
        // selection and so pass for a compositor.
        compositor.winId();
        QCOMPARE(DeskMatConfigurator::detectAvailability(), DeskMatConfigurator::Availability::noCompositor);
        xcb_set_selection_owner(c, xcb_window_t(compositor.winId()), intern("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        // xcb buffers requests, so the change of owner is sent before availability is asked again.
        xcb_flush(c);
        QCOMPARE(DeskMatConfigurator::detectAvailability(), DeskMatConfigurator::Availability::available);

        QMainWindow window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // This window has no central widget, so it serves as the host itself. The shield is
        // declared after the window and is therefore destroyed first.
        DeskMatConfigurator shield(window.centralWidget() ? window.centralWidget() : &window);
        shield.update(&window, true, 0.7);
        QVERIFY(shield.matPanel());
        QTRY_VERIFY(shield.matPanel()->isVisible());

        // The query returns the root's direct children only. A window manager that puts windows
        // inside frames would hide the main window from this list.
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        const auto indexOf = [&](xcb_window_t id) {
            for (int i = 0; i < count; ++i)
                if (children[i] == id)
                    return i;
            return -1;
        };
        // Both positions are looked up before the reply is freed, because the array of children
        // lies inside it.
        const int veil = indexOf(xcb_window_t(shield.matPanel()->winId()));
        const int main = indexOf(xcb_window_t(window.winId()));
        free(tree);
        QVERIFY(veil >= 0);
        QCOMPARE(main, veil + 1); // bottom-to-top order: the veil directly beneath
        // Gives up the selection, so that no compositor seems to be running afterwards.
        xcb_set_selection_owner(c, XCB_WINDOW_NONE, intern("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        xcb_flush(c);
    }
};

QUILLSTEAD_TEST_MAIN(DeskMatConfiguratorTest)
#include "tst_DeskMatConfigurator.moc"
