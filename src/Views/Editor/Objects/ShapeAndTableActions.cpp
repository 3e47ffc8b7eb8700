/*
 * Turns context menu items into table and shape edits. Each handler decodes the item's data with a
 * strict type check and passes the result, with the view or its shapes layer, to TableEngine or
 * ShapeActions. Colours take two steps: the handler records a target and opens the shared colour
 * panel, and the panel's callback later applies each colour to the target recorded by then. The
 * target must therefore be set before the panel is presented.
 */
#include "ShapeAndTableActions.h"

#include "NoteShapesLayer.h"

#include "Models/Tables/TableEngine.h"
#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/Tables/TableEditing.h"

#include <QAction>
#include <QTextDocument>

#include <cmath>

namespace {

// The type must be exactly int, because toInt() would turn unsuitable data such as the text "abc"
// into 0 and the first row or column would be edited. A null sender gives an invalid QVariant,
// which fails the same test.
std::optional<int> integerData(const QAction *sender)
{
    const QVariant data = sender ? sender->data() : QVariant();
    if (data.metaType().id() != QMetaType::Int)
        return std::nullopt;
    return data.toInt();
}

std::optional<std::pair<int, int>> cellData(const QAction *sender)
{
    const QVariant data = sender ? sender->data() : QVariant();
    if (data.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap cell = data.toMap();
    const QVariant row = cell.value(QStringLiteral("row"));
    const QVariant col = cell.value(QStringLiteral("col"));
    // A missing key yields an invalid QVariant, so a map with only "row" is refused instead of
    // being read as column 0.
    if (row.metaType().id() != QMetaType::Int || col.metaType().id() != QMetaType::Int)
        return std::nullopt;
    return std::pair(row.toInt(), col.toInt());
}

// Reads whole numbers only: an item holding the double 2.5 gives nothing, while the int 2 gives
// 2.0.
std::optional<double> tagData(const QAction *sender)
{
    const std::optional<int> tag = integerData(sender);
    return tag ? std::optional(double(*tag)) : std::nullopt;
}

} // namespace

// The view is also the QObject parent, so it deletes this object along with itself.
ShapeAndTableActions::ShapeAndTableActions(QuillsteadTextView *view)
    : QObject(view)
    , m_view(view)
{
}

// --- Tables ---

void ShapeAndTableActions::tableAddRowAbove(const QAction *sender)
{
    // The condition tests whether an index is present, not its value, so row 0 passes. The same
    // holds for the other row and column handlers.
    if (const std::optional<int> row = integerData(sender))
        TableEngine::insertRowBefore(*row, m_view, TableEngine::TableStyle::standard());
}

void ShapeAndTableActions::tableAddRowBelow(const QAction *sender)
{
    if (const std::optional<int> row = integerData(sender))
        TableEngine::insertRowAfter(*row, m_view, TableEngine::TableStyle::standard());
}

void ShapeAndTableActions::tableAddColumnLeft(const QAction *sender)
{
    if (const std::optional<int> column = integerData(sender))
        TableEngine::insertColumnBefore(*column, m_view, TableEngine::TableStyle::standard());
}

void ShapeAndTableActions::tableAddColumnRight(const QAction *sender)
{
    if (const std::optional<int> column = integerData(sender))
        TableEngine::insertColumnAfter(*column, m_view, TableEngine::TableStyle::standard());
}

void ShapeAndTableActions::tableRemoveRow(const QAction *sender)
{
    if (const std::optional<int> row = integerData(sender))
        TableEngine::removeRow(*row, m_view, TableEngine::TableStyle::standard());
}

void ShapeAndTableActions::tableRemoveColumn(const QAction *sender)
{
    if (const std::optional<int> column = integerData(sender))
        TableEngine::removeColumn(*column, m_view, TableEngine::TableStyle::standard());
}

void ShapeAndTableActions::tableDelete()
{
    TableEngine::deleteTable(m_view);
}

void ShapeAndTableActions::tableSetHeaderFillColor()
{
    // Sets the outer optional and leaves the inner one empty, which means the header row.
    // Assigning std::nullopt would clear the outer one instead, and tableColorDidChange would then
    // ignore the colour.
    m_tableColorTarget = std::optional<CellTarget>();
    presentTableColor();
}

void ShapeAndTableActions::tableSetCellFillColor(const QAction *sender)
{
    const std::optional<std::pair<int, int>> cell = cellData(sender);
    if (!cell)
        return;
    m_tableColorTarget = std::optional(CellTarget{cell->first, cell->second});
    presentTableColor();
}

void ShapeAndTableActions::tableClearCellFill(const QAction *sender)
{
    // No colour means no fill. The panel's target is left alone, so a later colour still goes to
    // the cell or header chosen before.
    if (const std::optional<std::pair<int, int>> cell = cellData(sender))
        TableEngine::setCellBackground(std::nullopt, cell->first, cell->second, m_view);
}

void ShapeAndTableActions::presentTableColor()
{
    // The shared panel may keep the callback longer than this object lives, so the callback holds
    // a QPointer, which becomes null on deletion, and not a bare this.
    QPointer<ShapeAndTableActions> self(this);
    EditorColorPanelController::shared().presentForTextView(m_view, std::nullopt, [self](const QColor &color) {
        if (self)
            self->tableColorDidChange(color);
    });
}

void ShapeAndTableActions::tableColorDidChange(const QColor &color)
{
    if (!m_view || !m_tableColorTarget || !color.isValid())
        return;
    // The outer optional was checked above; this condition tests the inner one. A target of {2, 1}
    // fills that cell, and an empty inner value fills row 0.
    if (const std::optional<CellTarget> &cell = *m_tableColorTarget)
        TableEngine::setCellBackground(color, cell->row, cell->col, m_view);
    else
        TableEngine::setRowBackground(color, 0, m_view);
}

// --- Shapes ---

void ShapeAndTableActions::shapeSetFillColor()
{
    presentShapeColor(ShapeActions::ColorTarget::fill);
}

void ShapeAndTableActions::shapeSetStrokeColor()
{
    presentShapeColor(ShapeActions::ColorTarget::stroke);
}

void ShapeAndTableActions::shapeSetTextColor()
{
    presentShapeColor(ShapeActions::ColorTarget::text);
}

void ShapeAndTableActions::presentShapeColor(ShapeActions::ColorTarget target)
{
    // Kept in a member and not captured by the callback, so the latest choice decides where every
    // later colour goes.
    m_shapeColorTarget = target;
    std::optional<QColor> initial;
    const QList<QuillNoteShape> selected = m_view->shapesLayer()->selectedShapes();
    // The panel starts from the first selected shape's colour for this target; with nothing
    // selected it gets no initial colour.
    if (!selected.isEmpty()) {
        const QuillNoteShape &first = selected.first();
        initial = (target == ShapeActions::ColorTarget::fill     ? first.fillColor
                   : target == ShapeActions::ColorTarget::stroke ? first.strokeColor
                                                                 : first.textColor)
                      .toColor();
    }
    QPointer<ShapeAndTableActions> self(this);
    EditorColorPanelController::shared().presentForTextView(m_view, initial, [self](const QColor &color) {
        if (self)
            self->shapeColorDidChange(color);
    });
}

void ShapeAndTableActions::shapeColorDidChange(const QColor &color)
{
    // The view is checked because the panel calls back after the menu action has ended, when the
    // view may be gone. The colour goes to the shapes selected at this moment, which need not be
    // those selected when the panel opened.
    if (m_view)
        ShapeActions::setColor(m_view->shapesLayer(), m_shapeColorTarget, color, false);
}

void ShapeAndTableActions::shapeSetTextSize(const QAction *sender)
{
    // 10 is the minimum for the open inline field only: a tag of 8 still stores 8 in the shapes.
    if (const std::optional<double> size = tagData(sender))
        ShapeActions::setTextSize(m_view->shapesLayer(), *size, 10);
}

void ShapeAndTableActions::shapeSetTextAlignment(const QAction *sender)
{
    // 0 is left and 2 is right; any other integer, 1 included, centres the text.
    if (const std::optional<int> tag = integerData(sender))
        ShapeActions::setTextAlignment(m_view->shapesLayer(), *tag == 0   ? ShapeTextAlignment::left
                                                              : *tag == 2 ? ShapeTextAlignment::right
                                                                          : ShapeTextAlignment::center);
}

void ShapeAndTableActions::shapeSetStrokeWidth(const QAction *sender)
{
    if (const std::optional<double> width = tagData(sender))
        ShapeActions::setStrokeWidth(m_view->shapesLayer(), *width);
}

void ShapeAndTableActions::shapeSetOpacity(const QAction *sender)
{
    // The item holds a percentage and the shape a fraction: 75 becomes 0.75. tagData has already
    // widened the tag to double, so the division keeps the fraction.
    if (const std::optional<double> percent = tagData(sender))
        ShapeActions::setOpacity(m_view->shapesLayer(), *percent / 100);
}

void ShapeAndTableActions::shapeSetRotation(const QAction *sender)
{
    if (const std::optional<double> degrees = tagData(sender))
        ShapeActions::setRotation(m_view->shapesLayer(), *degrees);
}

void ShapeAndTableActions::shapeSetConnectorPlacement(const QAction *sender)
{
    // The selection may be mixed, since setConnectorPlacement skips shapes that are not
    // connectors.
    if (const std::optional<double> inset = tagData(sender))
        ShapeActions::setConnectorPlacement(m_view->shapesLayer(), *inset);
}
