#pragma once

#include "Models/Tables/TableEngine.h"

class QTextEdit;

// The table operations on a text view, each one named undo step of the view.
// They act on the table at the start of the view's selection and do nothing,
// recording no step, when there is none or an index no longer fits it (the
// selection moved or the table changed since the index was taken).
//
// Every edit but deletion rebuilds the table from its cells' texts and fills
// (TableEngine::rebuildTableWithModification) and leaves the caret at the start
// of its first cell; deletion leaves it where the table began.
namespace TableEngine {

// "Insert Table": replaces the selection, or inserts at the caret, and leaves
// the caret at the start of the text that followed (see makeTable).
void insertTable(int rows, int cols, QTextEdit *view, const TableStyle &style);

// "Edit Table" steps.
void insertRowBefore(int row, QTextEdit *view, const TableStyle &style);
void insertRowAfter(int row, QTextEdit *view, const TableStyle &style);
void insertColumnBefore(int column, QTextEdit *view, const TableStyle &style);
void insertColumnAfter(int column, QTextEdit *view, const TableStyle &style);
// Only while the table keeps at least one row (column) afterwards.
void removeRow(int row, QTextEdit *view, const TableStyle &style);
void removeColumn(int column, QTextEdit *view, const TableStyle &style);
// Without a colour the cell has no fill; a row 0 cell shows the header fill.
// Both use the view's standard style.
void setCellBackground(const std::optional<QColor> &color, int row, int column, QTextEdit *view);
void setRowBackground(const std::optional<QColor> &color, int row, QTextEdit *view);

// "Delete Table": the table becomes one empty plain paragraph.
void deleteTable(QTextEdit *view);

} // namespace TableEngine
