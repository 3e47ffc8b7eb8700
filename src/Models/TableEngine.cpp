/*
 * Builds a styled text table at a cursor as a single undo step. The style is worked out from a
 * palette and applied at three levels: borders, padding and widths go on the table's format, the
 * accent fill on the header cells, and the fonts and text colour on the inserted text itself.
 */
#include "TableEngine.h"

#include <QFontDatabase>
#include <QPalette>
#include <QTextCursor>
#include <QTextTable>

namespace TableEngine {

TableStyle TableStyle::standard(const QPalette &palette)
{
    TableStyle style;
    style.borderColor = palette.color(QPalette::Mid);
    QColor accent = palette.color(QPalette::Highlight);
    // Mostly transparent, so the page behind the header row still shows through.
    accent.setAlphaF(0.12f);
    style.headerBackground = accent;
    style.cellFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    style.headerFont = style.cellFont;
    style.headerFont.setBold(true);
    style.textColor = palette.color(QPalette::Text);
    return style;
}

QTextTable *insertTable(int rows, int cols, QTextCursor &cursor, const TableStyle &style)
{
    // Returns before the edit block opens, so the selection stays as well.
    if (rows < 1 || cols < 1)
        return nullptr;
    QTextTableFormat format;
    format.setBorder(style.borderWidth);
    format.setBorderBrush(style.borderColor);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(style.cellPadding);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Equal shares of the width: four columns get 25% each.
    format.setColumnWidthConstraints(QList<QTextLength>(cols, QTextLength(QTextLength::PercentageLength, 100.0 / cols)));
    format.setHeaderRowCount(1);

    cursor.beginEditBlock();
    // Done inside the edit block, so one undo both removes the table and brings the selected text
    // back.
    cursor.removeSelectedText();
    QTextTable *table = cursor.insertTable(rows, cols, format);
    QTextCharFormat cellText;
    cellText.setFont(style.cellFont, QTextCharFormat::FontPropertiesAll);
    cellText.setForeground(style.textColor);
    QTextCharFormat headerText = cellText;
    headerText.setFont(style.headerFont, QTextCharFormat::FontPropertiesAll);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            QTextTableCell cell = table->cellAt(row, col);
            QTextCursor cellCursor = cell.firstCursorPosition();
            if (row == 0) {
                // Starts from the cell's present format, so that only its background changes.
                QTextTableCellFormat header = cell.format().toTableCellFormat();
                header.setBackground(style.headerBackground);
                cell.setFormat(header);
                cellCursor.insertText(QStringLiteral("Header %1").arg(col + 1), headerText);
            } else {
                cellCursor.insertText(QStringLiteral(" "), cellText);
            }
        }
    }
    // lastPosition() is still inside the last cell; one further is past the table's closing
    // marker.
    cursor.setPosition(table->lastPosition() + 1);
    cursor.endEditBlock();
    return table;
}

} // namespace TableEngine
