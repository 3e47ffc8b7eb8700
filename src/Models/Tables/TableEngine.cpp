/*
 * Reads tables of a text document into a plain grid of cells and writes such a grid back as a
 * table. Changing a table uses both halves: the old one is read, the caller's function edits the
 * grid, the old characters are removed and a new table is written in their place. Text, fills and
 * object characters survive this, while the rest of the look comes from the style. Adding or
 * removing a table makes Qt split or join paragraphs, so the look of the paragraph that follows is
 * saved before each edit and put back afterwards.
 */
#include "TableEngine.h"

#include "TableGrid.h"
#include "TableGridForm.h"

#include "Utilities/Formatting/TextFormatProperties.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace TableEngine {

namespace {

bool isLineBreak(QChar ch)
{
    // A soft break inside a paragraph is held as 0x2028, so readCell() trims it at a cell's ends
    // just as it trims the "\n" between paragraphs.
    const char16_t code = ch.unicode();
    return (code >= 0x0A && code <= 0x0D) || code == 0x85 || code == 0x2028 || code == 0x2029;
}

QTextTableFormat tableFormat(int cols, const TableStyle &style)
{
    // Holds the table-wide settings only; fills and fonts come from cellFormat(). Three columns
    // get 100.0 / 3, about 33.3%, each.
    QTextTableFormat format;
    format.setBorder(style.borderWidth);
    format.setBorderBrush(style.borderColor);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(style.cellPadding);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setColumnWidthConstraints(QList<QTextLength>(cols, QTextLength(QTextLength::PercentageLength, 100.0 / cols)));
    format.setHeaderRowCount(1);
    return format;
}

// A cell's marker format is also its first paragraph's, so it carries the
// cell's font for typing in an empty cell.
QTextTableCellFormat cellFormat(const TableStyle &style, const QTextCharFormat &text, const std::optional<QColor> &fill)
{
    QTextTableCellFormat format;
    // Merged first, so the cell properties set below win wherever the two overlap.
    format.merge(text);
    format.setPadding(style.cellPadding);
    format.setBorder(style.borderWidth);
    format.setBorderBrush(style.borderColor);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    // Without a fill the background property stays unset, which readCell() and cellBackground()
    // read as no fill.
    if (fill)
        format.setBackground(*fill);
    return format;
}

QTextCharFormat textFormat(const QFont &font)
{
    QTextCharFormat format;
    // FontPropertiesAll also writes the properties the font leaves at their defaults, so they do
    // not fall back to the document's default font.
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    return format;
}

// The character format of a paragraph's break, apart from any frame the break
// belongs to. A cell's first paragraph has none of its own: its break is the
// cell's marker, whose format is the cell's.
QTextCharFormat paragraphCharFormat(const QTextBlock &block)
{
    // The character before a block is the break that starts it; the block at position 0 has none
    // to look at.
    if (block.position() > 0 && block.document()->characterAt(block.position() - 1) == QChar(0xFDD0))
        return {};
    QTextCharFormat format = block.charFormat();
    // These tie the format to one frame; put on another paragraph's break, they would make it pass
    // for that frame's marker.
    format.clearProperty(QTextFormat::ObjectIndex);
    format.clearProperty(QTextFormat::ObjectType);
    return format;
}

// Sets the format of the paragraph's break; a frame marker stays one.
void setParagraphCharFormat(QTextCursor cursor, QTextCharFormat format)
{
    const QTextCharFormat current = cursor.blockCharFormat();
    // Setting a whole format would drop the object type, and the break would no longer be told as
    // a marker, so the type is carried over.
    if (current.objectIndex() != -1)
        format.setObjectType(current.objectType());
    cursor.setBlockCharFormat(format);
}

// The look of a paragraph, put back on the text after a table once Qt has
// split it off with default formats.
struct ParagraphLook {
    QTextBlockFormat blockFormat;
    QTextCharFormat charFormat;

    static ParagraphLook of(const QTextBlock &block) { return {block.blockFormat(), paragraphCharFormat(block)}; }
    void applyTo(const QTextCursor &cursor) const
    {
        // Works on a copy, because setBlockFormat() needs a cursor that is not const.
        QTextCursor(cursor).setBlockFormat(blockFormat);
        setParagraphCharFormat(cursor, charFormat);
    }
};

// Writes the cell's text at the cursor, its object characters with their own formats.
void insertCellText(QTextCursor &cursor, const TableGridCell &cell, const QTextCharFormat &format)
{
    // The map gives the offsets in rising order, and `written` is the first character not yet
    // inserted. For "ab", an object at 2, then "cd": "ab" goes in with `format`, the object with
    // its own, `written` becomes 3, and "cd" follows after the loop. A "\n" in the text starts a
    // new paragraph in the cell.
    int written = 0;
    for (auto object = cell.objectFormats.cbegin(); object != cell.objectFormats.cend(); ++object) {
        const int offset = object.key();
        // A grid edited by a caller may hold offsets its text no longer reaches; these are
        // skipped.
        if (offset < written || offset >= cell.text.size())
            continue;
        if (offset > written)
            cursor.insertText(cell.text.mid(written, offset - written), format);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), object.value());
        written = offset + 1;
    }
    if (written < cell.text.size())
        cursor.insertText(cell.text.mid(written), format);
}

// Cells alike (the header row or the body, with the same fill) share a
// format, which the drawn-grid form then works out once.
class CellKinds {
public:
    // Gives each distinct kind a number, counting from 0. In a new table the header cells share
    // key 0 and the body cells, which have no fill, share key 1.
    int key(bool header, const std::optional<QColor> &fill)
    {
        // The flag keeps "no fill" apart from a colour whose value is 0. Different QColors can
        // share one 64-bit value, so each entry is a list searched by full equality.
        std::vector<std::pair<std::optional<QColor>, int>> &alike =
            m_kinds[{header, fill.has_value(), fill ? quint64(fill->rgba64()) : 0}];
        for (const auto &[color, key] : alike) {
            if (color == fill)
                return key;
        }
        alike.emplace_back(fill, m_count);
        return m_count++;
    }

private:
    std::map<std::tuple<bool, bool, quint64>, std::vector<std::pair<std::optional<QColor>, int>>> m_kinds;
    // The next key to give out, and so also the number of kinds met so far.
    int m_count = 0;
};

// Writes the grid as a new table at the cursor, which ends just after the
// table; a drawn-grid table goes in as it is shown, each cell's format set once.
QTextTable *writeTable(QTextCursor &cursor, const TableGrid &grid, const TableStyle &style,
                       TableGridForm::TableForm form)
{
    const QTextCharFormat bodyText = textFormat(style.cellFont);
    const QTextCharFormat headerText = textFormat(style.headerFont);
    // The whole table is described here before the document is touched, because drawnGrid() works
    // from the complete table and its result is needed when the table is inserted.
    TableGridForm::StoredTable stored;
    stored.format = tableFormat(grid.columns, style);
    stored.format.setColumns(grid.columns);
    stored.rows = grid.rowCount();
    stored.columns = grid.columns;
    CellKinds kinds;
    std::map<int, QTextCharFormat> formats;
    for (int row = 0; row < stored.rows; ++row) {
        for (int col = 0; col < grid.columns; ++col) {
            // value() gives a default cell past the end of a row, so a row shorter than `columns`
            // is filled up with empty cells.
            const std::optional<QColor> cellFill = grid.cells.at(row).value(col).fill;
            // A header cell's own fill goes before the style's. In the stored form, the fill
            // written here is read back as the cell's own at the next rebuild.
            const std::optional<QColor> fill = row == 0 && !cellFill ? style.headerBackground : cellFill;
            const int key = kinds.key(row == 0, fill);
            auto format = formats.find(key);
            // cellFormat() runs once for each kind, not once for each cell.
            if (format == formats.end())
                format = formats.emplace(key, cellFormat(style, row == 0 ? headerText : bodyText, fill)).first;
            stored.cells.push_back({row, col, 1, 1, key, format->second});
        }
    }
    std::optional<TableGridForm::ShownTable> shown;
    if (form == TableGridForm::TableForm::DrawnGrid)
        shown = TableGridForm::drawnGrid(stored, cursor.document()->defaultFont());
    QTextTable *table = cursor.insertTable(stored.rows, grid.columns, shown ? shown->format : stored.format);
    for (std::size_t i = 0; i < stored.cells.size(); ++i) {
        const TableGridForm::StoredTable::Cell &cell = stored.cells[i];
        QTextTableCell target = table->cellAt(cell.row, cell.column);
        // `cellFormats` is read by the same index as `stored.cells`, so the two must keep the same
        // order.
        target.setFormat(shown ? shown->cellFormats[i] : cell.format);
        QTextCursor cellCursor = target.firstCursorPosition();
        insertCellText(cellCursor, grid.cells.at(cell.row).value(cell.column), cell.row == 0 ? headerText : bodyText);
    }
    // The start of the paragraph Qt keeps after a table; callers set that paragraph's look through
    // this cursor.
    cursor.setPosition(table->lastPosition() + 1);
    return table;
}

// The cell's paragraphs in text order, nested tables' cells included.
TableGridCell readCell(const QTextTableCell &cell)
{
    TableGridCell content;
    const QTextDocument *document = cell.firstCursorPosition().document();
    const int last = cell.lastPosition();
    for (QTextBlock block = document->findBlock(cell.firstPosition()); block.isValid() && block.position() <= last;
         block = block.next()) {
        // Added before each paragraph but the first, so empty paragraphs keep their line too.
        if (block.position() > cell.firstPosition())
            content.text += QLatin1Char('\n');
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            const QString text = piece.text();
            const QTextCharFormat format = piece.charFormat();
            if (format.objectType() != QTextFormat::NoObject) {
                // Neighbouring objects with the same format can share a fragment, so each
                // character gets its own entry. Offsets count from the start of the cell's text:
                // after "ab\n", an object opening the next paragraph is at 3.
                for (int i = 0; i < text.size(); ++i) {
                    if (text.at(i) == QChar::ObjectReplacementCharacter)
                        content.objectFormats.insert(int(content.text.size()) + i, format);
                }
            }
            content.text += text;
        }
    }
    qsizetype start = 0;
    while (start < content.text.size() && isLineBreak(content.text.at(start)))
        ++start;
    qsizetype end = content.text.size();
    while (end > start && isLineBreak(content.text.at(end - 1)))
        --end;
    content.text = content.text.mid(start, end - start);
    // Trimming at the front moves the objects: in "\n\nA" followed by an object at 3, `start` is 2
    // and the object ends up at 1. An object character is not a line break, so trimming never
    // removes one.
    if (start > 0 || !content.objectFormats.isEmpty()) {
        QMap<int, QTextCharFormat> shifted;
        for (auto object = content.objectFormats.cbegin(); object != content.objectFormats.cend(); ++object) {
            const int offset = object.key() - int(start);
            if (offset >= 0 && offset < content.text.size())
                shifted.insert(offset, object.value());
        }
        content.objectFormats = shifted;
    }
    const QBrush background = cell.format().background();
    if (background.style() != Qt::NoBrush)
        content.fill = background.color();
    return content;
}

// The selection of the table's characters, its frame markers included.
QTextCursor selectTable(QTextTable *table)
{
    QTextCursor cursor(table->document());
    // One before the first position is the table's opening marker. The cursor's own position ends
    // up after the closing marker, so its block() is the paragraph following the table, which
    // callers rely on to save that paragraph's look.
    cursor.setPosition(table->firstPosition() - 1);
    cursor.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

TableStyle TableStyle::standard()
{
    TableStyle style;
    style.borderColor = QColor(160, 160, 160);
    // An alpha of 31 out of 255 is about 12%.
    style.headerBackground = QColor(0, 122, 255, 31);
    style.cellFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    style.headerFont = style.cellFont;
    style.headerFont.setBold(true);
    return style;
}

QTextTable *table(const QTextDocument *document, int at)
{
    // characterCount() includes the final paragraph break: "abc" counts 4, so positions 0 to 2
    // pass. An empty document has none that does.
    if (!document || at < 0 || at >= document->characterCount() - 1)
        return nullptr;
    // QTextCursor takes only a non-const document; this cursor is moved but never edits.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(at);
    return cursor.currentTable();
}

QTextTableCell tableBlock(const QTextDocument *document, int at)
{
    // table() gives the innermost table, so inside a nested one the row and column are those of
    // the nested table.
    const QTextTable *found = table(document, at);
    return found ? found->cellAt(at) : QTextTableCell();
}

QList<CellRange> cellRanges(const QTextTable *table)
{
    QList<CellRange> ranges;
    if (!table)
        return ranges;
    // Qt keeps cells in row-major text order; a merged cell is taken where it starts.
    for (int row = 0; row < table->rows(); ++row) {
        for (int col = 0; col < table->columns(); ++col) {
            const QTextTableCell cell = table->cellAt(row, col);
            // cellAt() returns a merged cell for every position it covers, with the row and column
            // where it starts. One spanning columns 0 and 1 is taken at 0 and skipped at 1.
            if (cell.row() != row || cell.column() != col)
                continue;
            ranges.append(CellRange{row, col, cell.firstPosition(), cell.lastPosition() - cell.firstPosition()});
        }
    }
    return ranges;
}

Dimensions dimensions(const QTextTable *table)
{
    if (!table || table->rows() == 0 || table->columns() == 0)
        return {};
    return Dimensions{table->rows(), table->columns()};
}

QString cellText(const QTextTableCell &cell)
{
    // Reads as readGrid() does, so both give the same text. The invalid cell tableBlock() returns
    // outside a table gives a null string.
    return cell.isValid() ? readCell(cell).text : QString();
}

std::optional<QColor> cellBackground(const QTextTable *table, int row, int col)
{
    // A merged cell's fill is found from any position it covers, while readGrid() leaves the
    // covered ones blank.
    if (!table || row < 0 || col < 0 || row >= table->rows() || col >= table->columns())
        return std::nullopt;
    const QBrush background = table->cellAt(row, col).format().background();
    if (background.style() == Qt::NoBrush)
        return std::nullopt;
    return background.color();
}

std::optional<QTextCharFormat> emptyCellTypingFormat(const QTextCursor &caret)
{
    if (caret.isNull() || caret.hasSelection())
        return std::nullopt;
    // A note view may hold the cell in its drawn-grid form; typed text takes the stored one.
    const QTextFormat format = TableGridForm::storedFormat(caret.charFormat());
    const QMap<int, QVariant> properties = format.properties();
    const auto isCellProperty = [](int id) {
        // Relies on Qt numbering its table cell properties in one unbroken run.
        return id >= QTextFormat::TableCellRowSpan && id <= QTextFormat::TableCellRightBorderBrush;
    };
    // Either sign is enough: the cell object type, or at least one cell property.
    if (format.objectType() != QTextFormat::TableCellObject
        && std::none_of(properties.keyBegin(), properties.keyEnd(), isCellProperty))
        return std::nullopt;
    QTextCharFormat typing;
    for (auto property = properties.cbegin(); property != properties.cend(); ++property) {
        const int id = property.key();
        // The object type and index go too, as typed text carrying them would pass for a cell
        // marker. What stays is the character part that cellFormat() merged in, such as the font.
        if (!isCellProperty(id) && id != QTextFormat::ObjectType && id != QTextFormat::ObjectIndex
            && id != QTextFormat::BackgroundBrush)
            typing.setProperty(id, property.value());
    }
    return typing;
}

TableGrid readGrid(const QTextTable *table)
{
    TableGrid grid;
    if (!table)
        return grid;
    grid.columns = table->columns();
    grid.cells.reserve(table->rows());
    for (int row = 0; row < table->rows(); ++row) {
        QList<TableGridCell> cells;
        cells.reserve(grid.columns);
        for (int col = 0; col < grid.columns; ++col) {
            const QTextTableCell cell = table->cellAt(row, col);
            // Positions covered by a merged cell become blank cells, so a rebuild writes a merge
            // over two columns as two separate cells, the text in the first.
            cells.append(cell.row() == row && cell.column() == col ? readCell(cell) : TableGridCell::blank());
        }
        grid.cells.append(cells);
    }
    return grid;
}

QTextTable *makeTable(int rows, int cols, QTextCursor &cursor, const TableStyle &style, TableGridForm::TableForm form)
{
    if (rows < 0 || cols < 0)
        return nullptr;
    // Saved before the edit, since the insertions below change the block at the cursor.
    const ParagraphLook following = ParagraphLook::of(cursor.block());
    const QTextCharFormat trailing = textFormat(style.cellFont);
    cursor.beginEditBlock();
    QTextTable *table = nullptr;
    if (rows > 0 && cols > 0) {
        TableGrid grid;
        grid.columns = cols;
        for (int row = 0; row < rows; ++row) {
            QList<TableGridCell> cells;
            for (int col = 0; col < cols; ++col)
                cells.append(row == 0 ? TableGridCell{QStringLiteral("Header %1").arg(col + 1), std::nullopt, {}}
                                      : TableGridCell::blank());
            grid.cells.append(cells);
        }
        table = writeTable(cursor, grid, style, form);
        // Qt keeps a paragraph after every table; it becomes the empty one.
        cursor.setBlockFormat(QTextBlockFormat());
        setParagraphCharFormat(cursor, trailing);
    } else {
        // No table is made here, so null is returned although the document has changed.
        cursor.insertBlock(QTextBlockFormat(), trailing);
    }
    // With the cursor between "ab" and "cd", the result is "ab", the table, an empty paragraph,
    // then "cd" in its former look.
    cursor.insertBlock(following.blockFormat, following.charFormat);
    cursor.endEditBlock();
    return table;
}

QTextTable *rebuildTableWithModification(QTextTable *table, const TableStyle &style,
                                         const std::function<void(TableGrid &)> &transform, TableGridForm::TableForm form)
{
    if (!table)
        return nullptr;
    TableGrid grid = readGrid(table);
    // Works on a copy of the content, so the document is still untouched if the check below
    // returns. An empty function would throw here.
    transform(grid);
    if (grid.rowCount() == 0 || grid.columns <= 0)
        return nullptr;

    QTextCursor cursor = selectTable(table);
    const ParagraphLook following = ParagraphLook::of(cursor.block());
    cursor.beginEditBlock();
    // Removing the markers joins the paragraphs around the table; the new
    // table splits them again, and the second one gets its own look back.
    cursor.removeSelectedText();
    // `table` must not be used from here on: Qt gives up the object once its markers are removed.
    QTextTable *rebuilt = writeTable(cursor, grid, style, form);
    following.applyTo(cursor);
    cursor.endEditBlock();
    return rebuilt;
}

int replaceTableWithParagraph(QTextTable *table)
{
    // `table` must not be null, as selectTable() uses it at once.
    QTextCursor cursor = selectTable(table);
    const ParagraphLook following = ParagraphLook::of(cursor.block());
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // The removal has joined the paragraphs on both sides, so two breaks are needed. With "ab"
    // before the table and "cd" after it, the cursor is at 2 in "abcd"; the first break gives the
    // empty paragraph at 3, which is returned, and the second puts "cd" at 4.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    const int position = cursor.position();
    cursor.insertBlock(following.blockFormat, following.charFormat);
    cursor.endEditBlock();
    return position;
}

} // namespace TableEngine
