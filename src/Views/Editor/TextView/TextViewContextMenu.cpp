/*
 * Assembles the text view's context menu from what lies under the pointer and what is selected,
 * then carries out a few of its entries itself. build() puts spelling and chart entries in front
 * of the given menu's own, and appends selection, focus, table and shape entries after them. A
 * chart under the pointer is selected while the menu is being built, so the later steps see that
 * new selection. Values such as rows, positions and sizes are fixed at build time, and handlers
 * that need the view, the layer or the actions object hold guarded pointers, so they do nothing
 * once it is gone.
 */
#include "TextViewContextMenu.h"

#include "Views/Editor/Objects/EditorChartCommands.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/Objects/ShapeActions.h"
#include "Views/Editor/Objects/ShapeAndTableActions.h"
#include "Views/Editor/TextView/TextServices/ContinuousSpellChecking.h"
#include "QuillsteadTextView.h"

#include "Models/Tables/TableEngine.h"
#include "Platform/NotificationCenter.h"
#include "State/Spelling/SpellChecker.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Utilities/Text/FocusedTextRange.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <cmath>

namespace {

// The handler receives its own action, so one function can serve many entries and read the value
// from data(). Leaving checked unset gives a plain entry, while false gives a checkable one
// without a mark. The menu owns the action, and the connection ends with it.
QAction *addItem(QMenu *menu, const QString &title, std::function<void(QAction *)> run, const QVariant &data = {},
                 std::optional<bool> checked = std::nullopt)
{
    auto *action = new QAction(title, menu);
    action->setData(data);
    if (checked) {
        action->setCheckable(true);
        action->setChecked(*checked);
    }
    QObject::connect(action, &QAction::triggered, action, [action, run = std::move(run)] { run(action); });
    menu->addAction(action);
    return action;
}

QMenu *addSubmenu(QMenu *menu, const QString &title)
{
    QMenu *submenu = menu->addMenu(title);
    submenu->setTitle(title);
    return submenu;
}

void addTableSection(QMenu *menu, QuillsteadTextView *view, ShapeAndTableActions *actions)
{
    // The cell is looked up at the start of the selection, not at the pointer; outside a table the
    // section is left out.
    const int location = view->textCursor().selectionStart();
    if (!TableEngine::table(view->document(), location))
        return;
    const QTextTableCell cell = TableEngine::tableBlock(view->document(), location);
    if (!cell.isValid())
        return;
    const int row = cell.row();
    const int col = cell.column();
    // Row entries carry the row, column entries the column, and the cell fill entries need both,
    // so they carry this map.
    const QVariantMap cellData{{QStringLiteral("row"), row}, {QStringLiteral("col"), col}};
    QPointer<ShapeAndTableActions> target(actions);
    // Wraps a member function that takes the triggered action. The guarded pointer is copied into
    // each handler because the menu may outlive the object, and a call through a dead one must not
    // happen.
    const auto run = [target](void (ShapeAndTableActions::*action)(const QAction *)) {
        return [target, action](QAction *sender) {
            if (target)
                (target->*action)(sender);
        };
    };
    menu->addSeparator();
    QMenu *table = addSubmenu(menu, QObject::tr("Table"));
    addItem(table, QObject::tr("Add Row Above"), run(&ShapeAndTableActions::tableAddRowAbove), row);
    addItem(table, QObject::tr("Add Row Below"), run(&ShapeAndTableActions::tableAddRowBelow), row);
    table->addSeparator();
    addItem(table, QObject::tr("Add Column Left"), run(&ShapeAndTableActions::tableAddColumnLeft), col);
    addItem(table, QObject::tr("Add Column Right"), run(&ShapeAndTableActions::tableAddColumnRight), col);
    table->addSeparator();
    addItem(table, QObject::tr("Remove Row"), run(&ShapeAndTableActions::tableRemoveRow), row);
    addItem(table, QObject::tr("Remove Column"), run(&ShapeAndTableActions::tableRemoveColumn), col);
    table->addSeparator();
    addItem(table, QObject::tr("Header Fill Color..."), [target](QAction *) {
        if (target)
            target->tableSetHeaderFillColor();
    });
    addItem(table, QObject::tr("Cell Fill Color..."), run(&ShapeAndTableActions::tableSetCellFillColor), cellData);
    addItem(table, QObject::tr("Clear Cell Fill"), run(&ShapeAndTableActions::tableClearCellFill), cellData);
    table->addSeparator();
    addItem(table, QObject::tr("Delete Table"), [target](QAction *) {
        if (target)
            target->tableDelete();
    });
}

// A misspelt word under the pointer (or at the caret) puts its corrections,
// "Ignore Spelling" and "Learn Spelling" first.
void addSpellingSection(QMenu *menu, QuillsteadTextView *view, const std::optional<QPointF> &point)
{
    ContinuousSpellChecking *spelling = view->spellChecking();
    if (!spelling)
        return;
    // The hit test works in document coordinates, so point has to be given in them. A fuzzy hit
    // yields the nearest position even when the pointer is beside the text.
    const int position =
        point ? view->document()->documentLayout()->hitTest(*point, Qt::FuzzyHit) : view->textCursor().position();
    const std::optional<ContinuousSpellChecking::Misspelling> mark = spelling->misspellingAt(position);
    if (!mark)
        return;
    QTextCursor wordCursor(view->document());
    wordCursor.setPosition(mark->start);
    wordCursor.setPosition(mark->start + mark->length, QTextCursor::KeepAnchor);
    const QString word = wordCursor.selectedText();
    QPointer<QuillsteadTextView> guarded(view);
    // Taken before anything is added: each entry goes in front of this same action, so they keep
    // the order of the calls, suggestions first, then Ignore and Learn. In an empty menu it is
    // null, and insertAction then appends.
    QAction *before = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    const auto insert = [&](const QString &title, std::function<void()> run) {
        auto *action = new QAction(title, menu);
        QObject::connect(action, &QAction::triggered, action, [run = std::move(run)] { run(); });
        menu->insertAction(before, action);
    };
    const int start = mark->start;
    const int length = mark->length;
    for (const QString &suggestion : SpellChecker::shared().suggestions(word)) {
        // The span is the one found at build time, so it fits only as long as the text before and
        // within it is unchanged.
        insert(suggestion, [guarded, start, length, suggestion] {
            if (guarded)
                guarded->correctSpelling(start, length, suggestion);
        });
    }
    insert(QObject::tr("Ignore Spelling"), [guarded, word] {
        if (guarded && guarded->spellChecking())
            guarded->spellChecking()->ignoreWord(word);
    });
    insert(QObject::tr("Learn Spelling"), [word] { SpellChecker::shared().learnWord(word); });
    if (before)
        menu->insertSeparator(before);
}

// The shapes the menu acts on: the selection, unless the pointer is on a
// shape outside it, which then brings its group.
QList<QuillNoteShape> targetShapes(NoteShapesLayer *layer, const std::optional<QPointF> &point)
{
    // With no point the hit stays null and the current selection is returned, which may be empty.
    const QuillNoteShape *hit = point ? layer->shapeAtPoint(*point) : nullptr;
    if (!hit || layer->selectedShapeIDs().contains(hit->id) || layer->selectedShapeID() == hit->id)
        return layer->selectedShapes();
    return layer->groupedShapes(*hit);
}

// Expects at least one target, which build() checks. The targets decide which entries appear,
// their titles and their marks; the handlers are not given the list, only the triggered action,
// the layer or nothing.
void addShapeSection(QMenu *menu, QuillsteadTextView *view, ShapeAndTableActions *actions,
                     const QList<QuillNoteShape> &targets)
{
    NoteShapesLayer *layer = view->shapesLayer();
    QPointer<ShapeAndTableActions> target(actions);
    QPointer<NoteShapesLayer> shapes(layer);
    const auto run = [target](void (ShapeAndTableActions::*action)(const QAction *)) {
        return [target, action](QAction *sender) {
            if (target)
                (target->*action)(sender);
        };
    };
    const auto runPlain = [target](void (ShapeAndTableActions::*action)()) {
        return [target, action](QAction *) {
            if (target)
                (target->*action)();
        };
    };
    const auto onLayer = [shapes](void (*operation)(NoteShapesLayer *)) {
        return [shapes, operation](QAction *) {
            if (shapes)
                operation(shapes);
        };
    };
    // Current values are marked only for a single shape; several shapes may differ, so their
    // entries stay checkable but unmarked.
    const bool one = targets.size() == 1;
    const QuillNoteShape &first = targets.first();
    const bool textCapable =
        std::any_of(targets.begin(), targets.end(), [](const QuillNoteShape &shape) { return shape.isTextCapable(); });

    menu->addSeparator();
    QMenu *shape = addSubmenu(menu, QObject::tr("Shape"));
    addItem(shape, QObject::tr("Fill Color..."), runPlain(&ShapeAndTableActions::shapeSetFillColor));
    addItem(shape, QObject::tr("Stroke Color..."), runPlain(&ShapeAndTableActions::shapeSetStrokeColor));
    if (textCapable) {
        addItem(shape, QObject::tr("Text Color..."), runPlain(&ShapeAndTableActions::shapeSetTextColor));
        QMenu *sizes = addSubmenu(shape, QObject::tr("Text Size"));
        for (int size : {10, 12, 14, 16, 18, 20, 24, 28, 32}) {
            // The size is rounded to find its mark: 13.6 marks 14 pt, while 11 marks nothing.
            addItem(sizes, QStringLiteral("%1 pt").arg(size), run(&ShapeAndTableActions::shapeSetTextSize), size,
                    one && std::round(first.textFontSize) == size);
        }
        QMenu *alignments = addSubmenu(shape, QObject::tr("Text Alignment"));
        const std::pair<QString, ShapeTextAlignment> options[] = {{QObject::tr("Left"), ShapeTextAlignment::left},
                                                                  {QObject::tr("Center"), ShapeTextAlignment::center},
                                                                  {QObject::tr("Right"), ShapeTextAlignment::right}};
        // The handler gets 0, 1 and 2 for left, center and right, so the order of the options is
        // part of what it receives.
        int tag = 0;
        for (const auto &[title, alignment] : options) {
            addItem(alignments, title, run(&ShapeAndTableActions::shapeSetTextAlignment), tag++,
                    one && first.textAlignment == alignment);
        }
    }
    shape->addSeparator();
    QMenu *widths = addSubmenu(shape, QObject::tr("Stroke Width"));
    for (int width : {0, 1, 2, 3, 4, 6, 8}) {
        addItem(widths, width == 0 ? QObject::tr("None") : QStringLiteral("%1 pt").arg(width),
                run(&ShapeAndTableActions::shapeSetStrokeWidth), width, one && first.strokeWidth == width);
    }
    QMenu *opacities = addSubmenu(shape, QObject::tr("Opacity"));
    for (int percent : {100, 90, 75, 50, 25, 10}) {
        // The fraction becomes a percentage cut to a whole number: 0.756 gives 75.6, then 75, and
        // marks 75%.
        addItem(opacities, QStringLiteral("%1%").arg(percent), run(&ShapeAndTableActions::shapeSetOpacity), percent,
                one && std::trunc(first.opacity * 100) == percent);
    }
    QMenu *rotations = addSubmenu(shape, QObject::tr("Rotation"));
    for (int degrees : {0, 45, 90, 135, 180, 225, 270, 315}) {
        // Cut rather than rounded, so 45.8 degrees still marks 45.
        addItem(rotations, QStringLiteral("%1\u00B0").arg(degrees), run(&ShapeAndTableActions::shapeSetRotation),
                degrees, one && std::trunc(first.rotation) == degrees);
    }
    shape->addSeparator();
    addItem(shape, QObject::tr("Duplicate"), onLayer(ShapeActions::duplicate));
    // A single unlocked shape is enough to make the title Lock; Unlock needs every target locked.
    // Both titles run the same toggle.
    const bool allLocked =
        std::all_of(targets.begin(), targets.end(), [](const QuillNoteShape &candidate) { return candidate.isLocked; });
    addItem(shape, allLocked ? QObject::tr("Unlock") : QObject::tr("Lock"), onLayer(ShapeActions::toggleLock));
    shape->addSeparator();
    addItem(shape, QObject::tr("Bring to Front"), onLayer(ShapeActions::bringToFront));
    addItem(shape, QObject::tr("Send to Back"), onLayer(ShapeActions::sendToBack));
    if (targets.size() >= 2) {
        shape->addSeparator();
        // The first shape must have a group before the others are compared with it; otherwise two
        // ungrouped shapes would match on their empty group and be offered Ungroup. Shapes from
        // two different groups get Group.
        const bool grouped = first.groupID && std::all_of(targets.begin(), targets.end(), [&first](const QuillNoteShape &s) {
                                 return s.groupID == first.groupID;
                             });
        if (grouped)
            addItem(shape, QObject::tr("Ungroup"), onLayer(ShapeActions::ungroup));
        else
            addItem(shape, QObject::tr("Group"), onLayer(ShapeActions::group));
    }
    // Connecting needs exactly two shapes that are not connectors. A shape and a connector make
    // two targets but one plain shape, so neither connect entry appears.
    const qsizetype plainShapes = std::count_if(targets.begin(), targets.end(),
                                                [](const QuillNoteShape &candidate) { return !candidate.isConnector(); });
    if (targets.size() == 2 && plainShapes == 2) {
        shape->addSeparator();
        addItem(shape, QObject::tr("Connect with Line"), [shapes](QAction *) {
            if (shapes)
                shapes->createConnector(false);
        });
        addItem(shape, QObject::tr("Connect with Arrow"), [shapes](QAction *) {
            if (shapes)
                shapes->createConnector(true);
        });
    } else if (one && first.isAttachedConnector()) {
        shape->addSeparator();
        QMenu *placement = addSubmenu(shape, QObject::tr("Connector Placement"));
        const std::pair<QString, int> gaps[] = {{QObject::tr("On Shape Edge"), 0},
                                                {QObject::tr("Small Gap"), 10},
                                                {QObject::tr("Medium Gap"), 20},
                                                {QObject::tr("Large Gap"), 30}};
        for (const auto &[title, inset] : gaps) {
            addItem(placement, title, run(&ShapeAndTableActions::shapeSetConnectorPlacement), inset,
                    std::trunc(first.connectorEndpointInset) == inset);
        }
        addItem(shape, QObject::tr("Detach Connector"), onLayer(ShapeActions::detachConnectors));
    }
    shape->addSeparator();
    addItem(shape, QObject::tr("Delete"), onLayer(ShapeActions::deleteWithConnectors));
}

} // namespace

namespace TextViewContextMenu {

// A given standard menu is extended in place and returned; otherwise a new one is made with the
// view as parent. Showing it is left to the caller. Building can itself change the view, because a
// chart under the point takes the focus and the selection.
QMenu *build(QuillsteadTextView *view, ShapeAndTableActions *actions, QMenu *standardMenu,
             const std::optional<QPointF> &point)
{
    QMenu *menu = standardMenu ? standardMenu : new QMenu(view);
    QPointer<QuillsteadTextView> guarded(view);

    addSpellingSection(menu, view, point);

    // A: the chart under the pointer becomes the selection, and can be edited.
    if (point) {
        if (const std::optional<EditorChartCommands::ChartHit> chart =
                EditorChartCommands::inlineChartAttachment(view, *point)) {
            view->setFocus(Qt::MouseFocusReason);
            QTextCursor cursor(view->document());
            cursor.setPosition(chart->position);
            // The chart occupies one character, so selecting from its position to the next covers
            // it. The selection entries below then appear for it too.
            cursor.setPosition(chart->position + 1, QTextCursor::KeepAnchor);
            view->setTextCursor(cursor);
            view->viewport()->update();
            EditorChartCommands::chartAttachment(view, chart->position);
            auto *edit = new QAction(QObject::tr("Edit Chart..."), menu);
            edit->setData(chart->position);
            // The position is read back from the action when it is triggered; if the data is no
            // int, the start of the current selection is used.
            QObject::connect(edit, &QAction::triggered, edit, [guarded, edit] {
                if (guarded)
                    editChart(guarded, edit->data().metaType().id() == QMetaType::Int
                                           ? edit->data().toInt()
                                           : guarded->textCursor().selectionStart());
            });
            // Looked up after the spelling section has run, so Edit Chart lands above any
            // suggestions, with the separator between them.
            QAction *before = menu->actions().isEmpty() ? nullptr : menu->actions().first();
            menu->insertAction(before, edit);
            menu->insertSeparator(before);
        }
    }

    // B: the selection.
    if (view->textCursor().hasSelection()) {
        menu->addSeparator();
        addItem(menu, QObject::tr("Save Selection to New Note"), [guarded](QAction *) {
            if (guarded)
                saveSelectionToNewNote(guarded);
        });
        addItem(menu, QObject::tr("Link Selection to Note..."), [](QAction *) { linkSelectionToNote(); });
    }

    // C: dictation (which has nothing to start here) and focus mode.
    menu->addSeparator();
    addItem(menu, QObject::tr("Start Dictation..."), [](QAction *) {})->setEnabled(false);
    QMenu *focus = addSubmenu(menu, QObject::tr("Focus Mode"));
    addItem(focus, view->focusModeEnabled() ? QObject::tr("Disable Focus Mode") : QObject::tr("Enable Focus Mode"),
            [guarded](QAction *) {
                if (guarded)
                    guarded->toggleFocusMode();
            });
    focus->addSeparator();
    // The empty data only fills its place so that the mark can be passed. The mark is set from the
    // granularity the view reports while the menu is built.
    addItem(
        focus, QObject::tr("Paragraph"),
        [guarded](QAction *) {
            if (guarded)
                guarded->setFocusParagraph();
        },
        {}, view->focusModeGranularity() == FocusedTextRange::paragraphGranularity);
    addItem(
        focus, QObject::tr("Sentence"),
        [guarded](QAction *) {
            if (guarded)
                guarded->setFocusSentence();
        },
        {}, view->focusModeGranularity() == FocusedTextRange::sentenceGranularity);

    // D and E.
    addTableSection(menu, view, actions);
    // The view must have its shapes layer by now. The empty check guards the call to first() in
    // addShapeSection().
    const QList<QuillNoteShape> targets = targetShapes(view->shapesLayer(), point);
    if (!targets.isEmpty())
        addShapeSection(menu, view, actions, targets);
    return menu;
}

void saveSelectionToNewNote(QuillsteadTextView *view)
{
    // The selection is read when the entry is chosen, not when the menu is built, so it may be
    // gone by then.
    const QTextCursor cursor = view->textCursor();
    if (!cursor.hasSelection())
        return;
    const QTextDocumentFragment fragment = cursor.selection();
    QVariantMap userInfo{{AppCommandEvents::UserInfoKey::selectionText, fragment.toPlainText()}};
    // The fragment goes into a temporary document because the writer takes a whole document, and
    // this one holds the selection alone.
    QTextDocument selected;
    QTextCursor(&selected).insertFragment(fragment);
    const QByteArray rtf = RtfWriter::write(selected);
    // Receivers find the RTF key only when there is output, and can count on the plain text being
    // there.
    if (!rtf.isEmpty())
        userInfo.insert(AppCommandEvents::UserInfoKey::selectionRTF, rtf);
    NotificationCenter::defaultCenter().post(AppCommandEvents::saveSelectionToNewNote, nullptr, userInfo);
}

void linkSelectionToNote()
{
    NotificationCenter::defaultCenter().post(AppCommandEvents::linkSelectionToNote);
}

void editChart(QuillsteadTextView *view, int index)
{
    // The index may date from when the menu was built, so the chart is looked up again; with none
    // there, the selection stays as it was.
    if (!EditorChartCommands::chartAttachment(view, index))
        return;
    QTextCursor cursor(view->document());
    cursor.setPosition(index);
    cursor.setPosition(index + 1, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    view->viewport()->update();
    EditorChartCommands::editChart(view, index);
}

} // namespace TextViewContextMenu
