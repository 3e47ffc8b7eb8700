/*
 * Carries out table commands on a text view. Each command that changes a table finds the one at
 * the selection, checks its index against the current size, and passes a change to the TableGrid
 * into rebuild, which swaps in a new table inside one undoable edit. Insertion and deletion skip
 * the grid and edit the document through a cursor. The checks come before the undoable edit is
 * opened, so a refused command leaves nothing to undo.
 */
#include "TableEditing.h"

#include "Models/Tables/TableGrid.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Models/Tables/TableGridForm.h"

#include <QTextCursor>
#include <QTextTable>

namespace TableEngine {

namespace {

// Looks at the start of the selection, not the caret, so dragging the same selection forwards or
// backwards finds the same table. No view gives no table.
QTextTable *tableAtSelection(const QTextEdit *view)
{
    return view ? table(view->document(), view->textCursor().selectionStart()) : nullptr;
}

bool fits(int index, int count)
{
    return index >= 0 && index < count;
}

// The caret is set from the rebuilt table, as `table` is what the rebuild replaced. When no table
// comes back, the caret stays and no text change is announced.
void rebuild(QTextEdit *view, QTextTable *table, const TableStyle &style, const std::function<void(TableGrid &)> &transform)
{
    QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Edit Table"), view, [&] {
        QTextTable *rebuilt = rebuildTableWithModification(table, style, transform, TableGridForm::TableForm::DrawnGrid);
        if (!rebuilt)
            return;
        view->setTextCursor(rebuilt->cellAt(0, 0).firstCursorPosition());
        QuillsteadTextView::notifyTextChanged(view);
    });
}

// The row (or column) insertions: `at` is where the new one goes.
void insertRowAt(int row, int at, QTextEdit *view, const TableStyle &style)
{
    // The range check is on `row`, the row the command was given, and not on `at`, which may be
    // one past the end. In a table of three rows, inserting after row 2 gives `at` 3, which fits
    // would refuse.
    QTextTable *found = tableAtSelection(view);
    if (!found || !fits(row, dimensions(found).rows))
        return;
    rebuild(view, found, style, [at](TableGrid &grid) { grid.insertRow(at); });
}

void insertColumnAt(int column, int at, QTextEdit *view, const TableStyle &style)
{
    QTextTable *found = tableAtSelection(view);
    if (!found || !fits(column, dimensions(found).cols))
        return;
    rebuild(view, found, style, [at](TableGrid &grid) { grid.insertColumn(at); });
}

} // namespace

void insertTable(int rows, int cols, QTextEdit *view, const TableStyle &style)
{
    // Negative counts stop here; zero goes on to makeTable.
    if (!view || rows < 0 || cols < 0)
        return;
    QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Insert Table"), view, [&] {
        QTextCursor cursor = view->textCursor();
        // The edit block makes removing the selection and inserting the table a single change of
        // the document. The cursor is a copy of the view's, so it has to be handed back
        // afterwards.
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        makeTable(rows, cols, cursor, style, TableGridForm::TableForm::DrawnGrid);
        cursor.endEditBlock();
        view->setTextCursor(cursor);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

void insertRowBefore(int row, QTextEdit *view, const TableStyle &style)
{
    insertRowAt(row, row, view, style);
}

void insertRowAfter(int row, QTextEdit *view, const TableStyle &style)
{
    insertRowAt(row, row + 1, view, style);
}

void insertColumnBefore(int column, QTextEdit *view, const TableStyle &style)
{
    insertColumnAt(column, column, view, style);
}

void insertColumnAfter(int column, QTextEdit *view, const TableStyle &style)
{
    insertColumnAt(column, column + 1, view, style);
}

void removeRow(int row, QTextEdit *view, const TableStyle &style)
{
    QTextTable *found = tableAtSelection(view);
    const Dimensions size = dimensions(found);
    // With two rows either may go and one stays; a lone row is refused.
    if (!found || size.rows < 2 || !fits(row, size.rows))
        return;
    rebuild(view, found, style, [row](TableGrid &grid) { grid.removeRow(row); });
}

void removeColumn(int column, QTextEdit *view, const TableStyle &style)
{
    QTextTable *found = tableAtSelection(view);
    const Dimensions size = dimensions(found);
    if (!found || size.cols < 2 || !fits(column, size.cols))
        return;
    rebuild(view, found, style, [column](TableGrid &grid) { grid.removeColumn(column); });
}

void setCellBackground(const std::optional<QColor> &color, int row, int column, QTextEdit *view)
{
    QTextTable *found = tableAtSelection(view);
    const Dimensions size = dimensions(found);
    if (!found || !fits(row, size.rows) || !fits(column, size.cols))
        return;
    rebuild(view, found, TableStyle::standard(),
            [&](TableGrid &grid) { grid.setCellFill(row, column, color); });
}

void setRowBackground(const std::optional<QColor> &color, int row, QTextEdit *view)
{
    QTextTable *found = tableAtSelection(view);
    if (!found || !fits(row, dimensions(found).rows))
        return;
    rebuild(view, found, TableStyle::standard(), [&](TableGrid &grid) { grid.setRowFill(row, color); });
}

void deleteTable(QTextEdit *view)
{
    QTextTable *found = tableAtSelection(view);
    if (!found)
        return;
    QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Delete Table"), view, [&] {
        QTextCursor caret = view->textCursor();
        // setPosition moves the anchor along with the caret, so no selection is left over the
        // place of the deleted table.
        caret.setPosition(replaceTableWithParagraph(found));
        view->setTextCursor(caret);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

} // namespace TableEngine
