/*
 * Edits a table's content as plain rows of cells, apart from any document, and keeps the column
 * count in step as columns come and go.
 */
#include "TableGrid.h"

TableGridCell TableGridCell::blank()
{
    return TableGridCell{};
}

bool TableGridCell::operator==(const TableGridCell &other) const
{
    return text == other.text && fill == other.fill && objectFormats == other.objectFormats;
}

void TableGrid::insertRow(int at)
{
    cells.insert(at, QList<TableGridCell>(columns, TableGridCell::blank()));
}

void TableGrid::removeRow(int row)
{
    cells.removeAt(row);
}

void TableGrid::insertColumn(int at)
{
    for (QList<TableGridCell> &row : cells)
        row.insert(std::min<qsizetype>(at, row.size()), TableGridCell::blank());
    ++columns;
}

void TableGrid::removeColumn(int column)
{
    for (QList<TableGridCell> &row : cells) {
        // A row too short to have this column is left alone.
        if (column < row.size())
            row.removeAt(column);
    }
    --columns;
}

void TableGrid::setCellFill(int row, int column, const std::optional<QColor> &fill)
{
    // The row and column must exist.
    cells[row][column].fill = fill;
}

void TableGrid::setRowFill(int row, const std::optional<QColor> &fill)
{
    for (TableGridCell &cell : cells[row])
        cell.fill = fill;
}
