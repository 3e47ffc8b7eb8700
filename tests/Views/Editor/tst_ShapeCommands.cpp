/*
 * Drives shape commands through the notification centre and reads the outcome back from the shapes
 * layers, undo stacks and saved payload of two live editors. Qt Test runs init before and cleanup
 * after each data row, so a row starts with a fresh window, the same three shapes in both editors
 * and the focus in the first. A test posts a named event with a map of values, and the checks that
 * follow rely on the command having finished when the post returns. Commands without a target
 * depend on the focus, so tests that move it hand it back and wait before going on. The picker
 * tests also work on the stored list of recent shapes and, in the last test, follow one shape from
 * the pick to a reopened note.
 */
#include "support/EditorWindowFixture.h"
#include "support/RecordingUserInteraction.h"
#include "support/ShapeFixtures.h"
#include "support/TestEnvironment.h"

#include "Models/ShapeEngine/ShapeConnectors.h"
#include "Models/ShapeEngine/ShapeQueries.h"
#include "Models/ShapeEngine/ShapeStore.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/Objects/ShapePickerPanelController.h"
#include "Views/Editor/Objects/ShapePickerPanelView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>

#include <cmath>
#include <limits>

namespace Inspector = EditorShapeInspectorNotifications;
namespace InspectorKey = EditorShapeInspectorNotifications::UserInfoKey;
using T = QuillNoteShapeType;

namespace {

// The fields the inspector's commands change, in one line.
QString describe(const QuillNoteShape &shape)
{
    // Doubles print in their shortest form, so an opacity of 1.0 reads "1" and the expected
    // strings can be written without decimals. QColor::name() gives #rrggbb, which leaves alpha
    // out of the comparison.
    return QStringLiteral("op=%1 sw=%2 ts=%3 rot=%4 al=%5 fill=%6 text=%7 inset=%8")
        .arg(shape.opacity)
        .arg(shape.strokeWidth)
        .arg(shape.textFontSize)
        .arg(shape.rotation)
        .arg(ShapeTextAlignments::rawValue(shape.textAlignment))
        .arg(shape.fillColor.toColor().name(), shape.textColor.toColor().name())
        .arg(shape.connectorEndpointInset);
}

} // namespace

// The shape commands of the command bus (inspector, picker, insertion) over
// two note editors side by side, the first one active.
class ShapeCommandsTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RecordingUserInteraction> m_interaction;
    // Plain pointers that cleanup leaves as they are. They are valid only while the window of the
    // current row exists, and init sets them again for the next one.
    RichTextViewRepresentable *m_active = nullptr;
    RichTextViewRepresentable *m_other = nullptr;
    QUuid m_activeID;
    QUuid m_otherID;
    // Index 0 is the box, 1 the text box and 2 the connector. Both editors load this list, and the
    // tests address shapes by these positions, so changing the order here breaks them.
    QList<QuillNoteShape> m_fixture;
    // Both editors write here, because the callback ignores the note id it is given. Whoever
    // changed last wins, so a test that reads it must have made its latest change in the editor it
    // means.
    std::optional<QByteArray> m_lastPayload;

    // A box, a text box and an arrow joining them; the box and text box selected.
    RichTextViewRepresentable *makeEditor(const QUuid &noteID)
    {
        RichTextViewRepresentable::Inputs inputs;
        inputs.noteID = noteID;
        inputs.plainFallback = QStringLiteral("alpha beta");
        inputs.editorMode = QStringLiteral("Rich Text");
        // Encodes m_fixture as it stands at this moment, so init has to append the connector
        // before it calls this.
        inputs.shapesPayload = *ShapeStore::encode(m_fixture).value();
        inputs.onShapesChange = [this](const QUuid &, const std::optional<QByteArray> &payload) { m_lastPayload = payload; };
        return EditorWindowFixture::addEditor(*m_window, inputs);
    }
    static NoteShapesLayer *layer(RichTextViewRepresentable *editor) { return editor->textView()->shapesLayer(); }
    void selectBoxAndText(RichTextViewRepresentable *editor)
    {
        // Goes by position, not by id. It still finds the originals after a duplicate, since the
        // copies are appended at 3 and 4. The box's id is passed as the one selected id, which
        // decides what selectedShapeID() reports.
        const QList<QuillNoteShape> &shapes = layer(editor)->shapes();
        layer(editor)->applyShapeSelection({shapes[0], shapes[1]}, shapes[0].id);
    }
    static void post(const QString &name, QVariantMap userInfo)
    {
        // The sender is null, so an editor can recognise its commands only by the target in the
        // map or by being the active one.
        NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
    }

private slots:
    void init()
    {
        // The recent shapes live in the user defaults, so a list stored by one picker test would
        // otherwise show up in the next.
        TestEnvironment::instance().resetDefaults();
        m_interaction = std::make_unique<RecordingUserInteraction>();
        QuillNoteShape box = ShapeFixtures::shape(T::rectangle, QRectF(40, 40, 100, 80));
        QuillNoteShape text = ShapeFixtures::shape(T::textBox, QRectF(240, 40, 120, 80));
        // Fixed order numbers put the box below the text box, which lets the front and back tests
        // check that the two keep their relative order.
        box.zIndex = 0;
        text.zIndex = 1;
        m_fixture = {box, text};
        m_fixture.append(*ShapeConnectors::makeConnector(m_fixture, {box.id, text.id}, true));
        m_window = EditorWindowFixture::window(Qt::Horizontal);
        m_activeID = QUuid::createUuid();
        m_otherID = QUuid::createUuid();
        m_active = makeEditor(m_activeID);
        m_other = makeEditor(m_otherID);
        EditorWindowFixture::showFocused(*m_window, {1000, 400}, m_active->textView());
        // Focus arrives through the event loop. Without this wait a command posted without a
        // target could find no active editor, or the wrong one.
        QTRY_VERIFY(EditorTextBridge::isActiveDocumentTextView(m_active->textView()));
        // Committed, so a command that changes nothing records nothing.
        for (RichTextViewRepresentable *editor : {m_active, m_other}) {
            selectBoxAndText(editor);
            layer(editor)->shapesDidChange();
        }
    }
    void cleanup()
    {
        // Reverse order of init: the editors' window goes before the recorder that was in place
        // when they were built.
        m_window.reset();
        m_interaction.reset();
    }

    // The last two columns hold what describe() must give for the box and the text box after the
    // command. A row where both equal the base string is a command that changes nothing.
    void inspectorValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // Taking the value as a QVariant matters: streaming a bare 1.5 or a QColor into a QVariant
        // column would fail Qt Test's check of column types.
        const auto row = [](const char *tag, const QString &name, const QString &key, const QVariant &value,
                            const QString &box, const QString &text) {
            QTest::newRow(tag) << name << key << value << box << text;
        };
        // Both fixture shapes start with these same values, so one string serves for the box and
        // the text box.
        const QString base = QStringLiteral("op=1 sw=2 ts=14 rot=0 al=center fill=#8cbff2 text=#0d0d1a inset=0");
        // Works on a copy, as replace() edits in place and would spoil the base for later rows. It
        // replaces each match, so the piece to swap must occur once in the string.
        const auto with = [&base](const QString &from, const QString &to) { return QString(base).replace(from, to); };
        // 1.5 is limited to 1, the value the shapes already have, so this row also expects no undo
        // step.
        row("opacity above 1", Inspector::setOpacity, InspectorKey::number, 1.5, base, base);
        row("opacity below 0", Inspector::setOpacity, InspectorKey::number, -0.2, with("op=1", "op=0"), with("op=1", "op=0"));
        row("stroke width below 0", Inspector::setStrokeWidth, InspectorKey::number, -3.0, with("sw=2", "sw=0"),
            with("sw=2", "sw=0"));
        // 5 is raised to 8 on the text box. The box has a font size too, but as a rectangle it
        // keeps its 14.
        row("text size at least 8, text shapes only", Inspector::setTextSize, InspectorKey::number, 5.0, base,
            with("ts=14", "ts=8"));
        // No reduction to a single turn: 400 stays 400 and does not become 40. The value is an
        // int, so whole numbers must be accepted alongside doubles.
        row("rotation as given", Inspector::setRotation, InspectorKey::number, 400, with("rot=0", "rot=400"),
            with("rot=0", "rot=400"));
        row("text colour on text shapes", Inspector::setTextColor, InspectorKey::color, QColor(Qt::red), base,
            with("text=#0d0d1a", "text=#ff0000"));
        row("fill colour on all", Inspector::setFillColor, InspectorKey::color, QColor(Qt::green),
            with("fill=#8cbff2", "fill=#00ff00"), with("fill=#8cbff2", "fill=#00ff00"));
        row("alignment", Inspector::setTextAlignment, InspectorKey::alignment, QStringLiteral("right"), base,
            with("al=center", "al=right"));
        // The selection is a box and a text box, so an inset of 20 has no connector to act on.
        // connectorPlacementAndDetach covers the case where it does.
        row("connector placement skips others", Inspector::setConnectorPlacement, InspectorKey::number, 20.0, base, base);
        // Refused: nothing changes and no step.
        row("rotation NaN", Inspector::setRotation, InspectorKey::number, std::nan(""), base, base);
        row("opacity infinite", Inspector::setOpacity, InspectorKey::number, std::numeric_limits<double>::infinity(),
            base, base);
        // QVariant would readily convert the string "4" to a number, so the command has to look at
        // the stored type and not just at whether a conversion works.
        row("number as text", Inspector::setStrokeWidth, InspectorKey::number, QStringLiteral("4"), base, base);
        row("unknown alignment", Inspector::setTextAlignment, InspectorKey::alignment, QStringLiteral("justify"), base, base);
        // The value travels under the number key, so the lookup of the colour key finds nothing.
        row("colour missing", Inspector::setFillColor, InspectorKey::number, 1.0, base, base);
    }
    void inspectorValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QUndoStack *stack = m_active->textView()->undoStack();
        // Counted here and not assumed to be zero, because init has already committed the shapes.
        const int steps = stack->count();
        post(name, {{InspectorKey::targetNoteID, QVariant::fromValue(m_activeID)}, {key, value}});
        QCOMPARE(describe(layer(m_active)->shapes()[0]), box);
        QCOMPARE(describe(layer(m_active)->shapes()[1]), text);
        const bool changed = describe(layer(m_active)->shapes()[0]) != describe(m_fixture[0])
            || describe(layer(m_active)->shapes()[1]) != describe(m_fixture[1]);
        // Two shapes changed by one command make one step, not two. An opacity of -0.2 changes
        // both and adds one; 1.5 ends at the existing 1 and adds none.
        QCOMPARE(stack->count(), steps + (changed ? 1 : 0));
        // The other editor is never touched.
        QCOMPARE(describe(layer(m_other)->shapes()[1]), describe(m_fixture[1]));
    }

    void inspectorTargets()
    {
        // The map is taken by value because the number is inserted into it before posting.
        const auto opacity = [](double value, QVariantMap target) {
            target.insert(InspectorKey::number, value);
            post(Inspector::setOpacity, target);
        };
        // The plain target key is honoured too, even for the editor that is not active.
        opacity(0.5, {{EditorFormatNotifications::UserInfoKey::targetNoteID, QVariant::fromValue(m_otherID)}});
        QCOMPARE(layer(m_other)->shapes()[0].opacity, 0.5);
        QCOMPARE(layer(m_active)->shapes()[0].opacity, 1.0);
        QVERIFY(m_other->textView()->hasFocus());
        // The targeted command moved the focus to the other editor. The next one has no target, so
        // the active editor must be back in place first.
        m_active->textView()->setFocus();
        QTRY_VERIFY(EditorTextBridge::isActiveDocumentTextView(m_active->textView()));
        // Without a target only the active editor acts; a note no editor shows changes nothing.
        opacity(0.25, {});
        QCOMPARE(layer(m_active)->shapes()[0].opacity, 0.25);
        QCOMPARE(layer(m_other)->shapes()[0].opacity, 0.5);
        // 0.75 has not been used before, so it would show up in the check below if an unknown note
        // fell back to the active editor.
        opacity(0.75, {{InspectorKey::targetNoteID, QVariant::fromValue(QUuid::createUuid())}});
        QCOMPARE(layer(m_active)->shapes()[0].opacity, 0.25);
        QCOMPARE(m_interaction->beeps, 0);
    }

    // The blocks build on each other: the order numbers, positions and selection left by one are
    // the starting point of the next, so they can't be reordered.
    void inspectorOperations()
    {
        NoteShapesLayer *shapes = layer(m_active);
        const QVariantMap target{{InspectorKey::targetNoteID, QVariant::fromValue(m_activeID)}};
        // Writes straight into the layer's own list to get a mixed selection, one locked and one
        // not. Toggling that locks both, and only a fully locked selection is unlocked.
        shapes->shapes()[1].isLocked = true;
        post(Inspector::toggleLock, target);
        QVERIFY(shapes->shapes()[0].isLocked && shapes->shapes()[1].isLocked);
        post(Inspector::toggleLock, target);
        QVERIFY(!shapes->shapes()[0].isLocked && !shapes->shapes()[1].isLocked);

        // With the connector at 7, moving to the front gives 7 + 1 and 7 + 2. Moving to the back
        // then gives 7 - 2 and 7 - 1. The box stays below the text box both times.
        shapes->shapes()[2].zIndex = 7;
        post(Inspector::bringToFront, target);
        QCOMPARE(shapes->shapes()[0].zIndex, 8);
        QCOMPARE(shapes->shapes()[1].zIndex, 9);
        post(Inspector::sendToBack, target);
        QCOMPARE(shapes->shapes()[0].zIndex, 5);
        QCOMPARE(shapes->shapes()[1].zIndex, 6);

        // Three shapes become five: the connector was not selected and is not copied. The box's
        // copy lands at index 3, moved by 20 both ways from (40, 40), and the copies replace the
        // originals as the selection.
        post(Inspector::duplicate, target);
        QCOMPARE(shapes->shapes().size(), 5);
        QCOMPARE(shapes->shapes()[3].origin, QPointF(60, 60));
        QCOMPARE(shapes->selectedShapes().size(), 2);
        QCOMPARE(shapes->selectedShapeID(), std::optional(shapes->shapes()[3].id));

        // Deleting the originals takes the connector that joins them.
        selectBoxAndText(m_active);
        post(Inspector::deleteShapes, target);
        // Five less the two originals and their connector leaves the two copies.
        QCOMPARE(shapes->shapes().size(), 2);
        QVERIFY(!shapes->selectedShapeID());
        // The payload handed to the callback must agree with the layer, or the deleted shapes
        // would come back when the note is opened again.
        QCOMPARE(ShapeStore::decode(m_lastPayload).size(), 2);

        // With nothing selected, nothing is recorded, but the editor still takes the focus.
        const int steps = m_active->textView()->undoStack()->count();
        m_other->textView()->setFocus();
        QTRY_VERIFY(m_other->textView()->hasFocus());
        post(Inspector::duplicate, target);
        QCOMPARE(m_active->textView()->undoStack()->count(), steps);
        QVERIFY(m_active->textView()->hasFocus());
    }

    void connectorPlacementAndDetach()
    {
        NoteShapesLayer *shapes = layer(m_active);
        const QVariantMap target{{InspectorKey::targetNoteID, QVariant::fromValue(m_activeID)}};
        // A copy of the geometry taken before the command, since the connector is changed in
        // place.
        const QRectF before = shapes->shapes()[2].frame();
        // The box is selected along with the connector, so the command has to pick out the
        // connector from a mixed selection.
        shapes->applyShapeSelection({shapes->shapes()[2], shapes->shapes()[0]}, shapes->shapes()[2].id);
        QVariantMap placement = target;
        placement.insert(InspectorKey::number, 20.0);
        post(Inspector::setConnectorPlacement, placement);
        QCOMPARE(shapes->shapes()[2].connectorEndpointInset, 20.0);
        // The inset applies at both ends, and the two shapes sit at the same height, so the whole
        // loss shows in the width: 2 × 20 = 40.
        QCOMPARE(shapes->shapes()[2].frame().width(), before.width() - 40);
        post(Inspector::detachConnector, target);
        QVERIFY(!shapes->shapes()[2].connectorStartShapeID && !shapes->shapes()[2].connectorEndShapeID);
    }

    void insertShapeOrigins_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<QRectF>("frame");
        // Centring would put the 220 × 60 banner at ((100 - 220) / 2, (80 - 60) / 2) = (-60, 10).
        // Both are under the margin of 20, so both are raised to it, even though the banner then
        // runs out of view on the right.
        QTest::newRow("banner in a small view keeps 20 from the edges")
            << "banner" << QSize(100, 80) << QRectF(20, 20, 220, 60);
        // Centred in the viewport: (800 - 200) / 2 = 300 and (600 - 4) / 2 = 298.
        QTest::newRow("a line centred") << "line" << QSize(800, 600) << QRectF(300, 298, 200, 4);
        QTest::newRow("hexagon") << "hexagon" << QSize(800, 600) << QRectF(340, 240, 120, 120);
        QTest::newRow("an unknown type is a rectangle") << "blob" << QSize(800, 600) << QRectF(340, 240, 120, 120);
    }
    void insertShapeOrigins()
    {
        QFETCH(QString, type);
        QFETCH(QSize, viewport);
        QFETCH(QRectF, frame);
        // Leaves the window to the active editor, whose size is about to be fixed. The pointer is
        // cleared because the object is gone before the test ends.
        m_other->setParent(nullptr);
        delete m_other;
        m_other = nullptr;
        QuillsteadTextView *view = m_active->textView();
        // Without an inset the document starts at the viewport's corner, so the expected frames
        // can be worked out from the viewport size alone.
        view->setTextContainerInset(0, 0);
        // The frame takes its width on both sides, so it is added twice to leave a viewport of the
        // wanted size.
        view->setFixedSize(viewport + QSize(2 * view->frameWidth(), 2 * view->frameWidth()));
        // The new size has to reach the viewport before the insert, because the origin is worked
        // out from it.
        QTRY_COMPARE(view->viewport()->size(), viewport);
        post(AppCommandEvents::insertShape, {{AppCommandEvents::UserInfoKey::shapeType, type}});
        NoteShapesLayer *shapes = layer(m_active);
        QCOMPARE(shapes->shapes().size(), 4);
        QCOMPARE(shapes->shapes().last().frame(), frame);
        // Above the connector, the highest so far.
        QCOMPARE(shapes->shapes().last().zIndex, shapes->shapes()[2].zIndex + 1);
        // The new shape alone is selected, so Delete removes only it.
        QCOMPARE(shapes->selectedShapes().size(), 1);
        QCOMPARE(shapes->selectedShapeID(), std::optional(shapes->shapes().last().id));
        QCOMPARE(view->undoStack()->undoText(), QStringLiteral("Edit Shape"));
    }

    void insertShapeRouting()
    {
        // Takes the map by value and adds the same star to it, so the calls below differ in
        // nothing but their target.
        const auto insert = [](QVariantMap info) {
            info.insert(AppCommandEvents::UserInfoKey::shapeType, QStringLiteral("star"));
            post(AppCommandEvents::insertShape, info);
        };
        insert({{AppCommandEvents::UserInfoKey::targetNoteID, QVariant::fromValue(m_otherID)}});
        QCOMPARE(layer(m_other)->shapes().size(), 4);
        QCOMPARE(layer(m_active)->shapes().size(), 3);
        // The targeted editor took the focus; give it back.
        QVERIFY(m_other->textView()->hasFocus());
        m_active->textView()->setFocus();
        QTRY_VERIFY(EditorTextBridge::isActiveDocumentTextView(m_active->textView()));
        insert({{AppCommandEvents::UserInfoKey::targetNoteID, QVariant::fromValue(QUuid::createUuid())}});
        insert({{AppCommandEvents::UserInfoKey::targetNoteID, QStringLiteral("not a uuid")}});
        // Between them the two posts add exactly one shape: the active editor goes from 3 to 4
        // while the other stays at 4.
        QCOMPARE(layer(m_other)->shapes().size(), 4);
        QCOMPARE(layer(m_active)->shapes().size(), 4);
        QCOMPARE(layer(m_active)->shapes().last().shapeType, T::star);
        QVERIFY(m_active->textView()->hasFocus());
    }

    // Stored order numbers at the ends of the range: the next shape goes on
    // top, and front and back move the box there, without wrapping round.
    void orderNumbersNeverWrap_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<qint64>("stored");
        // One more than this, or one less than the lowest value below, overflows a signed 64-bit
        // number, which C++ leaves undefined. A plain "highest plus one" therefore can't be used
        // at these ends.
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        constexpr qint64 bottom = std::numeric_limits<qint64>::min();
        for (const char *command : {"insert", "front", "back"}) {
            QTest::addRow("%s, text box at the top", command) << QString::fromLatin1(command) << top;
            QTest::addRow("%s, text box at the bottom", command) << QString::fromLatin1(command) << bottom;
        }
    }
    void orderNumbersNeverWrap()
    {
        QFETCH(QString, command);
        QFETCH(qint64, stored);
        NoteShapesLayer *shapes = layer(m_active);
        const QUuid boxID = shapes->shapes()[0].id;
        // Set in the layer directly and committed below, as if the number had come with the note.
        // Only the box is selected, so the text box at the extreme is one of the shapes it has to
        // pass.
        shapes->shapes()[1].zIndex = stored;
        shapes->applyShapeSelection({shapes->shapes()[0]}, boxID);
        shapes->shapesDidChange();
        if (command == QLatin1String("insert"))
            post(AppCommandEvents::insertShape, {{AppCommandEvents::UserInfoKey::shapeType, QStringLiteral("star")}});
        else
            post(command == QLatin1String("front") ? Inspector::bringToFront : Inspector::sendToBack,
                 {{InspectorKey::targetNoteID, QVariant::fromValue(m_activeID)}});
        const QList<QuillNoteShape> &after = shapes->shapes();
        // Positions in the list, from the lowest shape to the topmost: the first entry is drawn
        // first and the last one lies on top.
        const QList<qsizetype> order = ShapeQueries::drawingOrder(after);
        // An inserted shape is appended, so it is the last in the list whatever its order number.
        const QUuid expected = command == QLatin1String("insert") ? after.last().id : boxID;
        const qsizetype place = command == QLatin1String("back") ? 0 : order.size() - 1;
        QCOMPARE(after[order[place]].id, expected);
        // No tie at that end: the hit test agrees with the drawing.
        const qsizetype next = command == QLatin1String("back") ? 1 : order.size() - 2;
        // With the text box at the highest number, a box given that same number might still be
        // drawn on top, but this check would fail. The stored numbers have to make room so that
        // the end one stands apart.
        QVERIFY(after[order[next]].zIndex != after[order[place]].zIndex);
    }

    // The columns are the raw stored value, the type picked, the names shown before the pick and
    // the string stored after it.
    void pickerRecentList_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("chips");
        QTest::addColumn<QString>("after");
        QTest::newRow("moves the pick to the front") << QVariant("circle,star,rectangle") << "star"
                                                     << "Circle,Star,Rectangle" << "star,circle,rectangle";
        // Pieces are not trimmed: " star" with its leading space is as unknown as "blob", so only
        // the circle and the heart remain. The cleaned list is what gets written back.
        QTest::newRow("unknown and empty pieces dropped")
            << QVariant("circle,,blob, star,heart") << "pentagon" << "Circle,Heart" << "pentagon,circle,heart";
        // Only the picked type is taken out before it goes to the front, so both stars survive a
        // pick of the circle.
        QTest::newRow("repeats of others stay") << QVariant("star,circle,star") << "circle" << "Star,Circle,Star"
                                                << "circle,star,star";
        QTest::newRow("the pick's repeats go") << QVariant("star,circle,star") << "star" << "Star,Circle,Star"
                                               << "star,circle";
        // Eight are kept. The pick goes first and the heart, last in the stored list, falls off
        // the end.
        QTest::newRow("a ninth drops the oldest")
            << QVariant("circle,oval,triangle,diamond,pentagon,hexagon,star,heart") << "plus"
            << "Circle,Oval,Triangle,Diamond,Pentagon,Hexagon,Star,Heart"
            << "plus,circle,oval,triangle,diamond,pentagon,hexagon,star";
        QTest::newRow("another type counts as none") << QVariant(42) << "star" << "" << "star";
    }
    void pickerRecentList()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, pick);
        QFETCH(QString, chips);
        QFETCH(QString, after);
        // The integer branch stores a value of the wrong type under the same key, which must read
        // as an empty list.
        if (stored.metaType().id() == QMetaType::QString)
            UserDefaults::standard().setString(ShapePickerPanelView::recentShapesKey, stored.toString());
        else
            UserDefaults::standard().setInteger(ShapePickerPanelView::recentShapesKey, stored.toInt());
        QStringList shown;
        // Read before the pick, which rewrites the stored list.
        for (QuillNoteShapeType type : ShapePickerPanelView::recentShapes())
            shown.append(QuillNoteShapeTypes::displayName(type));
        QCOMPARE(shown.join(','), chips);
        QList<QuillNoteShapeType> picked;
        ShapePickerPanelView view([&picked](QuillNoteShapeType type) { picked.append(type); }, nullptr);
        // The raw value is dereferenced unchecked, so the pick column must name a real type.
        view.handlePick(*QuillNoteShapeTypes::fromRawValue(pick));
        QCOMPARE(UserDefaults::standard().stringValue(ShapePickerPanelView::recentShapesKey), std::optional(after));
        QCOMPARE(picked.size(), 1);
    }

    void pickerFilterAndReturn()
    {
        QList<QuillNoteShapeType> picked;
        ShapePickerPanelView view([&picked](QuillNoteShapeType type) { picked.append(type); }, nullptr);
        QCOMPARE(view.shownShapes(), QuillNoteShapeTypes::allCases());
        // Spaces around the text and its case don't count: this must find the same shapes as the
        // plain "arrow" below.
        view.setSearchText(QStringLiteral("  ARROW "));
        const QList<QuillNoteShapeType> arrows = view.shownShapes();
        view.setSearchText(QStringLiteral("arrow"));
        QCOMPARE(view.shownShapes(), arrows);
        QVERIFY(arrows.contains(T::arrowRight) && arrows.contains(T::arrowLine));
        // A search ignores the category; clearing it shows the category again.
        view.setSelectedCategory(ShapeCategory::callouts);
        QCOMPARE(view.shownShapes(), arrows);
        view.setSearchText(QString());
        QCOMPARE(view.shownShapes().first(), T::speechBubble);
        // Submitting picks the first shape shown, here the first of the callouts. Without a
        // category that is the rectangle.
        view.submitSearch();
        QCOMPARE(picked, QList<QuillNoteShapeType>{T::speechBubble});
        view.setSelectedCategory(std::nullopt);
        view.submitSearch();
        QCOMPARE(picked.last(), T::rectangle);
        view.setSearchText(QStringLiteral("zzz"));
        QVERIFY(view.shownShapes().isEmpty());
        view.submitSearch();
        // Nothing matches "zzz", so the submit picks nothing: the count stays at the two picks
        // above, and a beep is the only answer.
        QCOMPARE(picked.size(), 2);
        QCOMPARE(m_interaction->beeps, 1);
    }

    // Format ▸ Insert Shape… → a pick in the panel → a drag → the note reopened.
    void pickThenDragThenReopen()
    {
        UserDefaults::standard().setString(ShapePickerPanelView::recentShapesKey, QStringLiteral("circle,star"));
        post(AppCommandEvents::openShapePicker, {});
        // The controller is shared and outlives this test, so the panel has to be closed again at
        // the end.
        ShapePickerPanelController &picker = ShapePickerPanelController::shared();
        QVERIFY(picker.panel() && picker.panel()->isVisible());
        QCOMPARE(picker.panel()->size(), QSize(700, 520));
        QCOMPARE(picker.targetNoteID(), std::optional(m_activeID));
        picker.pickerView()->setSearchText(QStringLiteral("hex"));
        renderToPng(picker.panel(), QStringLiteral("shape-picker-search"));
        picker.pickerView()->setSearchText(QString());
        renderToPng(picker.panel(), QStringLiteral("shape-picker"));

        // Another editor takes the focus; the pick still goes to the note the panel was opened for.
        m_other->textView()->setFocus();
        QTRY_VERIFY(m_other->textView()->hasFocus());
        QPushButton *hexagon = nullptr;
        // Buttons are found by accessible name, so renaming that breaks the test even if the panel
        // looks the same. The stored recents are circle and star, so they offer no second hexagon
        // here.
        for (QPushButton *button : picker.pickerView()->findChildren<QPushButton *>()) {
            if (button->accessibleName() == QLatin1String("Hexagon"))
                hexagon = button;
        }
        QVERIFY(hexagon);
        QTest::mouseClick(hexagon, Qt::LeftButton);
        QVERIFY(picker.panel()->isVisible());
        QCOMPARE(layer(m_active)->shapes().size(), 4);
        QCOMPARE(layer(m_other)->shapes().size(), 3);
        QCOMPARE(UserDefaults::standard().stringValue(ShapePickerPanelView::recentShapesKey),
                 std::optional(QStringLiteral("hexagon,circle,star")));

        QuillsteadTextView *view = m_active->textView();
        // A copy, so it still holds the origin from before the drag when the reopened shape is
        // compared with it.
        const QuillNoteShape added = layer(m_active)->shapes().last();
        // The document point at the viewport's corner is subtracted to turn the shape's centre
        // into viewport coordinates, which is what mouse events carry.
        const QPointF start = added.frame().center() - view->documentPoint(QPointF());
        QWidget *viewport = view->viewport();
        // For a move Qt expects no button but the left one among those held, and for a release the
        // reverse, so the two are passed separately. sendEvent delivers at once, so no waiting is
        // needed between the steps.
        const auto mouse = [viewport](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, start + QPointF(-30, 15), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, start + QPointF(-30, 15), Qt::LeftButton, Qt::NoButton);

        // Esc closes the panel and forgets the note.
        QTest::keyClick(picker.pickerView()->findChild<QLineEdit *>(), Qt::Key_Escape);
        QVERIFY(!picker.panel()->isVisible());
        QVERIFY(!picker.targetNoteID());

        RichTextViewRepresentable::Inputs inputs;
        inputs.noteID = m_activeID;
        inputs.editorMode = QStringLiteral("Rich Text");
        // The drag was the last change in either editor, so this is the active note's payload with
        // the hexagon at its new place.
        inputs.shapesPayload = m_lastPayload;
        RichTextViewRepresentable reopened(inputs);
        const QuillNoteShape restored = reopened.textView()->shapesLayer()->shapes().last();
        QCOMPARE(restored.shapeType, T::hexagon);
        // The whole offset from press to release must survive saving and loading: 30 to the left
        // and 15 down.
        QCOMPARE(restored.origin, added.origin + QPointF(-30, 15));
        renderToPng(m_window.get(), QStringLiteral("shape-picked-and-dragged"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it for the test to link.
QUILLSTEAD_TEST_MAIN(ShapeCommandsTest)
#include "tst_ShapeCommands.moc"
