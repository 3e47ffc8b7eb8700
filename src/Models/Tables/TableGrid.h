#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QTextCharFormat>

#include <optional>

// One cell of a table's content: its text (paragraphs apart by "\n") and fill.
struct TableGridCell {
    QString text;
    std::optional<QColor> fill;
    // Formats of the object characters (pictures, charts) in `text`, by offset,
    // so a rebuilt table still shows them.
    QMap<int, QTextCharFormat> objectFormats;

    // What a new row or column gets: no text (typing there keeps only what is
    // typed), no fill.
    static TableGridCell blank();
    bool operator==(const TableGridCell &other) const;
};

// A table's content as rows of cells, read from a table and written back as a
// new one. The edits keep every other cell's text, fill and order.
struct TableGrid {
    QList<QList<TableGridCell>> cells;
    int columns = 0;

    int rowCount() const { return int(cells.size()); }
    // A row of blank cells becomes row `at` (0 … rowCount()).
    void insertRow(int at);
    void removeRow(int row);
    // A blank cell becomes column `at` (0 … columns) of every row.
    void insertColumn(int at);
    void removeColumn(int column);
    void setCellFill(int row, int column, const std::optional<QColor> &fill);
    void setRowFill(int row, const std::optional<QColor> &fill);
};
