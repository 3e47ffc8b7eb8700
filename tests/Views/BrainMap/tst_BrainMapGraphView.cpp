/*
 * Drives the brain map canvas through real Qt events and checks the result in the view model, in
 * the posted notifications and in grabbed pixels. Many tests build a `Map`, whose store holds one
 * node per tag of each note, and place the nodes at fixed world points, so that a click position
 * or a sampled pixel can be worked out by hand. Input goes to the view, which changes the shared
 * model, and the view redraws from that model. `init` runs before each test and sets the layout
 * speed to static; a test that needs a running simulation turns it on itself. Geometry, chip sizes
 * and label rules are checked first as plain functions, without a window.
 */
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include "Models/Records/NoteRecord.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/BrainMap/BrainMapEvents.h"
#include "State/BrainMap/BrainMapLayoutEngine.h"
#include "State/BrainMap/BrainMapViewModel.h"
#include "Views/BrainMap/BrainMapCanvasGeometry.h"
#include "Views/BrainMap/BrainMapEdgeLayer.h"
#include "Views/BrainMap/BrainMapGraphView.h"
#include "Views/BrainMap/BrainMapNodeChip.h"
#include "Utilities/Painting/FocusRing.h"
#include "Views/Window/KeyboardFocusRing.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusFrame>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

using namespace BrainMapCanvasGeometry;

namespace {

// The ids depend on `k` alone, so a later rebuild with the same `k` refers to the same note. A
// null title gets a numbered default, while an empty but non-null one is kept as it is.
NoteRecord note(int k, const QStringList &tags, const QString &title = QString())
{
    NoteRecord record;
    record.id = QUuid(static_cast<uint>(k + 1), 7, 0x4007, 0x87, 7, 7, 7, 7, 7, 7, 7);
    record.folderID = QUuid(0xF00, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 9);
    record.title = title.isNull() ? QStringLiteral("Note %1").arg(k) : title;
    record.tags = tags;
    return record;
}

// The focused chip's ring on a canvas without a background of its own.
QColor ringColor(const QWidget *view)
{
    // Worked out from the view's own palette and not from a fixed colour, so the expected value
    // follows whatever palette the platform or the test gives the view.
    return FocusRing::colorAgainst(view->palette(), {view->palette().color(QPalette::Window)});
}

// Tags other than "a" and "b" share one green. Tests that tell nodes apart by colour therefore
// have to use these two.
QColor colorOf(const QString &tag)
{
    if (tag == QLatin1String("a"))
        return QColor(230, 60, 60);
    if (tag == QLatin1String("b"))
        return QColor(60, 120, 230);
    return QColor(80, 200, 120);
}

// `buttons` is the state after the event, so a release passes `Qt::NoButton` there while `button`
// still names the one let go. `sendEvent` is synchronous: the view's handlers have finished when
// this returns, and a check may follow directly.
void mouse(QWidget *widget, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons,
           Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Sent straight to the widget, these events bypass Qt's own double click detection. Two quick
// calls stay two single clicks; a test that wants a double click has to send `MouseButtonDblClick`
// itself.
void click(QWidget *widget, QPointF pos)
{
    mouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// The pixel delta is left empty, so the view has the angle alone to go by. An `angle` of 120 is
// one notch of an ordinary mouse wheel.
void wheel(QWidget *widget, int angle, Qt::KeyboardModifiers modifiers)
{
    const QPointF pos(10, 10);
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

void pinch(QWidget *widget, Qt::NativeGestureType type, double value)
{
    const QPointF pos(50, 50);
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, pos, pos, widget->mapToGlobal(pos),
                              value, QPointF());
    QCoreApplication::sendEvent(widget, &event);
}

// Separators have no text of their own, so they are written as "---" to let one list comparison
// check the order and the grouping together.
QStringList texts(const QMenu *menu)
{
    QStringList result;
    for (const QAction *action : menu->actions())
        result << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return result;
}

// A store with static layout and nodes at the given world points.
struct Map {
    // Declared before `view` because members are destroyed in reverse order: the view holds a
    // pointer to this model and must go first.
    BrainMapViewModel vm;
    std::unique_ptr<BrainMapGraphView> view;

    // `positions` is matched to the nodes by index, in the order of notes and then of each note's
    // tags, and must not be longer than the node list. Nodes without a position stay where the
    // rebuild put them.
    explicit Map(const QList<NoteRecord> &notes, const QList<QPointF> &positions = {})
    {
        // The nodes exist only after the rebuild, so moving them has to come second.
        vm.rebuild(notes, colorOf);
        for (int i = 0; i < positions.size(); ++i)
            vm.moveNode(vm.nodes()[i].id, positions[i]);
        // At zoom 1 and without pan, a world point plus (200, 150), the centre of the 400 by 300
        // view, is its screen point.
        vm.setZoom(1);
        view = std::make_unique<BrainMapGraphView>(&vm);
        view->resize(400, 300);
        view->show();
    }
    // Looks the id up by the current index, so after a rebuild that drops notes the same index can
    // name another node.
    QString id(int i) const { return vm.nodes()[i].id; }
};

} // namespace

class BrainMapGraphViewTest final : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Written before the test builds its model, so that no simulation moves nodes away from
        // the points the test chose. The reset comes first, otherwise it would wipe the static
        // speed again.
        TestEnvironment::instance().resetDefaults().setString(BrainMapViewModel::layoutSpeedKey,
                                                              QStringLiteral("static"));
    }

    // --- Geometry ------------------------------------------------------------

    void transform()
    {
        // A world point is scaled, then shifted by half the view size and by the pan, which is not
        // scaled. In the second case x is 200 + 10 × 2 + 100 = 320 and y is 150 + 10 × 2 - 50 =
        // 120.
        const QSizeF size(400, 300);
        QCOMPARE(screenPoint(QPointF(0, 0), size, 1, QPointF()), QPointF(200, 150));
        QCOMPARE(screenPoint(QPointF(10, 10), size, 2, QPointF(100, -50)), QPointF(320, 120));
    }

    // The rows sit on both sides of each step: 1500 and 5000 edges already get the lower factor,
    // 1499 and 4999 still the higher one.
    void densityAndWidths_data()
    {
        QTest::addColumn<int>("edges");
        QTest::addColumn<double>("density");
        QTest::newRow("1499") << 1499 << 1.0;
        QTest::newRow("1500") << 1500 << 0.78;
        QTest::newRow("4999") << 4999 << 0.78;
        QTest::newRow("5000") << 5000 << 0.58;
    }

    void densityAndWidths()
    {
        QFETCH(int, edges);
        QFETCH(double, density);
        QCOMPARE(densityFactor(edges), density);
        // Widths grow far more slowly than the zoom. From 0.4 to 2, a fivefold zoom, the same-note
        // line goes from 0.55 to 1.0 and the same-tag line from 0.75 to 1.35, and the same-tag
        // line is the wider at both ends.
        QCOMPARE(sameNoteWidth(0.4), 0.55);
        QCOMPARE(sameTagWidth(0.4), 0.75);
        QCOMPARE(sameNoteWidth(2), 1.0);
        QCOMPARE(sameTagWidth(2), 1.35);
        QCOMPARE(sameTagWidth(1), 1.15);
    }

    void bendAndCulling()
    {
        // Coincident ends: no division by zero, the control point is the point.
        QCOMPARE(controlPoint(QPointF(5, 5), QPointF(5, 5)), QPointF(5, 5));
        // A quarter turn clockwise on screen (y grows downwards).
        QCOMPARE(controlPoint(QPointF(0, 0), QPointF(100, 0)), QPointF(50, 12));
        // The bend is capped. A chord of 100 is bent by 12, but one of 1000 by 24 and not by 120.
        // The chord runs down the screen here, so a clockwise quarter turn points left, hence the
        // negative x.
        QCOMPARE(controlPoint(QPointF(0, 0), QPointF(0, 1000)), QPointF(-24, 500));

        // An edge is drawn where its curve can meet the view, ends in view or not.
        const QRectF view(0, 0, 400, 300);
        // The first edge has one end in view. The second has both ends outside, left and right,
        // and crosses the view in between, so a test of the end points alone would drop it.
        QVERIFY(edgeBounds(QPointF(10, 10), QPointF(5000, 5000), 1).intersects(view));
        QVERIFY(edgeBounds(QPointF(-61, 150), QPointF(461, 150), 1).intersects(view));
        // A chord just above the view: left to right its curve bends down into
        // it, right to left up and away.
        QVERIFY(edgeBounds(QPointF(-500, -10), QPointF(900, -10), 1).intersects(view));
        // The capped bend puts this control point at y = -34, and the line's margin reaches only
        // 1.5 below the chord at y = -10, so the bounds end at -8.5, above the view.
        QVERIFY(!edgeBounds(QPointF(900, -10), QPointF(-500, -10), 1).intersects(view));
        // The margin of 1.5 on each side gives coincident ends a real area. Without it the
        // rectangle would be null, and `QRectF::intersects` is false for a null rectangle.
        QCOMPARE(edgeBounds(QPointF(5, 5), QPointF(5, 5), 1), QRectF(3.5, 3.5, 3, 3));

        // With a highlight, an edge keeps its opacity if one of its ends carries that tag, here
        // the second, and otherwise falls to 0.05. The comparison is case-sensitive, so "A" does
        // not match "a". Without a highlight each type keeps its own value, 0.3 for same-note
        // edges.
        const std::optional<QString> highlight(QStringLiteral("a"));
        QCOMPARE(baseOpacity(BrainMapEdge::EdgeType::sameTag, "b", "a", highlight, 0.3, 0.55), 0.55);
        QCOMPARE(baseOpacity(BrainMapEdge::EdgeType::sameNote, "b", "c", highlight, 0.3, 0.55), 0.05);
        QCOMPARE(baseOpacity(BrainMapEdge::EdgeType::sameNote, "A", "c", highlight, 0.3, 0.55), 0.05);
        QCOMPARE(baseOpacity(BrainMapEdge::EdgeType::sameNote, "b", "c", std::nullopt, 0.3, 0.55), 0.3);
    }

    void edgesTakeTheirColourAndSkipStaleIndices()
    {
        // Two notes sharing tag "a": one same-tag edge from the first node.
        BrainMapViewModel vm;
        vm.rebuild({note(0, {"a"}), note(1, {"a"})}, colorOf);
        // The ends land at screen x 100 and 300 on the line y = 150. The chord is 200 long, which
        // gives exactly the full bend of 24.
        vm.moveNode(vm.nodes()[0].id, QPointF(-100, 0));
        vm.moveNode(vm.nodes()[1].id, QPointF(100, 0));
        // At full opacity the line's colour is strong enough for the brightness limits below.
        vm.setSameTagEdgeOpacity(1);
        // Paints the edge layer by itself on black, without chips, so a bright pixel can come only
        // from an edge.
        const auto render = [&vm](double zoom) {
            QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            BrainMapEdgeLayer::render(painter, vm, image.size(), QRectF(image.rect()), zoom, QPointF());
            return image;
        };
        // The curve bends 24 points; its middle lies 12 from the chord, on the
        // side a quarter turn clockwise from source to target.
        const int middleY = vm.edges().first().sourceID == vm.nodes()[0].id ? 162 : 138;
        // Searches seven rows at the middle column and takes the brightest pixel. Antialiasing can
        // spread the line over neighbouring rows, so a single fixed pixel would make the check
        // brittle.
        const auto strongest = [middleY](const QImage &image) {
            QColor best(Qt::black);
            for (int y = middleY - 3; y <= middleY + 3; ++y) {
                const QColor c = image.pixelColor(200, y);
                if (c.value() > best.value())
                    best = c;
            }
            return best;
        };
        QImage image = render(1);
        QColor pixel = strongest(image);
        // Tag "a" is (230, 60, 60), so its edge must have clearly more red than blue even after
        // blending with black.
        QVERIFY2(pixel.red() > 100 && pixel.red() > 2 * pixel.blue(), qPrintable(pixel.name()));
        // The middle of the straight chord stays black, which shows that the line really is bent
        // away from it.
        QCOMPARE(image.pixelColor(200, 150), QColor(Qt::black));
        // In grayscale the channels must nearly agree, while the line still has to be visible on
        // black.
        vm.setGrayscaleMode(true);
        pixel = strongest(render(1));
        QVERIFY2(pixel.red() > 40 && std::abs(pixel.red() - pixel.blue()) < 8, qPrintable(pixel.name()));
        // Both ends pushed far outside: the curve still crosses the view.
        pixel = strongest(render(20));
        // At zoom 20 the ends lie at x = -1800 and 2200. The bend stays 24 screen points however
        // long the chord is, so the middle is still 12 from it and the same rows can be searched.
        QVERIFY2(pixel.red() > 40, qPrintable(pixel.name()));
    }

    // --- Chips -----------------------------------------------------------------

    void chipSizes_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("badge");
        QTest::addColumn<double>("ring");
        // Small radii run into lower limits. The ring is 0.16 of the radius, 0.64 at 4 and 1.6 at
        // 10, but radius 0.5 would give 0.08 and gets 0.5 instead. The area side stops at 18 and
        // the badge at 5 in the same way.
        QTest::newRow("4") << 4.0 << 18.0 << 5.0 << 0.64;
        QTest::newRow("10") << 10.0 << 28.0 << 8.0 << 1.6;
        QTest::newRow("0.5") << 0.5 << 18.0 << 5.0 << 0.5;
    }

    void chipSizes()
    {
        QFETCH(double, radius);
        QFETCH(double, side);
        QFETCH(double, badge);
        QFETCH(double, ring);
        QCOMPARE(BrainMapNodeChip::dotAreaSide(radius), side);
        QCOMPARE(BrainMapNodeChip::badgeSize(radius), badge);
        QVERIFY(qFuzzyCompare(BrainMapNodeChip::overlayRingWidth(radius), ring));
        // From here on the values use fixed arguments and do not depend on the row; they are
        // merely repeated for each.
        QCOMPARE(BrainMapNodeChip::badgeOffset(4), QPointF(2.2, 2.2));
        QCOMPARE(BrainMapNodeChip::selectionRingDiameter(4), 16.0);
        QCOMPARE(BrainMapNodeChip::pinRingDiameter(4), 12.0);
        QCOMPARE(BrainMapNodeChip::dotOpacity(false, false), 0.88);
        QCOMPARE(BrainMapNodeChip::dotOpacity(false, true), 1.0);
        // The first flag wins: with both set the dot is faint at 0.28, although the second flag
        // alone makes it fully opaque.
        QCOMPARE(BrainMapNodeChip::dotOpacity(true, true), 0.28);
        QCOMPARE(BrainMapNodeChip::chipOpacity(true, 0.5), 0.2);
    }

    void labelRule_data()
    {
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("shows");
        QTest::addColumn<QString>("text");
        // Mode 0 gives the tag, 1 the title, 2 both and 3 nothing. Under "focused" a label needs
        // hover or selection, and "hidden" beats both. An empty text hides the label even under
        // "always", but "both" with an empty title yields "a" and a line break, which is not empty
        // and so still shows.
        QTest::newRow("focused, idle") << "focused" << 0 << "T" << false << false << false << "a";
        QTest::newRow("focused, hovered") << "focused" << 0 << "T" << true << false << true << "a";
        QTest::newRow("focused, selected") << "focused" << 1 << "T" << false << true << true << "T";
        QTest::newRow("always, mode 3") << "always" << 3 << "T" << false << false << false << "";
        QTest::newRow("hidden, selected") << "hidden" << 0 << "T" << true << true << false << "a";
        QTest::newRow("title mode, empty title") << "always" << 1 << "" << false << false << false << "";
        QTest::newRow("both, empty title") << "always" << 2 << "" << false << false << true << "a\n";
        QTest::newRow("both") << "always" << 2 << "T" << false << false << true << "a\nT";
    }

    void labelRule()
    {
        QFETCH(QString, visibility);
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(bool, hovered);
        QFETCH(bool, selected);
        QFETCH(bool, shows);
        QFETCH(QString, text);
        BrainMapViewModel vm;
        // The optional is dereferenced directly, so the rows must use raw values that the
        // conversion knows.
        vm.setLabelVisibility(*BrainMapLabelVisibilities::fromRawValue(visibility));
        vm.setLabelMode(mode);
        BrainMapNode node;
        node.tagName = QStringLiteral("a");
        node.noteTitle = title;
        QCOMPARE(BrainMapNodeChip::labelText(node, mode), text);
        // The state is filled by position, selected first and hovered second, the reverse of the
        // column order above.
        QCOMPARE(BrainMapNodeChip::showsLabel(node, vm, {selected, hovered}), shows);
    }

    void highlightedNodesShowTheirLabelWhenFocused()
    {
        BrainMapViewModel vm;
        // One note with two tags gives two nodes. The highlight splits them: the node of tag "a"
        // shows its label without hover or selection, while its sibling from the same note is
        // dimmed and stays unlabelled.
        vm.rebuild({note(0, {"a", "b"})}, colorOf);
        vm.setHighlight(QStringLiteral("a"));
        QVERIFY(BrainMapNodeChip::showsLabel(vm.nodes()[0], vm, {}));
        QVERIFY(!BrainMapNodeChip::showsLabel(vm.nodes()[1], vm, {}));
        QVERIFY(!BrainMapNodeChip::isDimmed(vm.nodes()[0], vm));
        QVERIFY(BrainMapNodeChip::isDimmed(vm.nodes()[1], vm));
    }

    void labelsWrapElideAndStayPlain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << "idea" << 2 << 1 << false;
        QTest::newRow("long words") << QString("lorem ipsum dolor sit amet ").repeated(20) << 2 << 2 << true;
        QTest::newRow("one endless word") << QString(500, QLatin1Char('x')) << 2 << 2 << true;
        // The line break after "tag" takes one of the three lines, so the long title has two left
        // and must be elided within them.
        QTest::newRow("tag and title") << "tag\n" + QString("long title words ").repeated(10) << 3 << 3 << true;
        QTest::newRow("html-like") << "<i>idea</i>" << 2 << 1 << false;
        QTest::newRow("right to left") << QString::fromUtf8("שלום עולם ") .repeated(12) << 2 << 2 << true;
    }

    void labelsWrapElideAndStayPlain()
    {
        // Each row must fill exactly the stated number of lines, and none of them may be wider
        // than the label's limit.
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        QFETCH(bool, elided);
        const QFont font = BrainMapNodeChip::labelFont(9);
        const QStringList laidOut = BrainMapNodeChip::labelLines(text, font, maxLines);
        QCOMPARE(laidOut.size(), lines);
        const QFontMetricsF metrics(font);
        // The half point of tolerance absorbs rounding in the font metrics.
        for (const QString &line : laidOut)
            QVERIFY2(metrics.horizontalAdvance(line) <= BrainMapNodeChip::maximumLabelWidth + 0.5, qPrintable(line));
        // U+2026 is the ellipsis. `endsWith` looks at the stored order of the characters, so
        // right-to-left text also needs it at its logical end, wherever it is drawn.
        QCOMPARE(laidOut.last().endsWith(QChar(0x2026)), elided);
        // Markup has to come back character by character. Had it been read as rich text, the tags
        // would be gone from the line.
        if (text.startsWith(QLatin1Char('<')))
            QCOMPARE(laidOut.first(), text);
    }

    // --- Input -----------------------------------------------------------------

    void clickTogglesSelectionOnceNoSecondClickFollows()
    {
        Map map({note(0, {"a"}), note(1, {"b"})}, {QPointF(-100, 0), QPointF(100, 0)});
        QCOMPARE(map.view->screenPoint(0), QPointF(100, 150));
        click(map.view.get(), QPointF(100, 150));
        // Straight after the release nothing is selected yet: the view holds the selection back
        // until the double click interval can no longer turn this click into an open.
        // `QTRY_COMPARE` then polls while events run.
        QVERIFY(!map.vm.selectedNodeID());
        QTRY_COMPARE(map.vm.selectedNodeID(), std::optional<QString>(map.id(0)));
        click(map.view.get(), QPointF(300, 150));
        QTRY_COMPARE(map.vm.selectedNodeID(), std::optional<QString>(map.id(1)));
        // A click on the node that is already selected takes the selection away, again after the
        // delay.
        click(map.view.get(), QPointF(300, 150));
        QTRY_VERIFY(!map.vm.selectedNodeID());

        // A tap on empty canvas clears the selection at once.
        map.vm.setSelectedNodeID(map.id(0));
        // No chip lies at (200, 40). There is no double click to wait for on empty canvas, so this
        // is checked at once and not polled.
        click(map.view.get(), QPointF(200, 40));
        QVERIFY(!map.vm.selectedNodeID());
    }

    void doubleClickOpensTheNoteWithoutSelecting()
    {
        Map map({note(0, {"a"})}, {QPointF(0, 0)});
        QList<QVariantMap> posts;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(BrainMapEvents::openNote, &receiver,
                                                        [&posts](const Notification &n) { posts << n.userInfo; });
        const QPointF at(200, 150);
        // This is the order Qt delivers for a double click: the second press arrives as
        // `MouseButtonDblClick` in place of an ordinary press, and a second release follows it.
        mouse(map.view.get(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(map.view.get(), QEvent::MouseButtonRelease, at, Qt::NoButton);
        mouse(map.view.get(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        mouse(map.view.get(), QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().size(), 1);
        const QVariant noteID = posts.first().value(AppCommandEvents::UserInfoKey::noteID);
        // The stored type is checked as well, because `toUuid` would also convert a string and
        // hide a wrong payload type.
        QCOMPARE(noteID.metaType(), QMetaType::fromType<QUuid>());
        QCOMPARE(noteID.toUuid(), map.vm.nodes()[0].noteID);
        // Waits past the double click interval. A selection left pending by the first click would
        // have been made by then, and the check below would catch it.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(!map.vm.selectedNodeID());

        // The caller owns the menu that comes back. Its last entry must post the same payload as
        // the double click did.
        std::unique_ptr<QMenu> menu(map.view->contextMenuForNode(0));
        menu->actions().last()->trigger();
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.last(), posts.first());
    }

    void dragMovesTheNodeFromWhereItStarted()
    {
        Map map({note(0, {"a"})}, {QPointF(100, 100)});
        map.vm.setZoom(2);
        // Zoom and pan are both set so that a drag that forgets either one fails. The start is 200
        // + 100 × 2 - 200 = 200 across and 150 + 100 × 2 - 200 = 150 down.
        map.vm.setPanOffset(QPointF(-200, -200));
        const QPointF start = map.view->screenPoint(0);
        QCOMPARE(start, QPointF(200, 150));
        // Switching from static to fast starts the simulation, so that the test can see the drag
        // stop it.
        map.vm.setLayoutSpeed(BrainMapLayoutSpeed::fast);
        QVERIFY(map.vm.isSimulating());

        mouse(map.view.get(), QEvent::MouseButtonPress, start, Qt::LeftButton);
        // Two points are too few to begin a drag: the node keeps its place and the simulation goes
        // on.
        mouse(map.view.get(), QEvent::MouseMove, start + QPointF(2, 0), Qt::LeftButton);
        QCOMPARE(map.vm.nodes()[0].position, QPointF(100, 100));
        QVERIFY(map.vm.isSimulating());
        // Each step is an offset from the press and not from the previous move. The last one, (30,
        // -20), is (15, -10) in world units at zoom 2, which takes the node to (115, 90). Adding
        // up all the steps would overshoot.
        for (const QPointF step : {QPointF(10, -5), QPointF(20, -10), QPointF(30, -20)})
            mouse(map.view.get(), QEvent::MouseMove, start + step, Qt::LeftButton);
        mouse(map.view.get(), QEvent::MouseButtonRelease, start + QPointF(30, -20), Qt::NoButton);
        QCOMPARE(map.vm.nodes()[0].position, QPointF(115, 90));
        // The drag stops the simulation but does not pin the node.
        QVERIFY(!map.vm.isSimulating());
        QVERIFY(!map.vm.nodes()[0].isPinned);
        // A release that ends a drag must not count as a click, so the wait gives a wrongly
        // scheduled selection time to appear.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(!map.vm.selectedNodeID());
    }

    void panFollowsThePointerPastFourPoints()
    {
        Map map({note(0, {"a"})}, {QPointF(0, 0)});
        // The zoom of 3 shows that the pan is kept in screen points: a move of 50 adds 50 to it,
        // not a third of that.
        map.vm.setZoom(3);
        map.vm.setPanOffset(QPointF(10, 10));
        map.vm.setSelectedNodeID(map.id(0));
        const QPointF start(30, 30);
        mouse(map.view.get(), QEvent::MouseButtonPress, start, Qt::LeftButton);
        // Three points stay below the threshold and leave the pan alone. Once it is passed the
        // whole distance from the press counts, so the pan goes from 10 to 60 and the first few
        // points are not lost.
        mouse(map.view.get(), QEvent::MouseMove, start + QPointF(3, 0), Qt::LeftButton);
        QCOMPARE(map.vm.panOffset(), QPointF(10, 10));
        mouse(map.view.get(), QEvent::MouseMove, start + QPointF(50, -20), Qt::LeftButton);
        QCOMPARE(map.vm.panOffset(), QPointF(60, -10));
        mouse(map.view.get(), QEvent::MouseButtonRelease, start + QPointF(50, -20), Qt::NoButton);
        // Ending a pan over empty canvas is not a tap, so the selection made earlier survives.
        QCOMPARE(map.vm.selectedNodeID(), std::optional<QString>(map.id(0)));
        QCOMPARE(map.view->drawnPan(), QPointF(60, -10));

        // A press that moves less than the threshold is a tap.
        mouse(map.view.get(), QEvent::MouseButtonPress, start, Qt::LeftButton);
        // The move (2, 2) is about 2.8 points long, under the threshold of four, so the release
        // counts as a tap: the pan stays and the selection is cleared.
        mouse(map.view.get(), QEvent::MouseMove, start + QPointF(2, 2), Qt::LeftButton);
        mouse(map.view.get(), QEvent::MouseButtonRelease, start + QPointF(2, 2), Qt::NoButton);
        QCOMPARE(map.vm.panOffset(), QPointF(60, -10));
        QVERIFY(!map.vm.selectedNodeID());
    }

    void wheelAndPinchZoomWithinLimits()
    {
        Map map({note(0, {"a"})});
        map.vm.setPanOffset(QPointF(7, 8));
        // Without Control the wheel leaves the zoom alone.
        wheel(map.view.get(), 120, Qt::NoModifier);
        QCOMPARE(map.vm.zoom(), 1.0);
        wheel(map.view.get(), 120, Qt::ControlModifier);
        QVERIFY(qFuzzyCompare(map.vm.zoom(), 1.1));
        // One notch multiplies by 1.1, so two notches back divide by 1.21, which leaves 1.1 /
        // 1.21.
        wheel(map.view.get(), -240, Qt::ControlModifier);
        QVERIFY(qFuzzyCompare(map.vm.zoom(), 1.1 / 1.21));
        map.vm.setZoom(4.9);
        // Three notches from 4.9 would give about 6.5, so the upper limit of 5 applies. None of
        // the zooming moves the pan.
        wheel(map.view.get(), 360, Qt::ControlModifier);
        QCOMPARE(map.vm.zoom(), 5.0);
        QCOMPARE(map.vm.panOffset(), QPointF(7, 8));

        // From a base of 4 the zoom stays at 5 until base × scale is back below it.
        map.vm.setZoom(4);
        // The gesture keeps its own unlimited product: 4 × 1.5 = 6 shows as 5, then 6 × 0.9 = 5.4
        // still shows as 5, and 5.4 × 0.8 = 4.32 is back in range. Multiplying the limited value
        // instead would end at 3.6.
        pinch(map.view.get(), Qt::ZoomNativeGesture, 0.5);
        QCOMPARE(map.vm.zoom(), 5.0);
        pinch(map.view.get(), Qt::ZoomNativeGesture, -0.1);
        QCOMPARE(map.vm.zoom(), 5.0);
        pinch(map.view.get(), Qt::ZoomNativeGesture, -0.2);
        QVERIFY(qFuzzyCompare(map.vm.zoom(), 4 * 1.5 * 0.9 * 0.8));
        // Ending the gesture lets the next one start from the current zoom. From 4.32 a change of
        // -0.99 would give about 0.04, so the lower limit of 0.1 applies.
        pinch(map.view.get(), Qt::EndNativeGesture, 0);
        pinch(map.view.get(), Qt::ZoomNativeGesture, -0.99);
        QCOMPARE(map.vm.zoom(), 0.1);
        pinch(map.view.get(), Qt::EndNativeGesture, 0);
        QCOMPARE(map.vm.panOffset(), QPointF(7, 8));
    }

    void zoomButtonsEaseTheDrawnTransform()
    {
        Map map({note(0, {"a"})});
        map.vm.zoomIn();
        // Right after `zoomIn` the view still draws at the old zoom and then eases to 1.35.
        // Setting a zoom directly is drawn at once, without easing.
        QCOMPARE(map.view->drawnZoom(), 1.0);
        QTRY_COMPARE(map.view->drawnZoom(), 1.35);
        map.vm.setZoom(2);
        QCOMPARE(map.view->drawnZoom(), 2.0);
    }

    void contextMenuPinsHighlightsAndOpens()
    {
        Map map({note(0, {"a & b"}), note(1, {"c"})});
        std::unique_ptr<QMenu> menu(map.view->contextMenuForNode(0));
        // In a Qt menu a single "&" marks the shortcut letter, so the one in the tag has to be
        // doubled to be shown.
        QCOMPARE(texts(menu.get()),
                 (QStringList{"Pin Node", "Highlight Tag \"a && b\"", "---", "Open Note"}));
        menu->actions()[0]->trigger();
        QVERIFY(map.vm.nodes()[0].isPinned);
        // The wording is chosen when the menu is built, so a new menu is needed to see "Unpin
        // Node".
        menu.reset(map.view->contextMenuForNode(0));
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Unpin Node"));

        menu->actions()[1]->trigger();
        QCOMPARE(map.vm.highlightedTag(), std::optional<QString>("a & b"));
        QVERIFY(map.vm.nodes()[0].isHighlighted && !map.vm.nodes()[1].isHighlighted);
        // Triggering the same entry again turns the highlight off, in the model and on the nodes.
        menu->actions()[1]->trigger();
        QVERIFY(!map.vm.highlightedTag());
        QVERIFY(!map.vm.nodes()[0].isHighlighted);
    }

    // Screen readers reach the painted chips: a button per node, found where
    // the chip is drawn, whose actions are the pointer's.
    void nodesAreAccessibleButtonsThatSelectOpenAndOfferTheirMenu()
    {
        Map map({note(0, {"a"}, "Alpha"), note(1, {"b"}, "Beta")}, {QPointF(-100, 0), QPointF(100, 0)});
        QAccessibleInterface *canvas = QAccessible::queryAccessibleInterface(map.view.get());
        QVERIFY(canvas);
        QCOMPARE(canvas->childCount(), 2);
        QAccessibleInterface *alpha = canvas->child(0);
        QVERIFY(alpha && alpha->isValid());
        QCOMPARE(alpha->role(), QAccessible::Button);
        QCOMPARE(alpha->text(QAccessible::Name), QStringLiteral("Alpha"));
        QCOMPARE(alpha->text(QAccessible::Description), QStringLiteral("Tag a"));
        QCOMPARE(alpha->parent(), canvas);
        QCOMPARE(canvas->indexOfChild(alpha), 0);
        // Asking again must return the same object, since assistive tools hold on to an interface
        // and compare it.
        QCOMPARE(canvas->child(0), alpha);
        // `childAt` and `rect` use global screen coordinates, so the chip's place in the view is
        // mapped first.
        const QPoint drawnAt = map.view->mapToGlobal(QPoint(100, 150));
        QVERIFY(alpha->rect().contains(drawnAt));
        QCOMPARE(canvas->childAt(drawnAt.x(), drawnAt.y()), alpha);

        QAccessibleActionInterface *actions = alpha->actionInterface();
        QVERIFY(actions);
        // Toggling through accessibility selects at once: there is no second click to wait for,
        // unlike with the pointer.
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(map.vm.selectedNodeID(), std::optional<QString>(map.id(0)));
        QVERIFY(alpha->state().selected);
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!map.vm.selectedNodeID());

        QList<QVariantMap> posts;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(BrainMapEvents::openNote, &receiver,
                                                        [&posts](const Notification &n) { posts << n.userInfo; });
        // The press action opens the note, as a double click does, while toggling is what selects.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().value(AppCommandEvents::UserInfoKey::noteID).toUuid(), map.vm.nodes()[0].noteID);

        actions->doAction(QAccessibleActionInterface::showMenuAction());
        // Polled, because the popup need not be open when the action returns.
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(texts(menu).last(), QStringLiteral("Open Note"));
        menu->close();

        // A node that leaves the map leaves the tree.
        const QAccessible::Id alphaID = QAccessible::uniqueId(alpha);
        map.vm.rebuild({note(1, {"b"}, "Beta")}, colorOf);
        QCOMPARE(canvas->childCount(), 1);
        QCOMPARE(canvas->child(0)->text(QAccessible::Name), QStringLiteral("Beta"));
        QAccessibleInterface *gone = QAccessible::accessibleInterface(alphaID);
        QVERIFY(!gone || !gone->isValid());
    }

    // By keyboard: the canvas takes the focus, the arrows move it from chip to
    // chip (the accessibility tree follows), Space selects, Return opens, and
    // the focused chip is ringed in the accent colour.
    void chipsTakeTheKeyboardFocus()
    {
        // "Below" is 10 points off the column of "Left", so the arrows have to reach it by rough
        // direction and not by exact alignment.
        Map map({note(0, {"a"}, "Left"), note(1, {"b"}, "Right"), note(2, {"c"}, "Below")},
                {QPointF(-100, 0), QPointF(100, 0), QPointF(-90, 100)});
        QVERIFY(map.view->focusPolicy() & Qt::TabFocus);
        map.view->activateWindow();
        // A widget gets the keyboard focus only in an active window, so the test waits for that
        // before it goes on.
        QVERIFY(QTest::qWaitForWindowActive(map.view.get()));
        map.view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(map.view->hasFocus());
        // The first chip is current as soon as the canvas gets the focus, before an arrow is
        // pressed.
        QCOMPARE(map.view->focusedNode(), 0);
        QAccessibleInterface *canvas = QAccessible::queryAccessibleInterface(map.view.get());
        QCOMPARE(canvas->focusChild(), canvas->child(0));
        QVERIFY(canvas->child(0)->state().focused && !canvas->child(1)->state().focused);

        // Until the keyboard moves in the window no chip is ringed.
        const QColor accent = ringColor(map.view.get());
        // The ring's box is the chip grown by 4 on each side, and the sample is its top middle,
        // one pixel down. Widget coordinates index the grabbed image directly, which holds at a
        // device pixel ratio of 1.
        const auto ringed = [&map, accent](int node) {
            const QRect ring = map.view->chipRect(node).adjusted(-4, -4, 4, 4).toAlignedRect();
            return map.view->grab().toImage().pixelColor(ring.center().x(), ring.top() + 1) == accent;
        };
        QVERIFY(!ringed(0));

        QTest::keyClick(map.view.get(), Qt::Key_Right);
        QCOMPARE(map.view->focusedNode(), 1);
        QVERIFY(canvas->child(1)->state().focused && !canvas->child(0)->state().focused);
        QVERIFY(ringed(1));
        // There is no chip further right, so the focus stays where it is and does not wrap round.
        QTest::keyClick(map.view.get(), Qt::Key_Right);
        QCOMPARE(map.view->focusedNode(), 1);
        QTest::keyClick(map.view.get(), Qt::Key_Left);
        QTest::keyClick(map.view.get(), Qt::Key_Down);
        QCOMPARE(map.view->focusedNode(), 2);

        // Space selects without the delay that a click needs.
        QTest::keyClick(map.view.get(), Qt::Key_Space);
        QCOMPARE(map.vm.selectedNodeID(), std::optional<QString>(map.id(2)));
        QList<QVariantMap> posts;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(BrainMapEvents::openNote, &receiver,
                                                        [&posts](const Notification &n) { posts << n.userInfo; });
        QTest::keyClick(map.view.get(), Qt::Key_Return);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().value(AppCommandEvents::UserInfoKey::noteID).toUuid(), map.vm.nodes()[2].noteID);

        // The ring: the accent colour just outside the focused chip.
        QVERIFY(ringed(2));

        // A screen reader can move the chip focus as well, and it ends in the same `focusedNode`
        // as the arrow keys use.
        canvas->child(0)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QCOMPARE(map.view->focusedNode(), 0);
    }

    // The window's keyboard ring goes round a control beside the map, but
    // not round the map, which rings its focused chip instead.
    void windowRingLeavesTheMapToItsChipRing()
    {
        KeyboardFocusRing::install();
        // Declared before the window, which owns the view through its layout, so the view is
        // destroyed before the model it points to.
        BrainMapViewModel vm;
        vm.rebuild({note(0, {"a"}, "Left"), note(1, {"b"}, "Right")}, colorOf);
        vm.setZoom(1);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new QPushButton(QStringLiteral("Beside"));
        auto *view = new BrainMapGraphView(&vm);
        layout->addWidget(view, 1);
        layout->addWidget(button);
        window.resize(400, 340);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());

        // Looked up afresh each time, since the frame may not exist until the ring is first
        // needed.
        const auto ring = [&window] { return window.findChild<QFocusFrame *>(QStringLiteral("KeyboardFocusRing")); };
        // The focus is moved with real Tab keys and not with `setFocus`, because the ring answers
        // to keyboard movement.
        QTest::keyClick(view, Qt::Key_Tab);
        QTRY_VERIFY(button->hasFocus());
        QTRY_VERIFY(ring() && ring()->isVisible() && ring()->widget() == button);
        QTest::keyClick(button, Qt::Key_Backtab);
        QTRY_VERIFY(view->hasFocus());
        // Either outcome is fine, no frame or a hidden one, as long as no window ring shows round
        // the map. The pixel check below then proves that the chip has its own ring.
        QVERIFY(!ring() || !ring()->isVisible());
        const QRect chipRing = view->chipRect(view->focusedNode()).adjusted(-4, -4, 4, 4).toAlignedRect();
        QCOMPARE(view->grab().toImage().pixelColor(chipRing.center().x(), chipRing.top() + 1),
                 ringColor(view));
    }

    // On a light canvas, as the light themes have it, a pale tag's dot shows
    // at 3:1 by its edge, and the focused chip's ring at 3:1 too.
    void paleDotAndItsRingShowOnALightCanvas()
    {
        Map map({note(0, {"pale"}, "Pale")});
        // Rebuilt with the same note but another colour function, which gives a tag colour close
        // to the canvas.
        map.vm.rebuild({note(0, {"pale"}, "Pale")}, [](const QString &) { return QColor(255, 244, 200); });
        // Mode 3 gives no label text, so the ink counted in the chip's box comes from the dot
        // alone.
        map.vm.setLabelMode(3);
        const QColor canvas(245, 245, 247);
        QPalette light = map.view->palette();
        light.setColor(QPalette::Window, canvas);
        map.view->setPalette(light);
        // Without this the grab would not be filled with the light canvas colour that the contrast
        // is measured against.
        map.view->setAutoFillBackground(true);
        map.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(map.view.get()));
        map.view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(map.view->hasFocus());
        const QRect chip = map.view->chipRect(0).toAlignedRect();
        // Taken before a key has been pressed in the window: the view has the focus but draws no
        // ring yet, which makes this the picture to compare with.
        const QImage unfocused = map.view->grab().toImage();
        // Its edge, round a dot a few points wide.
        QVERIFY2(RenderChecks::inkPixels(unfocused, chip, canvas) >= 8, "the pale dot does not show");

        // With one chip the arrow has nowhere to go. What matters is that the keyboard was used,
        // which lets the ring show; the attribute set below marks the window as navigated by
        // keyboard.
        QTest::keyClick(map.view.get(), Qt::Key_Right);
        map.view->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        map.view->update();
        const QImage focused = map.view->grab().toImage();
        renderToPng(map.view.get(), QStringLiteral("brain-map-pale-dot-light-canvas"));
        // A round ring four points out: at least a whole pixel's line of it at 3:1.
        const RenderChecks::FocusChange change = RenderChecks::focusChange(unfocused, focused, chip);
        // The circumference of a circle four points outside the chip. A chip box 18 wide gives a
        // diameter of 26, and 26π cut to a whole number is 81 changed pixels.
        const int circle = int(M_PI * (chip.width() + 8));
        QVERIFY2(change.changed >= circle, qPrintable(QStringLiteral("%1 of %2").arg(change.changed).arg(circle)));
    }

    void hoverShowsTheLabelAndWidensTheHitArea()
    {
        Map map({note(0, {"a long tag name"})}, {QPointF(0, 0)});
        const QRectF idle = map.view->chipRect(0);
        QCOMPARE(idle.size(), QSizeF(18, 18));
        mouse(map.view.get(), QEvent::MouseMove, QPointF(200, 150), Qt::NoButton, Qt::NoButton);
        QCOMPARE(map.view->hoveredNode(), 0);
        const QRectF hovered = map.view->chipRect(0);
        QVERIFY(hovered.height() > 18 + BrainMapNodeChip::labelSpacing);
        // Two points above the bottom edge is inside the label, under the dot. It must still hit
        // the node, so that the pointer can move down on to the label without ending the hover.
        QCOMPARE(map.view->nodeAt(QPointF(200, hovered.bottom() - 2)), 0);
        mouse(map.view.get(), QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton);
        QCOMPARE(map.view->hoveredNode(), -1);
    }

    // The canvas keeps its edges and chips as layers that a pan only moves
    // and a change draws again, whole or in part: after each change what it
    // shows must be what a canvas drawing everything afresh shows.
    void keptLayersShowWhatAFreshCanvasDraws()
    {
        QList<NoteRecord> notes;
        QList<QPointF> positions;
        const QStringList tags{"a", "b", "research", "draft"};
        for (int k = 0; k < 12; ++k) {
            // Each note has two tags and therefore two nodes, which is why two positions are
            // appended per note. The remainders scatter the chips in a pattern that is the same on
            // every run.
            notes << note(k, {tags[k % 4], tags[(k + 1) % 4]}, QStringLiteral("Chapter %1").arg(k));
            positions << QPointF(-160 + 29 * k, -90 + (k * 37) % 170) << QPointF(150 - 27 * k, 95 - (k * 53) % 180);
        }
        Map map(notes, positions);
        // Makes the same-note edges strong enough for a misplaced edge layer to show up in the
        // pixel comparison.
        map.vm.setSameNoteEdgeOpacity(0.6);
        map.view->resize(420, 300);
        QPointF hoverAt;
        // Draws the same model in a new view of equal size and counts the pixels that differ by
        // more than 2 in some channel, which leaves room for rounding. Hover belongs to the view
        // and not to the model, so it is replayed on the new view. Keyboard focus is not, so this
        // comparison is of no use while a chip is ringed.
        const auto differingPixels = [&] {
            BrainMapGraphView fresh(&map.vm);
            fresh.resize(map.view->size());
            if (!hoverAt.isNull())
                mouse(&fresh, QEvent::MouseMove, hoverAt, Qt::NoButton, Qt::NoButton);
            const QImage kept = map.view->grab().toImage();
            const QImage drawn = fresh.grab().toImage();
            int count = 0;
            for (int y = 0; y < kept.height(); ++y) {
                for (int x = 0; x < kept.width(); ++x) {
                    const QRgb a = kept.pixel(x, y), b = drawn.pixel(x, y);
                    count += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                             std::abs(qBlue(a) - qBlue(b)) > 2 || std::abs(qAlpha(a) - qAlpha(b)) > 2;
                }
            }
            return count;
        };
        // Two blank pictures would also agree, so this makes sure that a good part of the canvas
        // is really painted.
        const auto inkedPixels = [&] {
            const QImage image = map.view->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    count += qAlpha(image.pixel(x, y)) > 40;
            }
            return count;
        };
        QCOMPARE(differingPixels(), 0);
        QVERIFY(inkedPixels() > 2000);
        renderToPng(map.view.get(), QStringLiteral("brain-map-layers-start"));

        // Pans: within the kept margin, by a fraction of a pixel, past the
        // margin, and back.
        const QPointF pan = map.vm.panOffset();
        // Each offset is added to the first pan and not to the previous one, so (0, 0) at the end
        // is the way back to the start.
        for (const QPointF by : {QPointF(37, -23), QPointF(10.4, -3.7), QPointF(-300, 40), QPointF(610, 0),
                                 QPointF(0, 0)}) {
            map.vm.setPanOffset(pan + by);
            QVERIFY2(differingPixels() == 0, qPrintable(QStringLiteral("pan by %1, %2").arg(by.x()).arg(by.y())));
        }
        // Hovering a chip shows its label; selecting another rings it.
        hoverAt = map.view->screenPoint(3);
        // `hoverAt` has to be set before the next comparison, or the new view would draw without
        // the label and differ.
        mouse(map.view.get(), QEvent::MouseMove, hoverAt, Qt::NoButton, Qt::NoButton);
        QCOMPARE(map.view->hoveredNode(), 3);
        QCOMPARE(differingPixels(), 0);
        map.vm.setSelectedNodeID(map.id(8));
        QCOMPARE(differingPixels(), 0);
        map.vm.setSelectedNodeID(map.id(5));
        QCOMPARE(differingPixels(), 0);
        // Near the corner no chip is hit, so the hover ends. `hoverAt` becomes null to match,
        // which tells the comparison to send no move.
        mouse(map.view.get(), QEvent::MouseMove, QPointF(2, 2), Qt::NoButton, Qt::NoButton);
        hoverAt = QPointF();
        QCOMPARE(differingPixels(), 0);

        // The keyboard's focus ring lies over the layers: moved to another
        // chip and back it leaves nothing behind, and it goes with the focus.
        map.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(map.view.get()));
        map.view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(map.view->hasFocus());
        // The ring shows once the keyboard has moved in the window.
        QTest::keyClick(map.view.get(), Qt::Key_Right);
        map.view->setFocusedNode(map.id(5));
        const QImage ringOnFive = map.view->grab().toImage();
        const QRect ringFive = map.view->chipRect(5).adjusted(-4, -4, 4, 4).toAlignedRect();
        QCOMPARE(ringOnFive.pixelColor(ringFive.center().x(), ringFive.top() + 1), ringColor(map.view.get()));
        // The picture must change when the ring leaves chip 5 and be identical when it returns.
        // Equality is exact here, because the same view draws both times.
        map.view->setFocusedNode(map.id(8));
        QVERIFY(map.view->grab().toImage() != ringOnFive);
        map.view->setFocusedNode(map.id(5));
        QCOMPARE(map.view->grab().toImage(), ringOnFive);
        renderToPng(map.view.get(), QStringLiteral("brain-map-layers-focus"));
        // Once the focus has gone, the ring must go too, and the comparison with an unfocused new
        // view is valid again.
        map.view->clearFocus();
        QCOMPARE(differingPixels(), 0);

        // A node dragged by the pointer, then the pan changed under it.
        const QPointF start = map.view->screenPoint(7);
        mouse(map.view.get(), QEvent::MouseButtonPress, start, Qt::LeftButton);
        // The first step is already longer than four points, so the drag starts there. At zoom 1
        // the chip ends up exactly as far from its start as the pointer.
        for (const QPointF step : {QPointF(6, 4), QPointF(40, 25), QPointF(70, 45)})
            mouse(map.view.get(), QEvent::MouseMove, start + step, Qt::LeftButton);
        mouse(map.view.get(), QEvent::MouseButtonRelease, start + QPointF(70, 45), Qt::NoButton);
        QCOMPARE(map.view->screenPoint(7), start + QPointF(70, 45));
        QCOMPARE(differingPixels(), 0);
        map.vm.setPanOffset(pan + QPointF(-20, 15));
        QCOMPARE(differingPixels(), 0);

        // A layout tick moves every node; a zoom redraws everything.
        map.vm.applyLayoutState(BrainMapLayoutEngine::runChunk(map.vm.layoutState(), 1));
        QCOMPARE(differingPixels(), 0);
        // A note added: its chips and edges appear.
        const QImage beforeAdding = map.view->grab().toImage();
        // Adds two nodes to the 24 there are. The image is compared with the one from before as
        // well, because a new view alone would not show that the picture had changed.
        notes << note(12, {"a", "appendix"}, QStringLiteral("Appendix"));
        map.vm.rebuild(notes, colorOf);
        QCOMPARE(map.vm.nodes().size(), 26);
        QVERIFY(map.view->grab().toImage() != beforeAdding);
        QCOMPARE(differingPixels(), 0);
        map.vm.setZoom(1.3);
        QCOMPARE(map.view->drawnZoom(), 1.3);
        QCOMPARE(differingPixels(), 0);

        // A theme whose accent differs: the selection ring takes it.
        const QPalette before = QGuiApplication::palette();
        QPalette themed = before;
        themed.setColor(QPalette::Highlight, QColor(40, 200, 90));
        QApplication::setPalette(themed);
        // Polled, because the palette change may reach the view through the event loop.
        QTRY_COMPARE(differingPixels(), 0);
        renderToPng(map.view.get(), QStringLiteral("brain-map-layers-end"));
        // The palette belongs to the whole application, and the next test reads its highlight
        // colour, so the old one is put back.
        QApplication::setPalette(before);
    }

    void rendersAMapOfSixtyNodes()
    {
        QList<NoteRecord> notes;
        const QStringList tags{"a", "b", "research", "draft"};
        for (int k = 0; k < 30; ++k)
            notes << note(k, {tags[k % 4], tags[(k + 1) % 4]}, QStringLiteral("Chapter %1 notes").arg(k));
        BrainMapViewModel vm;
        vm.setLayoutSpeed(BrainMapLayoutSpeed::fast);
        // Connected before the rebuild, so that no change of state is missed. `wait` returns on
        // the next signal, which may be the start or the end of the run, hence the polling after
        // it.
        QSignalSpy simulating(&vm, &BrainMapViewModel::isSimulatingChanged);
        vm.rebuild(notes, colorOf);
        QVERIFY(simulating.wait(20000));
        QTRY_VERIFY(!vm.isSimulating());
        QCOMPARE(vm.nodes().size(), 60);
        // A second run, as the toolbar's start button gives, lets it settle.
        vm.runLayout(560, 8, true);
        // Given 20 seconds, because `QTRY_VERIFY` would give up after five by default.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.isSimulating(), 20000);
        // Fitted only after the layout has settled, since later movement could carry nodes out of
        // the frame. The size is that of the view created below.
        vm.zoomToFit(QSizeF(900, 600));
        // Node 4 is the first tag of note 2, "research", so it is selected, pinned and highlighted
        // at once. Node 7 is the second tag of note 3, "a", and is pinned but outside the
        // highlight. One picture thus shows the states combined and apart.
        vm.setSelectedNodeID(vm.nodes()[4].id);
        vm.togglePin(vm.nodes()[7].id);
        vm.togglePin(vm.nodes()[4].id);
        vm.setHighlight(QStringLiteral("research"));
        vm.setNodeRadius(6);

        QWidget background;
        QPalette dark = background.palette();
        dark.setColor(QPalette::Window, QColor(0x1E, 0x20, 0x26));
        background.setPalette(dark);
        background.setAutoFillBackground(true);
        background.resize(900, 600);
        // The background widget is the parent and deletes the view, so only a reference is kept
        // here.
        auto &view = *new BrainMapGraphView(&vm, &background);
        view.resize(900, 600);
        background.show();
        // Waits until the drawn zoom matches the model, so that the grab and the screen point used
        // below belong to the same transform.
        QTRY_COMPARE(view.drawnZoom(), vm.zoom());
        const QString path = renderToPng(&background, QStringLiteral("brain-map-60"));
        QVERIFY(QFileInfo::exists(path));
        const QImage image = background.grab().toImage();
        // The selected node's accent ring shows around its chip.
        const QPointF selected = view.screenPoint(4);
        bool ringFound = false;
        const QColor accent = QGuiApplication::palette().color(QPalette::Highlight);
        // Walks 25 pixels across the chip's centre and looks for the accent by hue, which survives
        // the blending at the ring's edge better than an exact colour. The saturation limit rules
        // out greys, whose hue means nothing.
        for (int dx = -12; dx <= 12 && !ringFound; ++dx) {
            const QColor c = image.pixelColor((selected + QPointF(dx, 0)).toPoint());
            ringFound = std::abs(c.hue() - accent.hue()) < 20 && c.saturation() > 80;
        }
        QVERIFY(ringFound);
    }
};

// The class with `Q_OBJECT` is defined in this source file and not in a header, so the generated
// moc code has to be included below it; without that the test would not link.
QUILLSTEAD_TEST_MAIN(BrainMapGraphViewTest)
#include "tst_BrainMapGraphView.moc"
