#pragma once

#include "Models/Tables/TableGridForm.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextCharFormat>

#include <functional>
#include <optional>

class QTextCursor;
class QTextDocument;
class QTextTable;
class QTextTableCell;
struct TableGrid;

// Native text tables of note text, at the document level. A table lives only
// in the text: every lookup reads the document afresh, and a table is told by
// its QTextTable object, never by equal settings. The undoable operations on a
// text view's selection are in Views/Editor/Tables/TableEditing.h.
namespace TableEngine {

struct TableStyle {
    QColor borderColor;
    double borderWidth = 0.5;
    QColor headerBackground;
    double cellPadding = 6;
    QFont cellFont;
    QFont headerFont;

    // Grey hairlines, a faint blue header and the system fonts. The colours
    // are the table's own, stored with it, so no theme's colours are: these
    // read on a light page and on a dark one. The text takes no colour: the
    // view draws it in the theme's text colour of the moment, as the rest of
    // the note's uncoloured text.
    static TableStyle standard();
};

// --- Lookups ---

// The innermost table whose cell holds the character at `at`; none outside a
// cell and at or past the end of the text.
QTextTable *table(const QTextDocument *document, int at);
// The cell holding the character at `at` (a merged cell for every position it
// covers), with its row and column; invalid where table() finds none.
QTextTableCell tableBlock(const QTextDocument *document, int at);

struct CellRange {
    int row = 0;
    int col = 0;
    // From the cell's first cursor position to its last.
    int position = 0;
    int length = 0;
    bool operator==(const CellRange &) const = default;
};
// Each cell once, in text order; a merged cell at its own row and column.
QList<CellRange> cellRanges(const QTextTable *table);

struct Dimensions {
    int rows = 0;
    int cols = 0;
    bool operator==(const Dimensions &) const = default;
};
Dimensions dimensions(const QTextTable *table);

// The whole cell's text, its paragraphs (nested tables' cells included) apart
// by "\n", with line breaks trimmed at both ends; spaces stay.
QString cellText(const QTextTableCell &cell);
// The fill of the cell covering (row, col), or none.
std::optional<QColor> cellBackground(const QTextTable *table, int row, int col);

// The table's content, read in one pass: every position of the grid, each
// cell's text and fill at its own row and column, covered positions blank.
TableGrid readGrid(const QTextTable *table);

// The format to type with at a caret in a cell's empty first paragraph. There
// Qt offers the cell's own format (fill, borders, padding), which typed text
// would draw as a band of the fill; this keeps its character part alone. None
// where the caret's format is not a cell's.
std::optional<QTextCharFormat> emptyCellTypingFormat(const QTextCursor &caret);

// --- Building ---

// The most cells a new table may have: more takes Qt's layout well over a
// second, so the insert command refuses it.
inline constexpr int maximumNewTableCells = 2500;

// Writes a new table of `rows` × `cols` at the cursor: full width, equal
// columns, row 0 a header row reading "Header 1", "Header 2", … in the header
// font on the header fill, every other cell empty. An empty paragraph
// in the cell font follows it, and the text that followed the cursor keeps its
// own paragraph after that; the cursor ends at the start of that text. Without
// rows or columns only the two paragraph breaks are written. Negative counts
// write nothing. The cursor's selection is not removed. The table is written
// in `form`.
QTextTable *makeTable(int rows, int cols, QTextCursor &cursor, const TableStyle &style,
                      TableGridForm::TableForm form = TableGridForm::TableForm::Stored);

// Replaces `table` by a new table built from its grid after `transform`, reset
// to the style (fonts, text colour, borders, padding, equal widths; the header
// fill for row 0 cells without a fill of their own). Text around the table
// keeps its paragraphs and nothing is added after the table. Returns the new
// table, or null with nothing changed when the grid ends up without cells.
// The new table is written in `form`.
QTextTable *rebuildTableWithModification(QTextTable *table, const TableStyle &style,
                                         const std::function<void(TableGrid &)> &transform,
                                         TableGridForm::TableForm form = TableGridForm::TableForm::Stored);

// Replaces `table` by one empty plain paragraph and returns that paragraph's position.
int replaceTableWithParagraph(QTextTable *table);

} // namespace TableEngine
