/*
 * Checks how mouse and key input changes shape selection, frames, text editing, undo entries and
 * the payload kept in the app state. Each test calls open(), which saves an encoded shape list to
 * the note, builds an editor from what was stored and zeroes the save counter. The event helpers
 * then act on that editor, and results are read from two places: the layer for the live shapes,
 * and the state's note record for what was persisted. init() has to open the project before open()
 * can store anything, and cleanup() takes the editor down ahead of the state it points to.
 */
#include "support/RenderChecks.h"
#include "support/ShapeFixtures.h"
#include "support/TestEnvironment.h"
#include "State/AppStateTestSupport.h"

#include "Models/ShapeEngine/ShapeStore.h"
#include "Models/Tables/TableEngine.h"
#include "State/Workspace/AppState.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/Objects/ShapeInlineTextField.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Tables/TableEditing.h"

#include <QTextTable>
#include <QUndoStack>

using namespace AppStateTest;

namespace {

using T = QuillNoteShapeType;
using Click = std::pair<QPointF, Qt::KeyboardModifiers>;
using Clicks = QList<Click>;

// Returns a set so that comparisons ignore stacking and selection order. Equal names collapse into
// one, and a shape without text shows up as an empty string, which is how the delete test spots
// its connector.
QSet<QString> names(const QList<QuillNoteShape> &shapes)
{
    QSet<QString> result;
    for (const QuillNoteShape &shape : shapes)
        result.insert(shape.text);
    return result;
}

// The name goes into the shape's text, so it doubles as the label that byName() searches for and
// as the text drawn on the shape.
QuillNoteShape named(T type, const QRectF &frame, const QString &name)
{
    QuillNoteShape shape = ShapeFixtures::shape(type, frame);
    shape.text = name;
    return shape;
}

} // namespace

// Shapes under the mouse and the keys of a note text view loaded through the
// editor's representable, driven with events on its viewport.
class ShapeInteractionTest : public QObject {
    Q_OBJECT
private:
    FolderRecord m_inbox;
    NoteRecord m_note;
    QuillProjectRecord m_project;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<RichTextViewRepresentable> m_editor;
    // Counts onShapesChange calls. Tests set it back to 0 just before the gesture they measure, so
    // that earlier selection clicks don't count.
    int m_saves = 0;

    // Valid only once open() has built the editor.
    QuillsteadTextView *view() const { return m_editor->textView(); }
    NoteShapesLayer *layer() const { return view()->shapesLayer(); }
    // Takes the first shape with this text. The name must be on the layer, because the search
    // result is dereferenced directly.
    const QuillNoteShape &byName(const QString &name) const
    {
        const QList<QuillNoteShape> &shapes = layer()->shapes();
        return *std::find_if(shapes.begin(), shapes.end(), [&](const QuillNoteShape &s) { return s.text == name; });
    }
    QSet<QString> selectedNames() const { return names(layer()->selectedShapes()); }
    // Gives an empty string when there is no primary shape, and also when the primary shape has no
    // text. The primary need not be among the selected shapes.
    QString primaryName() const
    {
        const std::optional<QUuid> primary = layer()->selectedShapeID();
        for (const QuillNoteShape &shape : layer()->shapes()) {
            if (primary == shape.id)
                return shape.text;
        }
        return {};
    }
    // Reads the state's own record rather than the layer, so a comparison against it proves that a
    // change was really written. Gives nullopt if the note isn't found or holds no payload.
    std::optional<QByteArray> stored() const
    {
        for (const NoteRecord &record : m_state->notes()) {
            if (record.id == m_note.id)
                return record.shapesPayload;
        }
        return std::nullopt;
    }

    // A group of two boxes joined by an arrow, a locked oval, a text box and
    // a free-standing tiny square.
    void open(QList<QuillNoteShape> shapes = {}, double zoom = 1)
    {
        // An empty list means the default scene. Its order matters: tests decode the payload and
        // expect A first and X at index 3.
        if (shapes.isEmpty()) {
            // A and B share this id, which makes them one group for plain clicks and drags.
            const QUuid group = QUuid::createUuid();
            QuillNoteShape a = named(T::rectangle, QRectF(100, 60, 100, 80), QStringLiteral("A"));
            QuillNoteShape b = named(T::rectangle, QRectF(300, 60, 100, 80), QStringLiteral("B"));
            a.groupID = group;
            b.groupID = group;
            QuillNoteShape locked = named(T::oval, QRectF(100, 240, 100, 80), QStringLiteral("L"));
            locked.isLocked = true;
            QuillNoteShape text = named(T::textBox, QRectF(300, 240, 160, 80), QStringLiteral("X"));
            QuillNoteShape tiny = named(T::rectangle, QRectF(520, 60, 10, 10), QStringLiteral("S"));
            shapes = {a, b, locked, text, tiny};
        }
        // Has to come before the inputs are filled, since shapesPayload is read back from the
        // state below.
        m_state->saveShapesPayload(*ShapeStore::encode(shapes).value(), m_note.id);
        RichTextViewRepresentable::Inputs in;
        in.noteID = m_note.id;
        in.plainFallback = QStringLiteral("Some text in the note.");
        in.editorMode = QStringLiteral("Rich Text");
        in.shapesPayload = stored();
        in.appState = m_state.get();
        in.visualZoom = zoom;
        in.onShapesChange = [this](const QUuid &, const std::optional<QByteArray> &) { ++m_saves; };
        m_editor = std::make_unique<RichTextViewRepresentable>(in);
        m_editor->resize(700, 500);
        m_editor->show();
        // A failure here returns from open() alone; the calling test carries on with its next
        // line.
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        view()->setFocus();
        // Drops any saves made while loading, showing and focusing.
        m_saves = 0;
    }

    // Delivery is synchronous, so the layer has handled the event when this returns. As Qt
    // expects, buttons is the state after the event: a left press includes the left button, its
    // release holds none.
    void send(QEvent::Type type, const QPointF &point, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *viewport = view()->viewport();
        QMouseEvent event(type, point, viewport->mapToGlobal(point), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    void press(const QPointF &point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    // A move has no button of its own, so NoButton is the cause while LeftButton stays held; that
    // held state is what makes it a drag.
    void dragTo(const QPointF &point) { send(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton); }
    void release(const QPointF &point) { send(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton); }
    void click(const QPointF &point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(point, modifiers);
        release(point);
    }
    // Sends the sequence Qt produces for a real double click: press, release, double-click,
    // release. The first click therefore changes the selection before the double-click event
    // arrives. The modifiers go with the two downward events, not with the releases.
    void doubleClick(const QPointF &point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        click(point, modifiers);
        send(QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton, modifiers);
        release(point);
    }

private slots:
    void init()
    {
        resetWorkspace();
        m_inbox = folder(QStringLiteral("Inbox"));
        m_note = note(QStringLiteral("Note"), m_inbox.id);
        // The project is created with the folder and note in its snapshot, so opening it below
        // makes the note available to stored().
        m_project = makeProject(QStringLiteral("Shapes"), NotebookSnapshot{{m_inbox}, {m_note}, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
    }
    void cleanup()
    {
        // The editor was given a raw pointer to the state, so it must be destroyed first.
        m_editor.reset();
        m_state.reset();
    }

    // Clicks in sequence, each (point, modifiers), then the selection they leave.
    void clicksSelect_data()
    {
        QTest::addColumn<Clicks>("clicks");
        QTest::addColumn<QSet<QString>>("selected");
        QTest::addColumn<QString>("primary");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        // The first four points are the centres of their shapes, for example X spans 300 to 460 by
        // 240 to 320 and gives (380, 280). The last lies outside every frame in the default scene.
        const QPointF a(150, 100), b(350, 100), l(150, 280), x(380, 280), empty(600, 400);
        // The clicked member becomes primary, not the first member of the group.
        QTest::newRow("plain click selects the group") << QList<Click>{{b, none}} << QSet<QString>{"A", "B"} << "B";
        QTest::newRow("click off clears") << QList<Click>{{x, none}, {empty, none}} << QSet<QString>{} << "";
        // Shift does not toggle: a second click on a selected shape leaves it selected.
        QTest::newRow("shift on the only selected keeps it")
            << QList<Click>{{x, none}, {x, Qt::ShiftModifier}} << QSet<QString>{"X"} << "X";
        QTest::newRow("shift adds one, not its group")
            << QList<Click>{{x, none}, {x, Qt::ShiftModifier}, {a, Qt::ShiftModifier}} << QSet<QString>{"X", "A"} << "A";
        // After the second click X and L are selected. The third takes X out, leaving L, yet X is
        // still reported as primary, so the primary can lie outside the selection.
        QTest::newRow("ctrl removes a selected one but makes it primary")
            << QList<Click>{{x, none}, {l, Qt::ControlModifier}, {x, Qt::ControlModifier}} << QSet<QString>{"L"} << "X";
        QTest::newRow("locked shapes are selected too") << QList<Click>{{l, none}} << QSet<QString>{"L"} << "L";
    }
    void clicksSelect()
    {
        QFETCH(Clicks, clicks);
        QFETCH(QSet<QString>, selected);
        QFETCH(QString, primary);
        open();
        for (const auto &clicked : clicks)
            click(clicked.first, clicked.second);
        QCOMPARE(selectedNames(), selected);
        QCOMPARE(primaryName(), primary);
    }

    void dragsMoveTheUnlockedShapesOnce()
    {
        open();
        const QRectF lockedBefore = byName("L").frame();
        // The locked oval and A (not its group): a drag on A moves A alone.
        click(QPointF(150, 280));
        m_saves = 0;
        // The shift press adds A to the selected L and also starts the drag, so no release comes
        // between selecting and moving.
        press(QPointF(150, 100), Qt::ShiftModifier);
        QCOMPARE(selectedNames(), (QSet<QString>{"A", "L"}));
        // Integer division gives y steps of 0, 1, 1, 2 and so on; the last move is at (200, 125),
        // the same point as the release.
        for (int step = 1; step <= 50; ++step)
            dragTo(QPointF(150 + step, 100 + step / 2));
        // Moves update the layer without saving; the single save belongs to the release.
        QCOMPARE(m_saves, 0);
        release(QPointF(200, 125));
        QCOMPARE(m_saves, 1);
        // A started at (100, 60) and the pointer travelled (50, 25), which gives (150, 85).
        QCOMPARE(byName("A").origin, QPointF(150, 85));
        // B shares A's group but was not selected, and the drag follows the selection.
        QCOMPARE(byName("B").origin, QPointF(300, 60));
        QCOMPARE(byName("L").frame(), lockedBefore);
        QCOMPARE(view()->undoStack()->undoText(), QStringLiteral("Edit Shape"));
        QCOMPARE(ShapeStore::decode(stored()).first().origin, QPointF(150, 85));

        // A drag on the locked shape moves nothing.
        press(QPointF(150, 280));
        dragTo(QPointF(220, 330));
        release(QPointF(220, 330));
        QCOMPARE(byName("L").frame(), lockedBefore);
    }

    void groupDragCarriesItsConnector()
    {
        open();
        // Selects both boxes directly, since the connector is made from the current selection.
        layer()->applyShapeSelection({byName("A"), byName("B")}, byName("A").id);
        layer()->createConnector(true);
        // A copy, so that later frames can be compared with the one before the drags. New
        // connectors are appended, hence last().
        const QuillNoteShape connector = layer()->shapes().last();
        QVERIFY(connector.isAttachedConnector());
        // A drag on the attached connector itself moves nothing.
        const QPointF onConnector = connector.frame().center();
        press(onConnector);
        dragTo(onConnector + QPointF(30, 30));
        release(onConnector + QPointF(30, 30));
        QCOMPARE(layer()->shapes().last().frame(), connector.frame());
        // Dragging the group re-routes it with its ends.
        press(QPointF(150, 100));
        dragTo(QPointF(150, 140));
        release(QPointF(150, 140));
        // The plain press on A selects the whole group, so B moves down by the same 40, from 60 to
        // 100.
        QCOMPARE(byName("B").origin, QPointF(300, 100));
        QCOMPARE(layer()->shapes().last().frame(), connector.frame().translated(0, 40));
    }

    void handlesResize_data()
    {
        QTest::addColumn<QList<QRectF>>("frames");
        QTest::addColumn<QPointF>("pressAt");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QList<QRectF>>("expected");
        const QRectF box(100, 60, 100, 80);
        // The right edge moves from 200 to 250 and the bottom from 140 to 160, while the top left
        // corner stays: 150 by 100.
        QTest::newRow("bottomRight") << QList<QRectF>{box} << QPointF(200, 140) << QPointF(50, 20)
                                     << QList<QRectF>{QRectF(100, 60, 150, 100)};
        QTest::newRow("topLeft") << QList<QRectF>{box} << QPointF(100, 60) << QPointF(-10, -10)
                                 << QList<QRectF>{QRectF(90, 50, 110, 90)};
        // An edge handle uses one axis. The 30 across is ignored, and the top moves from 60 to 80,
        // which cuts the height from 80 to 60.
        QTest::newRow("top") << QList<QRectF>{box} << QPointF(150, 60) << QPointF(30, 20)
                             << QList<QRectF>{QRectF(100, 80, 100, 60)};
        // The left edge goes to 100 + 150 = 250, past the right edge at 200. The width would be
        // -50 and is held at the minimum of 20, while x still follows the pointer.
        QTest::newRow("left past the right edge") << QList<QRectF>{box} << QPointF(100, 100) << QPointF(150, 0)
                                                  << QList<QRectF>{QRectF(250, 60, 20, 80)};
        // The press is at the centre of a 10 by 12 shape and the pointer never moves, yet both
        // sides are raised to 20 with the origin kept.
        QTest::newRow("tiny shape grows to 20 without moving") << QList<QRectF>{QRectF(100, 60, 10, 12)}
                                                               << QPointF(105, 66) << QPointF()
                                                               << QList<QRectF>{QRectF(100, 60, 20, 20)};
        // The group frame runs from 100 to 310, so 210 more doubles its width. Offsets and widths
        // scale by 2: the second box goes from offset 200 to 400, so x is 500, and from 10 to 20
        // wide. Heights stay at 80.
        QTest::newRow("group scales about its frame")
            << QList<QRectF>{QRectF(100, 60, 100, 80), QRectF(300, 60, 10, 80)} << QPointF(310, 140) << QPointF(210, 0)
            << QList<QRectF>{QRectF(100, 60, 200, 80), QRectF(500, 60, 20, 80)};
    }
    void handlesResize()
    {
        QFETCH(QList<QRectF>, frames);
        QFETCH(QPointF, pressAt);
        QFETCH(QPointF, delta);
        QFETCH(QList<QRectF>, expected);
        QList<QuillNoteShape> shapes;
        const QUuid group = QUuid::createUuid();
        for (const QRectF &frame : frames) {
            shapes.append(ShapeFixtures::shape(T::rectangle, frame));
            // A lone frame stays ungrouped, so the single-shape rows test that shape's own
            // handles.
            if (frames.size() > 1)
                shapes.last().groupID = group;
        }
        open(shapes);
        // Nothing is clicked beforehand: the first press on a handle point must already begin the
        // resize.
        press(pressAt);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // The move stops halfway and the release carries the full distance, so the final frame
        // must come from the release point measured from the press, not from the last move.
        dragTo(pressAt + delta / 2);
        release(pressAt + delta);
        // The override cursor is application-wide; one left behind would outlive this test.
        QVERIFY(!QGuiApplication::overrideCursor());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(layer()->shapes()[i].frame(), expected[i]);
    }

    void clickWithoutMovementRecordsTheSelection()
    {
        open();
        click(QPointF(380, 280));
        // A plain selection counts as one undo step even though no frame changed, and undoing it
        // takes the selection away again.
        QCOMPARE(view()->undoStack()->count(), 1);
        view()->undo();
        QVERIFY(!layer()->selectedShapeID());
    }

    void dragsEndedWithoutReleaseStillCommit()
    {
        open();
        // The second pass continues on the same editor, with X already moved by (20, 10), so the
        // start point is read anew each time.
        for (int way = 0; way < 2; ++way) {
            const QPointF start = byName("X").frame().center();
            m_saves = 0;
            press(start);
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
            dragTo(start + QPointF(20, 10));
            // The first pass ends the drag by losing the mouse grab, the second by losing keyboard
            // focus; both must commit as a release would.
            if (way == 0) {
                QEvent ungrab(QEvent::UngrabMouse);
                QApplication::sendEvent(view()->viewport(), &ungrab);
            } else {
                view()->clearFocus();
                view()->setFocus();
            }
            QVERIFY(!QGuiApplication::overrideCursor());
            QCOMPARE(m_saves, 1);
            // Index 3 is X in the default scene.
            QCOMPARE(ShapeStore::decode(stored())[3].origin, byName("X").origin);
            // The stray release afterwards changes nothing more.
            release(start + QPointF(50, 50));
            // The frame stays at the last move, 20 and 10 from the start; the release at 50 and 50
            // is ignored because the drag is already over.
            QCOMPARE(byName("X").frame().center(), start + QPointF(20, 10));
        }
    }

    void doubleClicksEditTextCapableShapesOnly()
    {
        open();
        doubleClick(QPointF(380, 280));
        QVERIFY(layer()->activeShapeTextField());
        QCOMPARE(layer()->editingShapeID(), std::optional(byName("X").id));
        // A click elsewhere commits it and clears the selection.
        click(QPointF(600, 420));
        QVERIFY(!layer()->activeShapeTextField());
        QVERIFY(selectedNames().isEmpty());

        // With Shift held the double click only affects selection and opens no field.
        doubleClick(QPointF(380, 280), Qt::ShiftModifier);
        QVERIFY(!layer()->activeShapeTextField());
        // B is a plain rectangle: the double click selects its group but starts no editing.
        doubleClick(QPointF(350, 100));
        QVERIFY(!layer()->activeShapeTextField());
        QCOMPARE(selectedNames(), (QSet<QString>{"A", "B"}));
    }

    // The field typed into is laid over the magnified shape: its letters are
    // as tall as the shape's own drawn letters at every zoom.
    void inlineTextIsTypedAtTheZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }
    void inlineTextIsTypedAtTheZoom()
    {
        QFETCH(double, zoom);
        // Flat-topped capitals without descenders make the ink height a direct measure of letter
        // size.
        QuillNoteShape box = named(T::textBox, QRectF(40, 30, 220, 90), QStringLiteral("HHHH"));
        box.textFontSize = 24;
        // An even fill gives dominantColor() one background to tell the ink from.
        box.fillColor = CodableColor{1, 1, 1, 1};
        open({box}, zoom);
        QCOMPARE(view()->visualZoom(), zoom);
        // Measured inside the shape's outline, where the field lies.
        const QRect inside = view()->viewportRect(box.frame().adjusted(8, 8, -8, -8)).toAlignedRect();
        // Grabs the viewport anew on each call, so the same measure serves the drawn shape and
        // later the open field.
        const auto inkHeight = [this](const QRect &area) {
            const QImage image = view()->viewport()->grab().toImage();
            return RenderChecks::inkBounds(image, area, RenderChecks::dominantColor(image, area)).height();
        };
        // Must be taken before the field opens over the shape. At zoom 2 the size is 48, so the
        // check below accepts 28.8 to 38.4 pixels.
        const int drawn = inkHeight(inside);
        // A capital is about 0.7 of the size tall.
        QVERIFY2(drawn >= 0.6 * 24 * zoom && drawn <= 0.8 * 24 * zoom, qPrintable(QString::number(drawn)));

        doubleClick(inside.center());
        ShapeInlineTextField *field = layer()->activeShapeTextField();
        QVERIFY(field);
        // The result HHHHHH shows that the field opened with the shape's text and that typing adds
        // to it instead of replacing it.
        QTest::keyClicks(field, QStringLiteral("HH"));
        QCOMPARE(field->toPlainText(), QStringLiteral("HHHHHH"));
        renderToPng(view()->viewport(), QStringLiteral("shape-text-field-%1x").arg(zoom));
        // The left half of the letters, away from the caret after the last one.
        const QImage shown = view()->viewport()->grab().toImage();
        // The inset of 2 keeps the field's own edge from being counted as ink.
        const QRect letters = RenderChecks::inkBounds(shown, field->geometry().adjusted(2, 2, -2, -2),
                                                      RenderChecks::dominantColor(shown, field->geometry()));
        // The area is padded by 2 above and below so that letters touching its border are still
        // measured in full.
        const int typed = inkHeight(letters.adjusted(0, -2, -letters.width() / 2, 2));
        QVERIFY2(std::abs(typed - drawn) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(typed).arg(drawn)));

        // The field follows a zoom that changes while it is open.
        view()->setVisualZoom(zoom == 2 ? 1 : 2);
        // Zoom 2 switches to 1 and the others to 2, so each row sees a real change.
        QCOMPARE(field->zoom(), view()->visualZoom());
        // The field covers the shape's frame inset by 8 in note units, scaled by the zoom;
        // whole-pixel rounding allows a difference of 1.
        QVERIFY(std::abs(field->width() - view()->viewportRect(box.frame().adjusted(8, 8, -8, -8)).width()) <= 1);
    }

    void rightClickSelectsAnUnselectedGroupOnly()
    {
        open();
        click(QPointF(380, 280));
        // Leaves X and L selected, so the right click on L below hits a shape that is already
        // selected and must keep both.
        click(QPointF(150, 280), Qt::ShiftModifier);
        send(QEvent::MouseButtonPress, QPointF(150, 280), Qt::RightButton, Qt::RightButton);
        send(QEvent::MouseButtonRelease, QPointF(150, 280), Qt::RightButton, Qt::NoButton);
        QCOMPARE(selectedNames(), (QSet<QString>{"X", "L"}));
        // A is not selected, so this right click replaces the selection with A's group, as a plain
        // left click would.
        send(QEvent::MouseButtonPress, QPointF(150, 100), Qt::RightButton, Qt::RightButton);
        send(QEvent::MouseButtonRelease, QPointF(150, 100), Qt::RightButton, Qt::NoButton);
        QCOMPARE(selectedNames(), (QSet<QString>{"A", "B"}));
        QCOMPARE(primaryName(), QStringLiteral("A"));
    }

    void deleteKeysRemoveShapesAndLeaveConnectorsFree()
    {
        open();
        // The connector runs from A to X, so that deleting X takes away one of its ends.
        layer()->applyShapeSelection({byName("A"), byName("X")}, byName("A").id);
        layer()->createConnector(false);
        click(QPointF(380, 280));
        // Kept to show that Delete is spent on the shape and leaves the text alone.
        const QString text = view()->toPlainText();
        QTest::keyClick(view(), Qt::Key_Delete);
        QCOMPARE(view()->toPlainText(), text);
        // X is gone and its connector remains, listed under the empty name because it has no text.
        QCOMPARE(names(layer()->shapes()), (QSet<QString>{"A", "B", "L", "S", ""}));
        QVERIFY(!layer()->shapes().last().isAttachedConnector());
        QVERIFY(!layer()->selectedShapeID());
        // Five shapes plus the connector minus X makes 5.
        QCOMPARE(ShapeStore::decode(stored()).size(), 5);
        // Without a shape selected the key edits the text again.
        QTest::keyClick(view(), Qt::Key_Backspace);
        QCOMPARE(ShapeStore::decode(stored()).size(), 5);
    }

    void backspaceAfterATableDeletesItWhole()
    {
        // Passing one shape avoids the default scene. It is never selected, so the keys below
        // reach the text.
        open({ShapeFixtures::shape(T::rectangle, QRectF(500, 300, 40, 40))});
        QTextCursor caret(view()->document());
        caret.movePosition(QTextCursor::End);
        view()->setTextCursor(caret);
        TableEngine::insertTable(2, 2, view(), TableEngine::TableStyle::standard());
        // Counting back from the document's end lands inside the table, because it was inserted
        // with the caret at the end.
        QTextTable *table = TableEngine::table(view()->document(), view()->document()->characterCount() - 3);
        QVERIFY(table);

        // Inside a cell, Backspace is ordinary deletion; Delete before the table removes it.
        QTextCursor inCell(view()->document());
        inCell.setPosition(table->cellAt(1, 1).firstPosition());
        view()->setTextCursor(inCell);
        QTest::keyClicks(view(), QStringLiteral("x"));
        QTest::keyClick(view(), Qt::Key_Backspace);
        QCOMPARE(TableEngine::cellText(table->cellAt(1, 1)), QString());
        // In the emptied cell it deletes nothing more.
        QTest::keyClick(view(), Qt::Key_Backspace);
        // The caret is still inside a table, so Backspace in an empty cell did not take the table
        // with it.
        QVERIFY(TableEngine::table(view()->document(), view()->textCursor().position()));
        QCOMPARE(view()->undoStack()->undoText() == QStringLiteral("Delete Table"), false);

        caret = view()->textCursor();
        // The first position after the table. The two checks below confirm it: the caret is
        // outside, while the position before it is still inside.
        caret.setPosition(table->lastPosition() + 1);
        view()->setTextCursor(caret);
        QVERIFY(!TableEngine::table(view()->document(), view()->textCursor().position()));
        QVERIFY(TableEngine::table(view()->document(), view()->textCursor().position() - 1));
        QTest::keyClick(view(), Qt::Key_Backspace);
        QCOMPARE(view()->undoStack()->undoText(), QStringLiteral("Delete Table"));
        QVERIFY(!TableEngine::table(view()->document(), 0));
        // Goes through each position in the document, so a table left anywhere would be found.
        for (int at = 0; at < view()->document()->characterCount(); ++at)
            QVERIFY(!TableEngine::table(view()->document(), at));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QUILLSTEAD_TEST_MAIN(ShapeInteractionTest)
#include "tst_ShapeInteraction.moc"
