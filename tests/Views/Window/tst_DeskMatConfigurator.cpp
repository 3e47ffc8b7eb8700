/*
 * Exercises a screen-filling translucent panel that a configurator object keeps behind a main
 * window. Most tests run on a fixture whose screen geometry is a plain variable, and they drive
 * the configurator by direct update() calls, by writing the stored preferences or by changing its
 * availability. Preference and show changes take effect through the event loop, so those checks
 * poll or process events first, while checks after a direct update() read the panel at once. The
 * tests named for X11 talk raw xcb over Qt's own connection, play the part of a compositing
 * manager by owning its selection, and skip on other platforms.
 */
#include "support/TestEnvironment.h"
#include "support/StderrCapture.h"

#include "Platform/UserDefaults.h"
#include "Views/Window/DeskMatConfigurator.h"
#include "Views/Window/DesktopCompositorMonitor.h"
#include "Views/Window/X11WindowStacking.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QWindow>

#include <cmath>
#include <limits>

#include <QScopeGuard>

#include <xcb/xcb.h>
#include <QtGui/qguiapplication_platform.h>

namespace {

// A shown main window whose central widget hosts the shield, on a screen
// geometry the test can move and take away.
struct ShieldFixture {
    // Read through the callback each time the shield asks, so a test changes the answer by
    // assigning here. Empty means there is no screen. It is declared before window and so
    // destroyed after it, which keeps the callback valid while the widgets are torn down.
    std::optional<QRect> screen = QRect(0, 0, 1440, 900);
    QMainWindow window;
    // setCentralWidget() hands ownership to the window, so the fixture never deletes this pointer
    // itself.
    QWidget *host = new QWidget;
    DeskMatConfigurator *shield = nullptr;

    // The callback captures this, so the fixture has to stay where it was built. A test that wants
    // to destroy it early holds it by pointer instead of moving it.
    explicit ShieldFixture(DeskMatConfigurator::Availability availability = DeskMatConfigurator::Availability::available)
    {
        window.setCentralWidget(host);
        window.resize(640, 400);
        shield = new DeskMatConfigurator(host, availability, [this](const QWidget *) { return screen; });
    }

    // Returns the exposure result instead of verifying it here, because a failing QVERIFY only
    // returns from the function it stands in; the caller must check the value to stop the test.
    bool show()
    {
        window.show();
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        QCoreApplication::processEvents(); // the update the show scheduled
        return exposed;
    }
};

// Window opacity is kept in 8 bits.
bool sameOpacity(double actual, double expected)
{
    // A stored value can be off by half a step, 0.5 / 255 or about 0.00196. For 0.7 that limit is
    // hit exactly: 0.7 * 255 is 178.5, so either neighbour, 178 or 179, lies half a step away. The
    // extra 1e-9 lets that case pass the strict comparison.
    return std::abs(actual - expected) < 0.5 / 255 + 1e-9;
}

// Writes the stored preferences only. A shield that already exists reacts once events run, so
// callers poll for the result or show the window afterwards.
void setShield(bool enabled, double strength)
{
    UserDefaults::standard().setBool(QStringLiteral("settings.appearance.deskmat.enabled"), enabled);
    UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.deskmat.strength"), strength);
}

// Creates the atom if the server does not have it yet, since the only-if-exists argument is 0.
// This is a blocking round trip, and the reply is heap memory that the caller of xcb must free.
xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

} // namespace

class DeskMatConfiguratorTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so a switch or strength stored by one cannot leak
    // into the next, and the shield starts switched off.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void opacityIsTheClampedStrength_data()
    {
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("opacity");
        QTest::newRow("default") << 0.7 << 0.7;
        QTest::newRow("above one") << 1.4 << 1.0;
        QTest::newRow("below zero") << -0.3 << 0.0;
        // Comparisons with NaN are false, so a clamp built only from less-than tests could let it
        // through; the expected result is a fully transparent panel.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
    }
    void opacityIsTheClampedStrength()
    {
        QFETCH(double, strength);
        QFETCH(double, opacity);
        QCOMPARE(DeskMatConfigurator::clampedOpacity(strength), opacity);

        ShieldFixture f;
        // The stored strength stays at 0.7 while update() gets the row's value. In the row above
        // one, a panel that followed the stored number would show 0.7 instead of 1.0 and fail.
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
        // Staying on top would lift the panel over the main window it has to lie behind.
        QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
        // The panel is a top-level window with no parent. Qt's parent-child deletion therefore
        // does not cover it, and its lifetime is the shield's business.
        QVERIFY(panel->isWindow());
        QVERIFY(!panel->parentWidget());
        // The frame comes from the screen callback, not from the 640 by 400 window.
        QCOMPARE(panel->geometry(), QRect(0, 0, 1440, 900));
    }

    void preferencesDriveTheVeilAndOffKeepsIt()
    {
        ShieldFixture f;
        QVERIFY(f.show());
        QCoreApplication::processEvents();
        QVERIFY(!f.shield->matPanel()); // off by default: nothing made

        setShield(true, 0.4);
        // The pointer is tested first because the panel may not exist during the early polls.
        QTRY_VERIFY(f.shield->matPanel() && f.shield->matPanel()->isVisible());
        QWidget *panel = f.shield->matPanel();
        QVERIFY(sameOpacity(panel->windowOpacity(), 0.4));

        UserDefaults::standard().setBool(QStringLiteral("settings.appearance.deskmat.enabled"), false);
        QTRY_VERIFY(!panel->isVisible());
        // Switching off hides the panel without deleting it, so the raw pointer taken above stays
        // valid for the rest of the test.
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
        QCoreApplication::processEvents();
        // The switch is on and events have run, yet nothing is made, because the main window has
        // not been shown.
        QVERIFY(!f.shield->matPanel());
        QVERIFY(f.show());
        QTRY_VERIFY(f.shield->matPanel() && f.shield->matPanel()->isVisible());
    }

    // With no screen at all no veil is made; the next update makes it.
    void noScreenMakesNothingUntilTheNextUpdate()
    {
        ShieldFixture f;
        setShield(true, 0.7);
        // The screen is taken away before the show, so the update scheduled by showing already
        // finds none.
        f.screen.reset();
        QVERIFY(f.show());
        QVERIFY(!f.shield->matPanel());
        f.shield->update(&f.window, true, 0.7);
        QVERIFY(!f.shield->matPanel());

        f.screen = QRect(0, 0, 800, 600);
        f.shield->update(&f.window, true, 0.7);
        QVERIFY(f.shield->matPanel());
        QCOMPARE(f.shield->matPanel()->geometry(), QRect(0, 0, 800, 600));

        // An existing veil keeps its frame when the screen is gone again.
        f.screen.reset();
        // The new strength must still be applied although the geometry cannot be looked up.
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
        // The signal is emitted by hand with the unchanged QScreen, so no second monitor is
        // needed; the new geometry comes from the callback alone. The frame is compared without
        // running events, so the shield must handle the signal directly.
        emit f.window.windowHandle()->screenChanged(f.window.windowHandle()->screen());
        QCOMPARE(f.shield->matPanel()->geometry(), QRect(1440, 0, 2560, 1440));
    }

    void goesWithTheMainWindowAndTheHost()
    {
        // Held by pointer so that the whole fixture can be destroyed in the middle of the test.
        auto f = std::make_unique<ShieldFixture>();
        setShield(true, 0.7);
        QVERIFY(f->show());
        // QPointer turns null when the widget is deleted, which is what the last check relies on.
        QPointer<QWidget> panel = f->shield->matPanel();
        QVERIFY(panel);

        f->window.hide();
        // No events run between the hide and this check, so the panel must go in the same call.
        // Coming back may take a turn of the event loop and is polled for.
        QVERIFY(!panel->isVisible());
        f->window.show();
        QTRY_VERIFY(panel && panel->isVisible());

        f.reset();
        // With no parent to delete it, the panel can only be gone if the shield's teardown removed
        // it. It must be gone immediately, as a deferred delete would still be pending here.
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
        // Capture starts after the show, so only output from the two updates below is compared.
        // Matching the whole text, newline included, proves that the second update, at another
        // strength, adds no line.
        StderrCapture capture;
        f.shield->update(&f.window, true, 0.7);
        f.shield->update(&f.window, true, 0.8);
        QVERIFY(!f.shield->matPanel());
        QCOMPARE(capture.text(), line);
        // The switch is the user's: still stored as set.
        setShield(true, 0.3);
        // The value comes back as an optional, so a missing key would fail the comparison as well
        // as a changed number.
        QCOMPARE(UserDefaults::standard().doubleValue(QStringLiteral("settings.appearance.deskmat.strength")),
                 std::optional(0.3));
    }

    // A compositor that stops hides the shown veil (its opacity would be
    // ignored and black the desktop out) and says why once more; one that
    // starts again shows it, switched on as it is.
    void theVeilFollowsTheCompositor()
    {
        ShieldFixture f(DeskMatConfigurator::Availability::noCompositor);
        QVERIFY(f.show());
        setShield(true, 0.7);
        QCoreApplication::processEvents();
        QVERIFY(!f.shield->matPanel());

        // No new preference is written; the strength checked below is the 0.7 stored while no
        // compositor was available.
        f.shield->setAvailability(DeskMatConfigurator::Availability::available);
        QTRY_VERIFY(f.shield->matPanel() && f.shield->matPanel()->isVisible());
        QVERIFY(sameOpacity(f.shield->matPanel()->windowOpacity(), 0.7));

        // Started only now, so anything reported during the first spell without a compositor stays
        // out of the comparison.
        StderrCapture capture;
        f.shield->setAvailability(DeskMatConfigurator::Availability::noCompositor);
        // Checked before events run: the panel has to vanish within setAvailability() itself, not
        // in the update it schedules.
        QVERIFY(!f.shield->matPanel()->isVisible());
        QCoreApplication::processEvents(); // the update the change scheduled
        QCOMPARE(capture.text(), QStringLiteral("Desktop Shield: not shown; no compositing manager is running\n"));
        f.shield->setAvailability(DeskMatConfigurator::Availability::available);
        QTRY_VERIFY(f.shield->matPanel()->isVisible());
    }

    // Under X11 (run with xvfb-run and QT_QPA_PLATFORM=xcb): a compositor
    // that takes the screen's selection after the shield was switched on
    // shows the veil, and hides it when it lets go, without a relaunch.
    void x11VeilFollowsTheCompositorSelection()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 session");
        // The test needs to own the selection itself, and taking it from a running manager would
        // disturb that session.
        if (DesktopCompositorMonitor::shared().isRunning())
            QSKIP("a compositing manager runs already");
        xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const xcb_atom_t selection = X11WindowStacking::compositorSelection();
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        window.setGeometry(300, 200, 400, 300);
        // No availability or screen callback is passed, so this shield works from the real session
        // rather than from fixture values.
        DeskMatConfigurator shield(window.centralWidget());
        setShield(true, 0.7);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        QVERIFY(!shield.matPanel());

        // This widget is never shown. Calling winId() creates its native window, and a window is
        // all that is needed to own a selection.
        QWidget compositor;
        xcb_set_selection_owner(c, xcb_window_t(compositor.winId()), selection, XCB_CURRENT_TIME);
        // xcb buffers requests on the client side, so the change is flushed out before the polling
        // begins.
        xcb_flush(c);
        QTRY_VERIFY(shield.matPanel() && shield.matPanel()->isVisible());
        xcb_set_selection_owner(c, XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
        xcb_flush(c);
        QTRY_VERIFY(!shield.matPanel()->isVisible());
        QVERIFY(!DesktopCompositorMonitor::shared().isRunning());
    }

    // Under X11: a window manager that lists the blur-behind request among
    // what it supports finds it on the veil; one that does not, does not.
    void x11VeilAsksForBlurBehindWhereHonoured()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 session");
        xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const auto intern = [c](const char *name) { return internAtom(c, name); };
        const xcb_atom_t blur = intern("_KDE_NET_WM_BLUR_BEHIND_REGION");
        const xcb_atom_t supported = intern("_NET_SUPPORTED");
        // For a property that does not exist the server answers with type none, so the type alone
        // tells whether it was set. An empty list of type CARDINAL still counts as present.
        const auto asked = [c, blur](QWidget *window) {
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, xcb_window_t(window->winId()), blur, XCB_ATOM_CARDINAL, 0, 16), nullptr);
            const bool present = reply && reply->type == XCB_ATOM_CARDINAL;
            free(reply);
            return present;
        };
        QWidget plain;
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        // What the window manager lists now (none, or openbox's), put back after.
        xcb_get_property_reply_t *before =
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
        QList<xcb_atom_t> listed;
        // The format is 0 when the root has no such property, which leaves the list empty.
        // Otherwise the length is in bytes and each atom takes 4, so 12 bytes give 3 atoms. They
        // are copied out because the reply is freed next.
        if (before && before->format == 32) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(before));
            listed = QList<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(before) / 4);
        }
        free(before);
        const auto restore = qScopeGuard([&] {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32, uint32_t(listed.size()),
                                listed.constData());
            xcb_flush(c);
        });
        // Makes the negative case hold under any window manager: with the atom not listed, the
        // request must return false and leave no property on the window.
        listed.removeAll(blur);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32, uint32_t(listed.size()),
                            listed.constData());
        QVERIFY(!X11WindowStacking::requestBlurBehind(plain.windowHandle()));
        QVERIFY(!asked(&plain));

        QList<xcb_atom_t> withBlur = listed;
        withBlur.append(blur);
        // Announced before the shield exists, so the atom is already listed when the panel is
        // made.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32, uint32_t(withBlur.size()),
                            withBlur.constData());
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        window.setGeometry(300, 200, 400, 300);
        QWidget compositor;
        const xcb_atom_t selection = X11WindowStacking::compositorSelection();
        // The selection is taken only when nobody holds it, and the flag makes the cleanup below
        // release just what was taken here.
        const bool ownCompositor = !DesktopCompositorMonitor::shared().isRunning();
        if (ownCompositor) {
            xcb_set_selection_owner(c, xcb_window_t(compositor.winId()), selection, XCB_CURRENT_TIME);
            xcb_flush(c);
        }
        // A failing QVERIFY returns from the function, so the release sits in a guard that runs on
        // that path too. The guard is declared after the compositor widget and so runs while its
        // window still exists.
        const auto release = qScopeGuard([&] {
            if (ownCompositor) {
                xcb_set_selection_owner(c, XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
                xcb_flush(c);
            }
        });
        // The monitor needs events to learn of the new owner, hence the polling before the shield
        // is built.
        QTRY_VERIFY(DesktopCompositorMonitor::shared().isRunning());
        DeskMatConfigurator shield(window.centralWidget());
        setShield(true, 0.7);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(shield.matPanel() && shield.matPanel()->isVisible());
        QVERIFY(asked(shield.matPanel()));
    }

    // Under X11 (run with xvfb-run and QT_QPA_PLATFORM=xcb, with or without a
    // window manager): with a compositor selection owned, the veil lies
    // directly below the main window's top-level frame, and a click on the
    // desktop beside the main window reaches the root window, not the veil.
    void x11VeilLiesBelowTheMainWindowAndTakesNoClicks()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 session");
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const auto intern = [c](const char *name) { return internAtom(c, name); };
        // Climbs the window tree to the ancestor that is a direct child of the root. Under a
        // reparenting window manager that is the frame around the window; without one it is the
        // window itself. The argument must not be the root, which has no parent to climb to. Both
        // fields are read before the reply is freed.
        const auto topLevel = [c](xcb_window_t window) {
            for (;;) {
                xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
                const bool atRoot = tree->parent == tree->root;
                const xcb_window_t parent = tree->parent;
                free(tree);
                if (atRoot)
                    return window;
                window = parent;
            }
        };
        QWidget compositor;
        compositor.winId();
        const bool ownCompositor = DeskMatConfigurator::detectAvailability() == DeskMatConfigurator::Availability::noCompositor;
        if (ownCompositor) {
            // The trailing 0 in the selection name is the X screen number.
            xcb_set_selection_owner(c, xcb_window_t(compositor.winId()), intern("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
            xcb_flush(c);
        }
        const auto release = qScopeGuard([&] {
            if (ownCompositor) {
                xcb_set_selection_owner(c, XCB_WINDOW_NONE, intern("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
                xcb_flush(c);
            }
        });
        QTRY_COMPARE(DeskMatConfigurator::detectAvailability(), DeskMatConfigurator::Availability::available);

        QMainWindow window;
        window.setGeometry(300, 200, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No central widget was set, so centralWidget() is null and the main window itself serves
        // as the host.
        DeskMatConfigurator shield(window.centralWidget() ? window.centralWidget() : &window);
        // The stored switch stays off in this test; the panel comes from this direct call alone.
        shield.update(&window, true, 0.7);
        QVERIFY(shield.matPanel());
        QTRY_VERIFY(shield.matPanel()->isVisible());
        const xcb_window_t veil = xcb_window_t(shield.matPanel()->winId());
        const xcb_window_t mainFrame = topLevel(xcb_window_t(window.winId()));

        // Bottom-to-top order: the veil directly beneath the main window's frame.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            // The server lists children from bottom to top, so a higher index means nearer the
            // viewer. The tree is fetched anew on each poll because restacking may still be under
            // way.
            xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
            const xcb_window_t *children = xcb_query_tree_children(tree);
            const int count = xcb_query_tree_children_length(tree);
            int veilIndex = -1;
            int mainIndex = -1;
            for (int i = 0; i < count; ++i) {
                if (children[i] == topLevel(veil))
                    veilIndex = i;
                if (children[i] == mainFrame)
                    mainIndex = i;
            }
            free(tree);
            // With the panel at index 4, the main frame must be at 5; a window between them would
            // make it 6 and fail. The test for a found panel matters: if it were missing, -1 + 1
            // would match a main frame at index 0.
            return veilIndex >= 0 && mainIndex == veilIndex + 1;
        }(), 5000);
        QCOMPARE(topLevel(veil), veil); // no frame of a window manager's around it

        // The pointer over the desktop beside the main window is over the root.
        xcb_warp_pointer(c, XCB_WINDOW_NONE, root, 0, 0, 0, 0, 40, 40);
        // The target point (40, 40) lies left of and above the main window, which was placed at
        // (300, 200), so only the panel could come between the pointer and the root there.
        xcb_flush(c);
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            // The reply's child is the root's direct child under the pointer, chosen with input
            // shapes taken into account. A panel that lets input through is passed over, and the
            // child is none.
            xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
            const bool overRoot = pointer && pointer->child == XCB_WINDOW_NONE;
            free(pointer);
            return overRoot;
        }(), 5000);
    }
};

// Since the Q_OBJECT class is defined in a .cpp, the moc output has to be included below it, where
// the full class is visible.
QUILLSTEAD_TEST_MAIN(DeskMatConfiguratorTest)
#include "tst_DeskMatConfigurator.moc"
