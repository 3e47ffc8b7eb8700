/*
 * Drives the note editor's context menu in a shown window and checks both what it offers and what
 * its items do. A test loads a note with open(), sets a text or shape selection, builds a menu
 * with menuAt() and flattens it with rows() into strings to compare; find() picks an item to
 * trigger. Effects are read back from the document, the shapes layer, the undo stack or posted
 * notifications. The helpers share one editor, so open() has to run before view(), layer(),
 * select() or menuAt().
 */
#include "support/RenderChecks.h"
#include "support/RecordingUserInteraction.h"
#include "support/ShapeFixtures.h"
#include "support/TestEnvironment.h"

#include "Models/Records/QXChartModels.h"
#include "Models/ShapeEngine/ShapeConnectors.h"
#include "Models/ShapeEngine/ShapeStore.h"
#include "Models/Tables/TableEngine.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Editor/Objects/EditorChartCommands.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/Objects/ShapeAndTableActions.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Tables/TableEditing.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTextTable>
#include <QTimer>
#include <QUndoStack>

using T = QuillNoteShapeType;

namespace {

// One row per item the view added after the standard ones, and for every
// submenu's items: "path|title|checked|data|enabled"; separators are "-".
QStringList rows(const QMenu *menu, const QString &path = QString())
{
    // Walks depth first: a submenu's rows follow directly after the row of the action that opens
    // it, with that action's title and ">" put in front of them.
    QStringList result;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            result.append(path + QStringLiteral("-"));
            continue;
        }
        QString data;
        // A map is read as a cell position, so row 2 and col 3 print as r2c3. Other valid data
        // goes through toString(), and an action without data leaves the field empty.
        if (action->data().metaType().id() == QMetaType::QVariantMap) {
            const QVariantMap map = action->data().toMap();
            data = QStringLiteral("r%1c%2").arg(map.value("row").toInt()).arg(map.value("col").toInt());
        } else if (action->data().isValid()) {
            data = action->data().toString();
        }
        // An enabled item ends in a bare "|" and a disabled one in "|off", so an expected row also
        // states whether the item can be used.
        result.append(QStringLiteral("%1%2|%3|%4|%5")
                          .arg(path, action->text(), action->isChecked() ? "x" : "", data,
                               action->isEnabled() ? "" : "off"));
        if (action->menu())
            result += rows(action->menu(), path + action->text() + QStringLiteral(">"));
    }
    return result;
}

// The view's own rows: everything after the first standard item's run.
QStringList ownRows(const QMenu *menu)
{
    const QStringList all = rows(menu);
    // The expression has to match a whole row, hence the trailing .* for the fields after the
    // title. Stepping one back keeps the separator in front of the dictation item.
    const qsizetype dictation = all.indexOf(QRegularExpression(QStringLiteral("Start Dictation.*")));
    return all.mid(dictation - 1);
}

// Follows titles joined by ">" down the submenus, as in "Table>Delete Table". Gives null when a
// title is absent or when a step before the last has no submenu. The action comes out of the menu,
// so callers keep the menu alive while they use it.
QAction *find(const QMenu *menu, const QString &path)
{
    const QStringList parts = path.split('>');
    const QMenu *current = menu;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QAction *found = nullptr;
        // The loop runs on after a match, so among equal titles the last one wins.
        for (QAction *action : current->actions()) {
            if (action->text() == parts[i])
                found = action;
        }
        if (!found)
            return nullptr;
        if (i == parts.size() - 1)
            return found;
        current = found->menu();
        if (!current)
            return nullptr;
    }
    return nullptr;
}

// The prefix decides the depth: "Table>" takes the submenu's contents without the "Table" row
// itself, while "Table" takes both.
QStringList filtered(const QStringList &all, const QString &prefix)
{
    QStringList result;
    for (const QString &row : all) {
        if (row.startsWith(prefix))
            result.append(row);
    }
    return result;
}

} // namespace

// The note text view's context menu and the table and shape actions behind it.
class TextViewContextMenuTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RecordingUserInteraction> m_interaction;
    // Null until open() runs. Pointers got through view() and layer() belong to this editor, so
    // they must not be kept across another open() or cleanup().
    std::unique_ptr<RichTextViewRepresentable> m_editor;

    QuillsteadTextView *view() const { return m_editor->textView(); }
    NoteShapesLayer *layer() const { return view()->shapesLayer(); }

    // The fixed text starts with "Plain", the five characters the selection tests select and
    // expect back. Waiting for the window to be exposed matters because the tests go on to use
    // caret rectangles, focus and popups.
    void open(const QList<QuillNoteShape> &shapes = {})
    {
        RichTextViewRepresentable::Inputs inputs;
        inputs.noteID = QUuid::createUuid();
        inputs.plainFallback = QStringLiteral("Plain words here.");
        inputs.editorMode = QStringLiteral("Rich Text");
        inputs.shapesPayload = ShapeStore::encode(shapes).value();
        m_editor = std::make_unique<RichTextViewRepresentable>(inputs);
        m_editor->resize(700, 500);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    }
    // Takes a document point, the coordinates the shapes use, and subtracts the document point at
    // the view's corner, so the result is right for a scrolled view too. The caller owns the menu,
    // which is built anew for the state at the time of the call.
    std::unique_ptr<QMenu> menuAt(const QPointF &documentPoint)
    {
        return std::unique_ptr<QMenu>(
            view()->createContextMenu((documentPoint - view()->documentPoint(QPointF())).toPoint(), false));
    }
    // Indexes follow the layer's current order, which shifts once shapes are deleted. The list
    // must not be empty, since its first shape supplies the id passed beside the selection.
    void select(const QList<int> &indexes)
    {
        QList<QuillNoteShape> selection;
        for (int index : indexes)
            selection.append(layer()->shapes()[index]);
        layer()->applyShapeSelection(selection, selection.first().id);
    }
    // Inside the 700 by 500 editor but clear of the shapes in the tests that use it, which end by
    // x 540 and y 360. A menu opened here depends on the selection, not on a shape under the
    // pointer.
    const QPointF empty{600, 450};

private slots:
    void init()
    {
        // Starts from default settings, so that what one test changes there does not reach the
        // next.
        TestEnvironment::instance().resetDefaults();
        m_interaction = std::make_unique<RecordingUserInteraction>();
    }
    void cleanup()
    {
        // The editor goes first, while the interaction object it was created after still exists.
        m_editor.reset();
        m_interaction.reset();
    }

    void plainTextGetsDictationAndFocusOnly()
    {
        open();
        view()->setFocusModeGranularity(QStringLiteral("sentence"));
        const std::unique_ptr<QMenu> menu = menuAt(empty);
        // Seven rows reach from the separator to Sentence, the granularity set above and so the
        // ticked one. Rows after that are not compared.
        QCOMPARE(ownRows(menu.get()).mid(0, 7), (QStringList{"-", "Start Dictation...|||off", "Focus Mode|||",
                                                   "Focus Mode>Enable Focus Mode|||", "Focus Mode>-",
                                                   "Focus Mode>Paragraph|||", "Focus Mode>Sentence|x||"}));
        QVERIFY(filtered(rows(menu.get()), "Table").isEmpty() && filtered(rows(menu.get()), "Shape").isEmpty());
        QVERIFY(filtered(rows(menu.get()), "Save Selection").isEmpty());
        find(menu.get(), "Focus Mode>Enable Focus Mode")->trigger();
        QVERIFY(view()->focusModeEnabled());
        // The title depends on the mode, so a second menu is built to see Disable where the first
        // had Enable.
        const std::unique_ptr<QMenu> again = menuAt(empty);
        QVERIFY(find(again.get(), "Focus Mode>Disable Focus Mode"));
    }

    void selectionPostsItsTextAndRtf()
    {
        open();
        QTextCursor cursor = view()->textCursor();
        // An anchor at 0 and a position of 5 select "Plain". The menu point lies far from that
        // text, and the selection items are still expected.
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
        const std::unique_ptr<QMenu> menu = menuAt(empty);
        const QStringList own = ownRows(menu.get());
        QVERIFY(menu->actions().size() > 4);
        QVariantMap posted;
        QObject receiver;
        // Both observers write to locals that are checked straight after trigger(), so the
        // notifications have to arrive before trigger() returns.
        NotificationCenter::defaultCenter().addObserver(AppCommandEvents::saveSelectionToNewNote, &receiver,
                                                        [&posted](const Notification &n) { posted = n.userInfo; });
        int links = 0;
        NotificationCenter::defaultCenter().addObserver(AppCommandEvents::linkSelectionToNote, &receiver,
                                                        [&links](const Notification &) { ++links; });
        find(menu.get(), "Save Selection to New Note")->trigger();
        QCOMPARE(posted.value(AppCommandEvents::UserInfoKey::selectionText).toString(), QStringLiteral("Plain"));
        // The opening group marks the bytes as RTF; the rest of the content is not compared.
        QVERIFY(posted.value(AppCommandEvents::UserInfoKey::selectionRTF).toByteArray().startsWith("{\\rtf"));
        find(menu.get(), "Link Selection to Note...")->trigger();
        QCOMPARE(links, 1);
    }

    void tableItemsCarryTheCellAndEditTheTable()
    {
        open();
        QTextCursor cursor = view()->textCursor();
        cursor.movePosition(QTextCursor::End);
        view()->setTextCursor(cursor);
        TableEngine::insertTable(3, 4, view(), TableEngine::TableStyle::standard());
        // Three positions back from the end of the document falls inside the table that was just
        // inserted there.
        QTextTable *table = TableEngine::table(view()->document(), view()->document()->characterCount() - 3);
        QVERIFY(table);
        // Cells count from zero, so this is the last cell of the table of three rows and four
        // columns.
        cursor.setPosition(table->cellAt(2, 3).firstPosition());
        view()->setTextCursor(cursor);
        std::unique_ptr<QMenu> menu = menuAt(empty);
        // Row items carry the row, 2, column items the column, 3, and the two cell fill items
        // carry both as r2c3. Header fill and table deletion carry no data.
        QCOMPARE(filtered(rows(menu.get()), "Table>"),
                 (QStringList{"Table>Add Row Above||2|", "Table>Add Row Below||2|", "Table>-", "Table>Add Column Left||3|",
                              "Table>Add Column Right||3|", "Table>-", "Table>Remove Row||2|", "Table>Remove Column||3|",
                              "Table>-", "Table>Header Fill Color...|||", "Table>Cell Fill Color...||r2c3|",
                              "Table>Clear Cell Fill||r2c3|", "Table>-", "Table>Delete Table|||"}));
        find(menu.get(), "Table>Add Row Below")->trigger();
        // Looked up again from the caret, so the check does not depend on the earlier pointer
        // surviving the edit.
        table = TableEngine::table(view()->document(), view()->textCursor().position());
        QCOMPARE(table->rows(), 4);
        QCOMPARE(view()->undoStack()->undoText(), QStringLiteral("Edit Table"));

        // Data that is missing or mistyped does nothing.
        QAction stray;
        // The text "1" would convert to row 1, which exists in this table of four rows, so a plain
        // conversion to int would remove it. The count has to stay at 4.
        stray.setData(QStringLiteral("1"));
        view()->shapeAndTableActions()->tableRemoveRow(&stray);
        QCOMPARE(TableEngine::table(view()->document(), view()->textCursor().position())->rows(), 4);

        // A cell fill: every colour the panel sends is one step on that cell.
        cursor.setPosition(TableEngine::table(view()->document(), view()->textCursor().position())->cellAt(1, 1).firstPosition());
        view()->setTextCursor(cursor);
        menu = menuAt(empty);
        // Taken after the row edit, so the difference covers just the two colours: red and blue
        // add two steps, and blue, sent last, is what the cell keeps.
        const int steps = view()->undoStack()->count();
        find(menu.get(), "Table>Cell Fill Color...")->trigger();
        EditorColorPanelController::shared().colorChanged(QColor(Qt::red));
        EditorColorPanelController::shared().colorChanged(QColor(Qt::blue));
        QCOMPARE(view()->undoStack()->count(), steps + 2);
        table = TableEngine::table(view()->document(), view()->textCursor().position());
        QCOMPARE(TableEngine::cellBackground(table, 1, 1), std::optional(QColor(Qt::blue)));
        menu = menuAt(empty);
        find(menu.get(), "Table>Delete Table")->trigger();
        QCOMPARE(view()->undoStack()->undoText(), QStringLiteral("Delete Table"));
    }

    // The path a right click takes: the event moves the caret into the cell
    // under the pointer, and the menu's table items act on that cell.
    void rightClickOnACellOffersThatCell()
    {
        open();
        QTextCursor cursor = view()->textCursor();
        // Putting the table after the text leaves positions 0 to 5 on "Plain" for the second half
        // of the test.
        cursor.movePosition(QTextCursor::End);
        view()->setTextCursor(cursor);
        TableEngine::insertTable(3, 3, view(), TableEngine::TableStyle::standard());
        QTextTable *table = TableEngine::table(view()->document(), view()->document()->characterCount() - 3);
        QVERIFY(table);
        // The caret starts outside the table, so a menu that offers the cell proves that the right
        // click moved the caret there.
        QVERIFY(!TableEngine::table(view()->document(), view()->textCursor().position()));
        QTextCursor cell(view()->document());
        cell.setPosition(table->cellAt(1, 2).firstPosition());
        // cursorRect() answers in viewport coordinates, which is what an event sent to the
        // viewport needs.
        const QPoint at = view()->cursorRect(cell).center();

        QStringList offered;
        // Queued before the event is sent, because the test counts on sendEvent() not returning
        // until the menu is closed. The timer then fires while the menu is open, reads the rows,
        // triggers the item and closes the menu. If no popup is found, offered stays empty and the
        // comparison below fails.
        QTimer::singleShot(0, this, [&offered] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            offered = filtered(rows(menu), "Table>Add Row");
            if (QAction *below = find(menu, "Table>Add Row Below"))
                below->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view()->viewport(), &event);
        // Cell (1, 2) was clicked, so both items carry row 1. The one that was triggered takes the
        // table from three rows to four.
        QCOMPARE(offered, (QStringList{"Table>Add Row Above||1|", "Table>Add Row Below||1|"}));
        QCOMPARE(TableEngine::table(view()->document(), view()->textCursor().position())->rows(), 4);

        // A right click inside the selection keeps it.
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
        // This cursor is a copy: moving it to 2 finds a point within "Plain" without changing the
        // selection set on the view.
        cursor.setPosition(2);
        const QPoint inside = view()->cursorRect(cursor).center();
        QTimer::singleShot(0, this, [] {
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        });
        QContextMenuEvent again(QContextMenuEvent::Mouse, inside, view()->viewport()->mapToGlobal(inside));
        QApplication::sendEvent(view()->viewport(), &again);
        QCOMPARE(view()->textCursor().selectedText(), QStringLiteral("Plain"));
    }

    // A data line holds the selected indexes, the pointer in document coordinates, rows that must
    // appear in full, and prefixes that no row may start with.
    void shapeSectionFollowsItsTargets_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Fixture: 0 rect (stroke 3, opacity 0.9), 1 text box (15.6 pt, right), 2 oval, 3 arrow 0→2, and
        // 4, 5, 6 grouped.
        QTest::newRow("one rectangle") << QList<int>{0} << QPointF(600, 450)
                                       << QStringList{"Shape>Stroke Width>3 pt|x|3|", "Shape>Opacity>90%|x|90|",
                                                      "Shape>Lock|||", "Shape>Rotation>0\u00B0|x|0|"}
                                       << QStringList{"Shape>Text Color...", "Shape>Group", "Shape>Connect with Line"};
        // A size of 15.6 is matched to the 16 pt entry, which is ticked and carries 16.
        QTest::newRow("text box alone") << QList<int>{1} << QPointF(600, 450)
                                        << QStringList{"Shape>Text Size>16 pt|x|16|", "Shape>Text Alignment>Right|x|2|"}
                                        << QStringList{};
        // With a rectangle beside the text box, 16 pt is listed without a tick. Two shapes also
        // bring Group and the connect items, which a lone shape does not get.
        QTest::newRow("text box and rectangle") << QList<int>{0, 1} << QPointF(600, 450)
                                                << QStringList{"Shape>Text Color...|||", "Shape>Text Size>16 pt||16|",
                                                               "Shape>Group|||", "Shape>Connect with Arrow|||"}
                                                << QStringList{"Shape>Connector Placement"};
        // An attached connector gets placement and detach items, and as a single shape it has
        // nothing to be grouped with.
        QTest::newRow("attached arrow") << QList<int>{3} << QPointF(600, 450)
                                        << QStringList{"Shape>Connector Placement>On Shape Edge|x|0|",
                                                       "Shape>Detach Connector|||"}
                                        << QStringList{"Shape>Group"};
        // Connecting takes two shapes, so three get no connect items; sharing a group, they get
        // Ungroup.
        QTest::newRow("a group of three") << QList<int>{4, 5, 6} << QPointF(600, 450)
                                          << QStringList{"Shape>Ungroup|||"}
                                          << QStringList{"Shape>Connect with Line", "Shape>Connector Placement"};
        // The point (60, 320) is within the first star's bounds, 40 to 120 across and 280 to 360
        // down. The menu follows that star's group, so the ticked 90% of the selected rectangle is
        // gone, although the selection itself stays.
        QTest::newRow("pointer on an unselected group") << QList<int>{0} << QPointF(60, 320)
                                                        << QStringList{"Shape>Ungroup|||"}
                                                        << QStringList{"Shape>Opacity>90%|x|90|"};
    }
    void shapeSectionFollowsItsTargets()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QPointF, pointer);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The order in which shapes are added here fixes the indexes used in the data lines, so a
        // new shape belongs at the end.
        QuillNoteShape rect = ShapeFixtures::shape(T::rectangle, QRectF(40, 40, 100, 80));
        rect.strokeWidth = 3;
        rect.opacity = 0.9;
        QuillNoteShape text = ShapeFixtures::shape(T::textBox, QRectF(240, 40, 140, 80));
        text.textFontSize = 15.6;
        text.textAlignment = ShapeTextAlignment::right;
        QuillNoteShape oval = ShapeFixtures::shape(T::oval, QRectF(440, 40, 100, 80));
        QList<QuillNoteShape> shapes{rect, text, oval};
        // Added straight after the first three, the arrow gets index 3. It refers to the rectangle
        // and the oval by id.
        shapes.append(*ShapeConnectors::makeConnector(shapes, {rect.id, oval.id}, true));
        const QUuid group = QUuid::createUuid();
        // The stars start at x 40, 160 and 280, and the shared id is what makes them one group.
        for (int i = 0; i < 3; ++i) {
            shapes.append(ShapeFixtures::shape(T::star, QRectF(40 + i * 120, 280, 80, 80)));
            shapes.last().groupID = group;
        }
        open(shapes);
        select(selected);
        const std::unique_ptr<QMenu> menu = menuAt(pointer);
        const QStringList all = rows(menu.get());
        for (const QString &row : present)
            QVERIFY2(all.contains(row), qPrintable(row + " in " + filtered(all, "Shape>").join('\n')));
        for (const QString &prefix : absent)
            QVERIFY2(filtered(all, prefix).isEmpty(), qPrintable(prefix));
        // The menu changes no selection by itself.
        QCOMPARE(layer()->selectedShapes().size(), selected.size());
    }

    void shapeActions()
    {
        QList<QuillNoteShape> shapes{ShapeFixtures::shape(T::rectangle, QRectF(40, 40, 100, 80)),
                                     ShapeFixtures::shape(T::textBox, QRectF(240, 40, 140, 80)),
                                     ShapeFixtures::shape(T::oval, QRectF(440, 40, 100, 80)),
                                     ShapeFixtures::shape(T::star, QRectF(40, 280, 80, 80))};
        // Distinct levels from 0 to 3 give the stacking checks below exact values to expect.
        for (int i = 0; i < shapes.size(); ++i)
            shapes[i].zIndex = i;
        open(shapes);
        // Builds a fresh menu for the action, so titles and ticks follow what the previous action
        // left behind. The menu is destroyed when the lambda returns.
        const auto run = [this](const QString &path) {
            const std::unique_ptr<QMenu> menu = menuAt(empty);
            QAction *action = find(menu.get(), path);
            QVERIFY2(action, qPrintable(path));
            action->trigger();
        };
        QUndoStack *stack = view()->undoStack();

        // Text colour through the panel lands on both, whatever their type.
        select({0, 1});
        run("Shape>Text Color...");
        // The menu that opened the panel is already destroyed here, so the panel's link to the two
        // shapes has to outlive it.
        EditorColorPanelController::shared().colorChanged(QColor(Qt::red));
        QCOMPARE(layer()->shapes()[0].textColor.toColor(), QColor(Qt::red));
        QCOMPARE(layer()->shapes()[1].textColor.toColor(), QColor(Qt::red));

        // Lock a mixed selection, then unlock.
        layer()->shapes()[1].isLocked = true;
        run("Shape>Lock");
        QVERIFY(layer()->shapes()[0].isLocked && layer()->shapes()[1].isLocked);
        run("Shape>Unlock");
        QVERIFY(!layer()->shapes()[0].isLocked);

        // Stacking: front over 3 gives 4 and 5; back under -… keeps order.
        run("Shape>Bring to Front");
        QCOMPARE(layer()->shapes()[0].zIndex, 4);
        QCOMPARE(layer()->shapes()[1].zIndex, 5);
        // The other shapes are at 2 and 3, so levels 0 and 1 place the pair beneath them with its
        // own order kept.
        run("Shape>Send to Back");
        QCOMPARE(layer()->shapes()[0].zIndex, 0);
        QCOMPARE(layer()->shapes()[1].zIndex, 1);

        // Group three, then one of them with the fourth: two groups.
        select({0, 1, 2});
        run("Shape>Group");
        // A copy of the id, to tell the groups apart later: shape 2 leaves this group for the one
        // with shape 3, while 0 and 1 stay.
        const std::optional<QUuid> first = layer()->shapes()[0].groupID;
        QVERIFY(first && layer()->shapes()[2].groupID == first);
        select({2, 3});
        run("Shape>Group");
        QCOMPARE(layer()->shapes()[0].groupID, first);
        QCOMPARE(layer()->shapes()[1].groupID, first);
        QVERIFY(layer()->shapes()[2].groupID != first && layer()->shapes()[2].groupID == layer()->shapes()[3].groupID);

        // Connect two, then delete one: the connector goes with it, as one step.
        select({0, 3});
        run("Shape>Connect with Arrow");
        // Four shapes plus the new arrow, which is appended and so is the last.
        QCOMPARE(layer()->shapes().size(), 5);
        QVERIFY(layer()->shapes().last().isAttachedConnector());
        select({3});
        // One star is selected, but its arrow goes too, so five shapes become three. The stack may
        // grow by one step, not two, so that a single undo covers both.
        const int steps = stack->count();
        run("Shape>Delete");
        QCOMPARE(layer()->shapes().size(), 3);
        QCOMPARE(stack->count(), steps + 1);

        // Duplicating twice steps 20 and 40 away.
        select({0});
        run("Shape>Duplicate");
        // The first copy has become the selection, so this one starts from it: (40, 40) leads to
        // (60, 60) and then (80, 80). Rotation and opacity below land on the last shape for the
        // same reason.
        run("Shape>Duplicate");
        QCOMPARE(layer()->shapes().last().origin, layer()->shapes()[0].origin + QPointF(40, 40));
        QCOMPARE(layer()->selectedShapes().size(), 1);
        run("Shape>Rotation>135\u00B0");
        QCOMPARE(layer()->shapes().last().rotation, 135.0);
        // The menu speaks in percent while the shape stores a fraction, so 25% becomes 0.25.
        run("Shape>Opacity>25%");
        QCOMPARE(layer()->shapes().last().opacity, 0.25);
    }

    void chartUnderThePointerComesFirst()
    {
        open();
        QXChartBlock block;
        block.title = QStringLiteral("Sales");
        // A new cursor stands at position 0, so the chart goes in ahead of the text, where it
        // takes up one character.
        QTextCursor caret(view()->document());
        view()->setTextCursor(caret);
        view()->insertChartAttachment(block);
        // Moves the caret off the chart, so the selection from 0 to 1 found at the end must come
        // from building the menu.
        caret.setPosition(5);
        view()->setTextCursor(caret);
        // Probes downwards at x 60 in steps of 10, up to y 390, so the test need not know where
        // layout puts the chart. Without a hit the result is empty and the check below fails.
        const std::optional<QRectF> frame = [this]() -> std::optional<QRectF> {
            for (int y = 0; y < 400; y += 10) {
                if (const auto hit = EditorChartCommands::inlineChartAttachment(view(), QPointF(60, y)))
                    return hit->cellFrame;
            }
            return std::nullopt;
        }();
        QVERIFY(frame);
        const std::unique_ptr<QMenu> menu = menuAt(frame->center());
        const QStringList all = rows(menu.get());
        QCOMPARE(all.first(), QStringLiteral("Edit Chart...||0|"));
        QCOMPARE(all.at(1), QStringLiteral("-"));
        // Saving a selection is offered because the chart itself has become the selection.
        QVERIFY(all.contains(QStringLiteral("Save Selection to New Note|||")));
        QCOMPARE(view()->textCursor().selectionStart(), 0);
        QCOMPARE(view()->textCursor().selectionEnd(), 1);
        QVERIFY(view()->hasFocus());
    }

    void renderNoteWithMenu()
    {
        QList<QuillNoteShape> shapes{ShapeFixtures::shape(T::roundedRectangle, QRectF(60, 60, 160, 100)),
                                     ShapeFixtures::shape(T::speechBubble, QRectF(300, 60, 180, 120))};
        shapes[1].text = QStringLiteral("Hello");
        open(shapes);
        select({0, 1});
        layer()->shapesDidChange();
        // The two shapes are drawn where they lie, the bubble with its text.
        const QImage note(renderToPng(m_editor.get(), QStringLiteral("note-selected-shapes")));
        // Shape positions count from the viewport, but the image shows the whole editor, so the
        // viewport's offset is added to both rectangles.
        const QPoint origin = view()->viewport()->mapTo(m_editor.get(), QPoint());
        QVERIFY(RenderChecks::showsLegibleInk(note, QRect(origin + QPoint(60, 60), QSize(160, 100)), 200));
        QVERIFY(RenderChecks::showsLegibleInk(note, QRect(origin + QPoint(300, 60), QSize(180, 120)), 200));
        // The point (120, 100) is inside the first shape, which covers 60 to 220 across and 60 to
        // 160 down.
        const std::unique_ptr<QMenu> menu = menuAt(QPointF(120, 100));
        // popup() returns at once, unlike exec(), so the test can wait for the menu and then
        // render it.
        menu->popup(view()->viewport()->mapToGlobal(QPoint(120, 100)));
        QTRY_VERIFY(menu->isVisible());
        // Menus show their entries' titles legibly.
        const QImage menuShot(renderToPng(menu.get(), QStringLiteral("note-context-menu")));
        // The ink asked for grows with the number of actions, separators included: ten actions
        // would ask for 400.
        QVERIFY(RenderChecks::showsLegibleInk(menuShot, menuShot.rect(), 40 * menu->actions().size()));
        QMenu *shape = find(menu.get(), "Shape")->menu();
        shape->popup(QPoint(0, 0));
        QTRY_VERIFY(shape->isVisible());
        const QImage shapeShot(renderToPng(shape, QStringLiteral("note-context-menu-shape")));
        QVERIFY(RenderChecks::showsLegibleInk(shapeShot, shapeShot.rect(), 40 * shape->actions().size()));
        shape->hide();
        menu->hide();
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
QUILLSTEAD_TEST_MAIN(TextViewContextMenuTest)
#include "tst_TextViewContextMenu.moc"
