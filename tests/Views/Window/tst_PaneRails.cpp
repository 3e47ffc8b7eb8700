/*
 * Checks the strips at the top and bottom of a side pane, their round buttons and the track that
 * slides a pane in and out. Rules that come down to numbers, such as fill, opacity, lean and
 * offset, are asked of static functions that need no widget. The rest builds real widgets, drives
 * them with simulated input and reads their state back, waiting where an animation or a layout has
 * to finish first. The last test puts both rails into one pane and looks for ink in the picture of
 * it.
 */
#include "Views/Window/SidePanes/PaneBottomRail.h"
#include "Views/Window/SidePanes/PaneGlowControlButton.h"
#include "Views/Window/PaneFileLauncher/PaneHistoryControls.h"
#include "Views/Window/PaneFileLauncher/PaneLauncherBubble.h"
#include "Views/Window/SidePanes/PaneLockBubble.h"
#include "Views/Window/SidePanes/PaneRailBackground.h"
#include "Views/Window/SidePanes/PaneTopRail.h"
#include "Views/Window/SidePanes/SlidingPaneTrack.h"

#include "State/Panes/PaneNavigationController.h"

#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using Fill = PaneRailBackground::Fill;
// Lets the enum travel through the QVariant cells of a test table. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Fill)

namespace {

// Switches glass on at the given strength and leaves the other fields at their defaults, so a test
// sets just what it varies.
PaneRailLook glass(double strength)
{
    PaneRailLook look;
    look.quillEnabled = true;
    look.quillStrength = strength;
    return look;
}

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data fills the table for the slot
// of the same name without that ending. As the class is declared in a .cpp, its moc output has to
// be included at the end, or the Q_OBJECT parts would not link.
class TestPaneRails : public QObject {
    Q_OBJECT

private slots:
    void railFillFollowsGlassThenColourThenMaterial_data()
    {
        QTest::addColumn<bool>("quill");
        QTest::addColumn<double>("strength");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<Fill>("fill");
        // Glass that is switched on settles the fill even when too weak to draw: at 0.0199 the
        // rail is clear although a colour is set, and does not fall back to solid.
        QTest::newRow("see-through below 0.02") << true << 0.0199 << true << Fill::clear;
        QTest::newRow("glass at 0.02") << true << 0.02 << false << Fill::glass;
        QTest::newRow("glass hides the colour") << true << 0.5 << true << Fill::glass;
        // With glass off its strength no longer counts, so 0.5 here gives the colour and, in the
        // next row, the material.
        QTest::newRow("colour without glass") << false << 0.5 << true << Fill::solid;
        QTest::newRow("material without either") << false << 0.5 << false << Fill::material;
    }
    void railFillFollowsGlassThenColourThenMaterial()
    {
        QFETCH(bool, quill);
        QFETCH(double, strength);
        QFETCH(bool, colour);
        QFETCH(Fill, fill);
        PaneRailLook look = glass(strength);
        look.quillEnabled = quill;
        look.bgEnabled = colour;
        QCOMPARE(PaneRailBackground::fill(look), fill);
    }

    void railGlassOpacity_data()
    {
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("opacity");
        // The opacity is held at 0.38 up to a strength of 0.05 and at 0.96 from 1.0 on. Between
        // them it rises evenly: 0.525 is halfway from 0.05 to 1.0, and 0.67 is halfway from 0.38
        // to 0.96.
        QTest::newRow("0.02") << 0.02 << 0.38;
        QTest::newRow("0.05") << 0.05 << 0.38;
        QTest::newRow("0.525") << 0.525 << 0.67;
        QTest::newRow("1.0") << 1.0 << 0.96;
        QTest::newRow("2.0") << 2.0 << 0.96;
    }
    void railGlassOpacity()
    {
        QFETCH(double, strength);
        QFETCH(double, opacity);
        // The opacity is calculated in floating point, so a tiny absolute difference is allowed.
        QVERIFY(qAbs(PaneRailBackground::glassOpacity(strength) - opacity) < 1e-9);
    }

    void glowButtonLooks()
    {
        // The first argument is whether the button is enabled, the second whether the pointer is
        // over it. A disabled button loses its glow entirely but keeps a faint ring and icon.
        const auto rest = PaneGlowControlButton::look(true, false);
        const auto hover = PaneGlowControlButton::look(true, true);
        const auto disabled = PaneGlowControlButton::look(false, false);
        QCOMPARE(rest.ringOpacity, 0.42);
        QCOMPARE(hover.ringOpacity, 0.72);
        QCOMPARE(hover.ringWidth, 1.6);
        QCOMPARE(hover.glowRadius, 8.0);
        QCOMPARE(disabled.glowOpacity, 0.0);
        QCOMPARE(disabled.ringOpacity, 0.22);
        QCOMPARE(disabled.iconOpacity, 0.45);
    }

    void bubbleLeansTowardsThePointer_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("lean");
        // The rows fit a lean of 2 at the edges of a 27 by 27 square, falling evenly to 0 at its
        // centre. For x = 20.25 that is (20.25 - 13.5) / 13.5 * 2 = 1.
        QTest::newRow("top left") << QPointF(0, 0) << QPointF(-2, -2);
        QTest::newRow("centre") << QPointF(13.5, 13.5) << QPointF(0, 0);
        QTest::newRow("bottom right") << QPointF(27, 27) << QPointF(2, 2);
        QTest::newRow("right middle") << QPointF(20.25, 13.5) << QPointF(1, 0);
    }
    void bubbleLeansTowardsThePointer()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, lean);
        QCOMPARE(PaneBubbleButton::leanTowards(pointer), lean);
    }

    void bubbleHoverEasesBack()
    {
        PaneLauncherBubble bubble(QStringLiteral("Open file in Binder pane"), QStringLiteral("square.and.arrow.down"));
        bubble.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bubble));
        // The bubble is smaller than the item around it, and this is the margin on each side. A
        // pointer there is at the bubble's top left corner, which asks for the full lean of (-2,
        // -2).
        const QPointF inset((PaneBubbleButton::itemSide - PaneBubbleButton::bubbleSide) / 2,
                            (PaneBubbleButton::itemSide - PaneBubbleButton::bubbleSide) / 2);
        QTest::mouseMove(&bubble, inset.toPoint());
        QTRY_VERIFY(bubble.isHovering());
        QTRY_COMPARE(bubble.offset(), QPointF(-2, -2));
        // The leave event is sent by hand, so the result does not hang on where the real pointer
        // goes. The hover flag has to fall at once, while the offset eases back and is waited for.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&bubble, &leave);
        QVERIFY(!bubble.isHovering());
        QTRY_COMPARE(bubble.offset(), QPointF(0, 0));
        QCOMPARE(bubble.toolTip(), QStringLiteral("Open file in Binder pane"));
        QCOMPARE(bubble.accessibleName(), QStringLiteral("Open file in Binder pane"));
    }

    void bubbleTakesClicksOnlyInTheCircle()
    {
        PaneLauncherBubble bubble(QStringLiteral("Import PDF in Binder pane"), QStringLiteral("doc.richtext"));
        bubble.show();
        QSignalSpy clicks(&bubble, &QAbstractButton::clicked);
        // The widget is square and the bubble round, so a point one pixel in from the corner
        // belongs to the widget but lies outside the circle.
        QTest::mouseClick(&bubble, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(clicks.count(), 0);
        QTest::mouseClick(&bubble, Qt::LeftButton, {}, bubble.rect().center());
        QCOMPARE(clicks.count(), 1);
    }

    void lockBubbleSwitchesSymbolAndTint()
    {
        PaneLockBubble bubble(QStringLiteral("Lock Binder width"), false);
        QCOMPARE(bubble.look(false).symbol, QStringLiteral("lock.open"));
        // Unlocked, the tint comes from the widget's own palette and so follows the theme; locked,
        // it is a fixed red whatever the palette says.
        QCOMPARE(bubble.look(false).tint, bubble.palette().color(QPalette::Highlight));
        QCOMPARE(bubble.look(true).tintRingOpacity, 0.88);
        bubble.setLocked(true, QStringLiteral("Unlock Binder width"));
        QCOMPARE(bubble.look(false).symbol, QStringLiteral("lock.fill"));
        QCOMPARE(bubble.look(false).tint, QColor(255, 59, 48));
        QCOMPARE(bubble.look(false).tintRingOpacity, 0.70);
        // QColor keeps its alpha as an integer, so 0.22 need not come back exact. In 8 bits it
        // would be 56 / 255, about 0.2196, well within the margin.
        QVERIFY(qAbs(bubble.innerFill(true).alphaF() - 0.22) < 0.01);
        QCOMPARE(bubble.toolTip(), QStringLiteral("Unlock Binder width"));
    }

    void historyControlsFollowTheController()
    {
        PaneNavigationController navigation;
        PaneHistoryControls controls(&navigation);
        QVERIFY(!controls.backButton()->isEnabled());
        QVERIFY(!controls.forwardButton()->isEnabled());
        NoteRecord note;
        note.id = QUuid::createUuid();
        // The controls are told nothing directly: they have to notice the push through the
        // controller they were built with. One push gives one step back and none forward.
        navigation.push(PaneNavigationEntry::file(note, QStringLiteral("Current Project")));
        QVERIFY(controls.backButton()->isEnabled());
        QVERIFY(!controls.forwardButton()->isEnabled());
        controls.show();
        QTest::mouseClick(controls.backButton(), Qt::LeftButton);
        QCOMPARE(navigation.currentIndex(), 0);
        QVERIFY(controls.forwardButton()->isEnabled());
        QVERIFY(!controls.backButton()->isEnabled());
        // A disabled button does nothing when clicked.
        QTest::mouseClick(controls.backButton(), Qt::LeftButton);
        QCOMPARE(navigation.currentIndex(), 0);
        QCOMPARE(controls.backButton()->accessibleName(), QStringLiteral("Back"));
        QCOMPARE(controls.forwardButton()->toolTip(), QStringLiteral("Forward"));
    }

    void topRailShowsCloseOnlyWhenAsked()
    {
        PaneTopRail rail(new QLabel(QStringLiteral("lead")));
        rail.resize(240, PaneTopRail::railHeight);
        rail.show();
        QVERIFY(!rail.showsClose());
        QSignalSpy closes(&rail, &PaneTopRail::closeRequested);
        rail.setShowsClose(true);
        QVERIFY(rail.closeButton()->isVisible());
        QCOMPARE(rail.closeButton()->toolTip(), QStringLiteral("Close file"));
        // The button gets its place when the layout runs, which may be after it turns visible. A
        // right edge beyond 200 in a rail 240 wide puts it at the far end, away from the lead.
        QTRY_VERIFY(rail.closeButton()->geometry().right() > 200);
        QTest::mouseClick(rail.closeButton(), Qt::LeftButton);
        QCOMPARE(closes.count(), 1);
    }

    void trackSlidesAndFades()
    {
        // A hidden pane moves by its width plus 28, so 300 gives 328, and the third argument picks
        // the side. With the last argument false it stays where it is, as a visible pane does.
        QCOMPARE(SlidingPaneTrack::contentOffset(false, 300, 1, true), 328.0);
        QCOMPARE(SlidingPaneTrack::contentOffset(false, 300, -1, true), -328.0);
        QCOMPARE(SlidingPaneTrack::contentOffset(false, 300, 1, false), 0.0);
        QCOMPARE(SlidingPaneTrack::contentOffset(true, 300, 1, true), 0.0);

        auto *content = new QWidget;
        SlidingPaneTrack track(content, 1, true);
        track.resize(300, 400);
        track.show();
        // The second argument turns the animation off, so position and opacity can be read
        // straight away. The later call leaves it out and has to be waited for.
        track.setPaneVisible(false, false);
        QCOMPARE(content->x(), 328);
        QCOMPARE(track.contentOpacity(), SlidingPaneTrack::hiddenOpacity);
        // Hidden content must let the mouse through, or it could still take clicks meant for what
        // lies beneath.
        QVERIFY(content->testAttribute(Qt::WA_TransparentForMouseEvents));
        track.setPaneVisible(true);
        QTRY_COMPARE(content->x(), 0);
        QTRY_COMPARE(track.contentOpacity(), 1.0);
        QVERIFY(!content->testAttribute(Qt::WA_TransparentForMouseEvents));

        auto *kept = new QWidget;
        SlidingPaneTrack inPlace(kept, -1, false);
        inPlace.resize(300, 400);
        inPlace.setPaneVisible(false, false);
        // A track that does not slide leaves its content in place when hidden, so here letting the
        // mouse through matters even more.
        QCOMPARE(kept->x(), 0);
        QVERIFY(kept->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void rendersTheRails()
    {
        QWidget pane;
        pane.resize(280, 140);
        auto *column = new QVBoxLayout(&pane);
        column->setContentsMargins(0, 0, 0, 0);
        PaneNavigationController navigation;
        NoteRecord note;
        note.id = QUuid::createUuid();
        // Gives the history somewhere to go back to, so the picture holds one enabled arrow and
        // one disabled.
        navigation.push(PaneNavigationEntry::file(note, QStringLiteral("x")));
        auto *top = new PaneTopRail(new PaneHistoryControls(&navigation));
        top->setShowsClose(true);
        column->addWidget(top);
        column->addStretch(1);
        auto *bubbles = new QWidget;
        auto *row = new QHBoxLayout(bubbles);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new PaneLauncherBubble(QStringLiteral("Open"), QStringLiteral("square.and.arrow.down")));
        row->addWidget(new PaneLauncherBubble(QStringLiteral("PDF"), QStringLiteral("doc.richtext")));
        row->addStretch(1);
        row->addWidget(new PaneLockBubble(QStringLiteral("Unlock"), true));
        auto *bottom = new PaneBottomRail(bubbles);
        column->addWidget(bottom);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        const QImage shot(renderToPng(&pane, QStringLiteral("pane-rails")));
        // Both rails show their controls legibly: the history arrows and the
        // close button above, the three bubbles below.
        QVERIFY(top->height() > 0 && bottom->height() > 0);
        // The rails are direct children of the pane, so their geometry is already in the
        // coordinates of the picture.
        QVERIFY(RenderChecks::showsLegibleInk(shot, top->geometry(), 30));
        QVERIFY(RenderChecks::showsLegibleInk(shot, bottom->geometry(), 60));
    }
};

QUILLSTEAD_TEST_MAIN(TestPaneRails)
#include "tst_PaneRails.moc"
