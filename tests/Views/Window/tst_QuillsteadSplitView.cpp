/*
 * Drives the three-pane split of the workspace window through a real, shown window and checks
 * where its dividers end up. SplitFixture joins a layout model, the controller and its container
 * in a QMainWindow; most tests call showAndSettle first, because the dividers count as settled
 * only once the restored notice has arrived. Commands go in through the notification center and
 * preferences through UserDefaults, and the results are read back from the splitter, the model and
 * the defaults. Those stores are shared between tests, so the defaults are reset before each one.
 */
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Views/Window/Layout/QuillsteadRootSplitContainer.h"
#include "Views/Window/Layout/QuillsteadSplitViewController.h"
#include "Views/Window/Layout/SplitDividerHandle.h"
#include "Views/Window/Layout/ThreePaneSplitter.h"

#include <QMainWindow>
#include <QWindow>

namespace {

// A missing value counts as visible: the "both visible" row writes nothing and still expects an
// open binder.
const QString binderVisibleKey = QStringLiteral("settings.layout.binderVisible");
const QString inspectorVisibleKey = QStringLiteral("settings.layout.inspectorVisible");

QWidget *namedPane(const QString &name)
{
    // The pane has no parent and no pointer to it is kept here, so its lifetime is up to whoever
    // receives it.
    auto *pane = new QWidget;
    pane->setObjectName(name);
    return pane;
}

} // namespace

// A window holding the workspace's split view, as the workspace scene builds it.
struct SplitFixture {
    // Declared before the window and so destroyed after it. The container, which the window owns
    // as its central widget, was given a pointer to this model.
    SplitPaneLayoutModel layout;
    QMainWindow window;
    QuillsteadSplitViewController *controller = nullptr;
    QuillsteadRootSplitContainer *container = nullptr;
    int restoredNotices = 0;
    // Context object for the observer registered below. As the last member it is destroyed first,
    // ahead of the counter that the observer writes to.
    QObject noticeReceiver;

    explicit SplitFixture(int width = 1320, double storedBinderWidth = 288)
    {
        // Has to be set before the controller is built, so that the first layout starts from this
        // width and not from the model's own default.
        layout.setBinderWidth(storedBinderWidth);
        controller = new QuillsteadSplitViewController(&layout, namedPane(QStringLiteral("binder")),
                                                       namedPane(QStringLiteral("editor")),
                                                       namedPane(QStringLiteral("inspector")));
        container = new QuillsteadRootSplitContainer(controller, &layout);
        // Registered before the window is shown, so the startup notice cannot slip past the
        // counter.
        NotificationCenter::defaultCenter().addObserver(
            AppCommandEvents::splitLayoutRestored, &noticeReceiver, [this](const Notification &notification) {
                // The center delivers to observers by name, so the sender is compared to count
                // only the notices of this fixture's controller.
                if (notification.sender == controller)
                    ++restoredNotices;
            });
        window.setCentralWidget(container);
        // The expected positions rest on this width: at 1320 with 288 on either side, the dividers
        // sit at 288 and 1032 and the editor gets 744.
        window.resize(width, 800);
    }

    ThreePaneSplitter *split() const { return controller->splitView(); }
    double divider(int index) const { return split()->dividerPosition(index); }

    // Returns false if the window is not exposed or the notice does not come within two seconds.
    // The count must be exactly one, so two notices in quick succession would fail the wait as
    // well.
    bool showAndSettle()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        return QTest::qWaitFor([this] { return restoredNotices == 1; }, 2000);
    }
};

class QuillsteadSplitViewTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so a pane hidden or a page width set by one
    // cannot shift the dividers of the next.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void firstLayoutBalancesTheSplit_data()
    {
        // A QVariant column lets a row stand for "nothing stored": an invalid value means that the
        // key is left unwritten.
        QTest::addColumn<QVariant>("binderVisible");
        QTest::addColumn<double>("storedBinder");
        QTest::addColumn<double>("divider0");
        QTest::addColumn<double>("divider1");
        QTest::newRow("both visible") << QVariant() << 288.0 << 288.0 << 1032.0;
        // Hiding the binder moves only the first divider. The inspector keeps its 288, so the
        // editor grows from 744 to 1032.
        QTest::newRow("binder hidden") << QVariant(false) << 288.0 << 0.0 << 1032.0;
        // The text "no" is not read as false; only a real boolean hides the pane.
        QTest::newRow("a string counts as visible") << QVariant(QStringLiteral("no")) << 288.0 << 288.0 << 1032.0;
        // 500 is cut to 320, and the editor pays for it: 1032 - 320 leaves it 712.
        QTest::newRow("stored width clamped") << QVariant() << 500.0 << 320.0 << 1032.0;
    }

    void firstLayoutBalancesTheSplit()
    {
        QFETCH(QVariant, binderVisible);
        QFETCH(double, storedBinder);
        QFETCH(double, divider0);
        QFETCH(double, divider1);
        // The preference must be in the store before the fixture exists, since the first layout is
        // what is under test.
        if (binderVisible.isValid())
            UserDefaults::standard().setValue(binderVisibleKey, binderVisible);
        SplitFixture fixture(1320, storedBinder);
        QVERIFY(fixture.showAndSettle());
        // The divider numbers below hold only if the split really fills the 1320 asked for.
        QCOMPARE(fixture.split()->width(), 1320);
        QCOMPARE(fixture.divider(0), divider0);
        QCOMPARE(fixture.divider(1), divider1);
        QVERIFY(!fixture.controller->needsInitialSplitLayout());
        // The live widths reach the model; a collapsed binder keeps its stored width.
        QCOMPARE(fixture.layout.editorWidth(), divider1 - divider0);
        // In the clamped row the model moves from 500 to 320; in the hidden row it stays at 288
        // although the divider is at 0.
        QCOMPARE(fixture.layout.binderWidth(), divider0 > 0 ? divider0 : storedBinder);
        QCOMPARE(fixture.layout.inspectorWidth(), 288.0);
    }

    void splitReachesAboveTheContainer()
    {
        SplitFixture fixture;
        QVERIFY(fixture.showAndSettle());
        // The split starts 2 pixels above the container and is 2 taller, so its lower edge still
        // meets the container's: -2 + (height + 2) = height.
        QCOMPARE(fixture.controller->geometry(), QRect(0, -2, fixture.container->width(), fixture.container->height() + 2));
    }

    void noticeIsPostedOnceAndNotBeforeTheRepairs()
    {
        // Does not use showAndSettle, because the clock has to start before the window is shown.
        SplitFixture fixture;
        QElapsedTimer clock;
        clock.start();
        fixture.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        QTRY_COMPARE(fixture.restoredNotices, 1);
        // A lower bound only: a notice sent straight from the first layout pass would arrive too
        // early and fail here.
        QVERIFY(clock.elapsed() >= 240);
        QVERIFY(fixture.controller->didPostStartupLayoutRestored());
        fixture.window.resize(1400, 820);
        // Waits longer than the 240 ms above, so that a second notice set off by the resize would
        // have time to show up.
        QTest::qWait(350);
        QCOMPARE(fixture.restoredNotices, 1);
    }

    void restoreCentresTheEditor()
    {
        // With the binder hidden at the start, the command has to bring the pane back and rewrite
        // the preference as well as move the dividers.
        UserDefaults::standard().setBool(binderVisibleKey, false);
        SplitFixture fixture(1400);
        QVERIFY(fixture.showAndSettle());
        NotificationCenter::defaultCenter().post(AppCommandEvents::restoreThreePaneLayout);
        // The editor takes its minimum of 612 and the rest is halved: (1400 - 612) / 2 = 394, and
        // 394 + 612 = 1006.
        QTRY_COMPARE(fixture.divider(0), 394.0);
        QCOMPARE(fixture.divider(1), 1006.0);
        QCOMPARE(UserDefaults::standard().boolValue(binderVisibleKey), true);
        QCOMPARE(UserDefaults::standard().boolValue(inspectorVisibleKey), true);
    }

    void collapseCommands()
    {
        RecordingUserInteraction interaction;
        SplitFixture fixture;
        QVERIFY(fixture.showAndSettle());

        // A locked binder refuses to collapse. The refusal must beep, leave the pane open and
        // write no preference at all.
        fixture.layout.setBinderLocked(true);
        NotificationCenter::defaultCenter().post(AppCommandEvents::collapseLeftPane);
        QTRY_COMPARE(interaction.beeps, 1);
        QVERIFY(!UserDefaults::standard().contains(binderVisibleKey));
        QVERIFY(!fixture.split()->isCollapsed(0));

        fixture.layout.setBinderLocked(false);
        NotificationCenter::defaultCenter().post(AppCommandEvents::collapseLeftPane);
        QTRY_VERIFY(fixture.split()->isCollapsed(0));
        QCOMPARE(UserDefaults::standard().boolValue(binderVisibleKey), false);
        QCOMPARE(fixture.divider(0), 0.0);
        // The second divider stays put, so the 288 freed by the binder goes to the editor and not
        // to the inspector.
        QCOMPARE(fixture.divider(1), 1032.0);
        // A hidden pane keeps its stored width for when it comes back.
        QCOMPARE(fixture.layout.binderWidth(), 288.0);

        NotificationCenter::defaultCenter().post(AppCommandEvents::collapseRightPane);
        QTRY_VERIFY(fixture.split()->isCollapsed(2));
        // With both side panes away the editor has the full window width.
        QCOMPARE(fixture.split()->paneWidth(1), 1320.0);
    }

    void toggleFollowsThePreference()
    {
        SplitFixture fixture;
        QVERIFY(fixture.showAndSettle());
        // The command dispatcher flips the preference as it receives the post.
        QObject dispatcher;
        // Stands in for the dispatcher. It writes a fixed false instead of flipping the value,
        // which is enough for the single post below.
        NotificationCenter::defaultCenter().addObserver(AppCommandEvents::toggleInspector, &dispatcher,
                                                        [](const Notification &) {
                                                            UserDefaults::standard().setBool(inspectorVisibleKey, false);
                                                        });
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleInspector);
        QTRY_VERIFY(fixture.split()->isCollapsed(2));
        QCOMPARE(fixture.divider(0), 288.0);
        // A collapsed inspector puts its divider at the right edge, 1320, while the binder keeps
        // its 288.
        QCOMPARE(fixture.divider(1), 1320.0);

        // No command is posted this time: the change of preference alone must bring the pane back,
        // at its old width of 1320 - 1032 = 288.
        UserDefaults::standard().setBool(inspectorVisibleKey, true);
        QTRY_VERIFY(!fixture.split()->isCollapsed(2));
        QCOMPARE(fixture.divider(1), 1032.0);
    }

    void pageWidthSetsTheEditorMinimum()
    {
        SplitFixture fixture(1400);
        QVERIFY(fixture.showAndSettle());
        QCOMPARE(fixture.controller->editorMinimumThickness(), 612.0);
        UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.editorPageWidth"), 1000);
        // A page of 1000 gives a minimum of 920, not 1000. It is read without waiting, so the
        // controller has to react within the write itself.
        QCOMPARE(fixture.controller->editorMinimumThickness(), 920.0);
        QTRY_VERIFY(!fixture.controller->needsInitialSplitLayout());
        // 480 of side space: both panes fit at 220 or more.
        QCOMPARE(fixture.split()->paneWidth(1), 920.0);
        // 300 is below the floor, so the minimum becomes 480.
        fixture.container->updateSplitController(300);
        QCOMPARE(fixture.controller->editorMinimumThickness(), 480.0);
        // 612 differs from the current 612.4 by less than a pixel. Such an update must neither
        // replace the value nor ask for a new initial layout.
        fixture.controller->setEditorMinimumThickness(612.4);
        fixture.controller->setNeedsInitialSplitLayout(false);
        fixture.container->updateSplitController(612);
        QCOMPARE(fixture.controller->editorMinimumThickness(), 612.4);
        QVERIFY(!fixture.controller->needsInitialSplitLayout());
    }

    // With no pane locked a divider follows the mouse, within the panes'
    // limits, and stays where it was left.
    void draggingADividerMovesIt()
    {
        SplitFixture fixture(1400);
        QVERIFY(fixture.showAndSettle());
        const double binderStart = fixture.divider(0);
        const double inspectorStart = fixture.divider(1);
        QWindow *window = fixture.window.windowHandle();
        // Sends the events to the native window, so Qt picks the widget under the pointer as it
        // would for a real mouse. A widget lying over the divider would therefore take the press
        // and fail the test.
        const auto drag = [&](int divider, int dx) {
            const QList<SplitDividerHandle *> handles = fixture.split()->findChildren<SplitDividerHandle *>();
            // The order of findChildren is not relied on; the handle is matched by the divider it
            // reports.
            SplitDividerHandle *handle = handles.at(0)->divider() == divider ? handles.at(0) : handles.at(1);
            // Pressed where the user sees the divider, whatever lies around it.
            const QPoint grab = handle->mapTo(&fixture.window, QPoint(4, 100));
            QTest::mousePress(window, Qt::LeftButton, {}, grab);
            QTest::mouseMove(window, grab + QPoint(dx / 2, 0));
            QTest::mouseMove(window, grab + QPoint(dx, 0));
            QTest::mouseRelease(window, Qt::LeftButton, {}, grab + QPoint(dx, 0));
        };

        drag(0, 40);
        QCOMPARE(fixture.divider(0), binderStart + 40);
        QCOMPARE(fixture.layout.binderWidth(), binderStart + 40);
        drag(1, -30);
        QCOMPARE(fixture.divider(1), inspectorStart - 30);
        QCOMPARE(fixture.split()->paneWidth(2), 1400 - inspectorStart + 30);
        // Later layout passes keep the dragged widths.
        fixture.split()->setNeedsLayout();
        // Gives the requested layout pass time to run before the positions are compared again.
        QTest::qWait(100);
        QCOMPARE(fixture.divider(0), binderStart + 40);
        QCOMPARE(fixture.divider(1), inspectorStart - 30);

        // Not below the binder's minimum: its stored width, at most 320.
        drag(0, -200);
        // With a start of 288 the first drag left the binder at 328. 200 less would be 128, but
        // the minimum is the smaller of 328 and 320, so the divider stops at 320.
        QCOMPARE(fixture.divider(0), 320.0);
    }

    void draggingADividerWithTheEditorLocked()
    {
        SplitFixture fixture(1400);
        QVERIFY(fixture.showAndSettle());
        // The width is set before the lock, so that 700 is the width the lock holds.
        fixture.layout.setEditorWidth(700);
        fixture.layout.setEditorLocked(true);
        QTRY_COMPARE(fixture.split()->paneWidth(1), 700.0);

        const QList<SplitDividerHandle *> handles = fixture.split()->findChildren<SplitDividerHandle *>();
        SplitDividerHandle *first = handles.at(0)->divider() == 0 ? handles.at(0) : handles.at(1);
        const QPoint grab(4, 100);
        QTest::mousePress(first, Qt::LeftButton, {}, grab);
        // Built by hand so that the event carries the held left button and a global position that
        // matches the local one.
        QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(20, 0)), first->mapToGlobal(QPointF(grab + QPoint(20, 0))),
                         Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(first, &move);
        QTest::mouseRelease(first, Qt::LeftButton, {}, grab + QPoint(20, 0));
        // Both dividers moved together; the editor kept its width.
        QCOMPARE(fixture.split()->paneWidth(1), 700.0);
        // 20 to the right takes the dividers from 288 and 988 to 308 and 1008, so the inspector
        // gives up what the binder gains.
        QCOMPARE(fixture.divider(0), 308.0);
        QCOMPARE(fixture.divider(1), 1008.0);
    }

    void lockedEditorSettlesWithoutRelayoutLoop()
    {
        SplitFixture fixture(1400);
        QVERIFY(fixture.showAndSettle());
        fixture.layout.setEditorWidth(760);
        fixture.layout.setEditorLocked(true);
        QTRY_COMPARE(fixture.split()->paneWidth(1), 760.0);
        // The limits settle within a pass or two; after that nothing moves.
        QTest::qWait(300);
        // Both spies are created after the settling time, so the passes needed to reach the locked
        // width are not counted. A width change is watched too, since it could set off another
        // pass.
        QSignalSpy passes(fixture.split(), &ThreePaneSplitter::layoutPassed);
        QSignalSpy widths(&fixture.layout, &SplitPaneLayoutModel::editorWidthChanged);
        QTest::qWait(400);
        QCOMPARE(passes.count(), 0);
        QCOMPARE(widths.count(), 0);
        // While the editor is locked its minimum equals the locked width instead of the page-width
        // minimum.
        QCOMPARE(fixture.controller->editorMinimumThickness(), 760.0);
        // Unlocking gives the editor its page-width minimum back.
        fixture.layout.setEditorLocked(false);
        QCOMPARE(fixture.controller->editorMinimumThickness(), 612.0);
    }

    void releasedControllerIgnoresLateCommands()
    {
        // Held by pointer so that the window and controller can be destroyed in the middle of the
        // test.
        auto fixture = std::make_unique<SplitFixture>();
        fixture->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture->window));
        // Posted without waiting for the startup notice, and the fixture goes right after it. Work
        // that the command put off would then fall due with the controller gone, which the wait
        // below allows for.
        NotificationCenter::defaultCenter().post(AppCommandEvents::restoreThreePaneLayout);
        fixture.reset();
        QTest::qWait(300);
        // The count covers the whole center, so zero also means that no earlier fixture left an
        // observer behind.
        QCOMPARE(NotificationCenter::defaultCenter().observerCount(AppCommandEvents::restoreThreePaneLayout), 0);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// not in a header.
QUILLSTEAD_TEST_MAIN(QuillsteadSplitViewTest)
#include "tst_QuillsteadSplitView.moc"
