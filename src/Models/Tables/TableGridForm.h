#pragma once

#include <QBrush>
#include <QTextFormat>

#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

class QFont;
class QTextDocument;
class QTextTable;
class QTextTableCell;

// Tables with collapsed borders, as the table commands write them, lay out
// several times slower in Qt than borderless ones: every padding Qt reads of
// a cell resolves its edges against its neighbours' formats. A note view
// therefore holds such a table in its drawn-grid form: no borders, the halves
// of the collapsed edges added to the cells' paddings and the table's margins
// so that every line of text sits where it did, font properties that say what
// their absence says left out of the cells' formats (Qt copies a cell's format
// for each padding it reads), and the values replaced or left out kept in each
// format it changed. The view paints the grid lines itself.
//
// The form never leaves the view: every writer reads formats through
// storedFormat(), which gives back the format exactly as it was written.
namespace TableGridForm {

// How a collapsed-border table is built: as stored, or in the drawn-grid form
// a note view shows it in.
enum class TableForm { Stored, DrawnGrid };

// Puts every collapsed-border table of the document that overlaps the range
// [from, to] into the drawn-grid form, nested tables included; tables already
// in it stay as they are. Qt files new tables under their frames only when
// the outermost edit block ends, so call it after that.
void showDrawnGrids(QTextDocument *document, int from = 0, int to = INT_MAX);

// A collapsed-border table as stored, described before it is built, so that a
// reader or the table commands can build it in the drawn-grid form at once: its format, its size,
// and each cell where it starts with its stored format. Cells whose formats
// share a key have the same format.
struct StoredTable {
    struct Cell {
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
        int key = 0;
        QTextCharFormat format;
    };
    QTextTableFormat format;
    int rows = 0;
    int columns = 0;
    std::vector<Cell> cells;
};

struct ShownTable {
    QTextTableFormat format;
    // In the order of the description's cells.
    std::vector<QTextCharFormat> cellFormats;
};

// The drawn-grid form of a described table, shown in a document whose default
// font is `defaultFont`; nothing for a table shown as it is stored.
std::optional<ShownTable> drawnGrid(const StoredTable &table, const QFont &defaultFont);

// Whether the table is held in the drawn-grid form.
bool isDrawnGrid(const QTextTable *table);

// The format as written: the values the drawn-grid form replaced put back,
// and the font properties it left out unless the format has had them set
// since (a font change of an empty cell). Any other format is returned as it is.
QTextFormat storedFormat(const QTextFormat &format);

// Gives every table of the document its stored form again (for copies handed
// to writers that read formats on their own, such as Qt's HTML export).
// Whether any table was in the drawn-grid form.
bool restoreStoredForms(QTextDocument *document);

// One edge of a cell as the stored table draws it: Qt's collapsed-border
// rules (the wider of the two cells' edges wins). No style: nothing is drawn.
struct Edge {
    double width = 0;
    QBrush brush;
    int style = 0; // QTextFrameFormat::BorderStyle
};

// The edges of a drawn-grid table's cells as its stored formats resolve
// them; each format is read once however many cells share it.
class GridEdges {
public:
    explicit GridEdges(QTextTable *table);
    ~GridEdges();
    GridEdges(const GridEdges &) = delete;
    GridEdges &operator=(const GridEdges &) = delete;

    // The edges of `cell` (top, right, bottom, left), each resolved against
    // its neighbour on that side.
    std::array<Edge, 4> edges(const QTextTableCell &cell);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace TableGridForm
