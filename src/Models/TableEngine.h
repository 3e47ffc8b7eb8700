#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QTextCursor;
class QTextTable;

// Native text tables of note text.
namespace TableEngine {

struct TableStyle {
    QColor borderColor;
    double borderWidth = 0.5;
    QColor headerBackground;
    double cellPadding = 6;
    QFont cellFont;
    QFont headerFont;
    QColor textColor;

    // Separator-coloured hairlines, a faint accent header and the system fonts.
    static TableStyle standard(const QPalette &palette);
};

// A table of `cols` columns across the full width, its first row a header row
// whose cells read "Header 1", "Header 2", …; the other cells hold one space.
// It replaces the cursor's selection, and the cursor ends just after the table.
// Nothing is inserted without rows or columns.
QTextTable *insertTable(int rows, int cols, QTextCursor &cursor, const TableStyle &style);

} // namespace TableEngine
