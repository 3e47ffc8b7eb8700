#include "Models/Tables/TableGridForm.h"

#include "Utilities/Formatting/TextFormatProperties.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

namespace TableGridForm {

namespace {

constexpr int replaced = TextFormatProperties::ReplacedByDrawnGrid;

enum Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };

constexpr std::array<int, 4> paddingProperty = {QTextFormat::TableCellTopPadding, QTextFormat::TableCellRightPadding,
                                                QTextFormat::TableCellBottomPadding, QTextFormat::TableCellLeftPadding};
constexpr std::array<int, 4> borderProperty = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellRightBorder,
                                               QTextFormat::TableCellBottomBorder, QTextFormat::TableCellLeftBorder};
constexpr std::array<int, 4> styleProperty = {QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellRightBorderStyle,
                                              QTextFormat::TableCellBottomBorderStyle,
                                              QTextFormat::TableCellLeftBorderStyle};
constexpr std::array<int, 4> brushProperty = {QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellRightBorderBrush,
                                              QTextFormat::TableCellBottomBorderBrush,
                                              QTextFormat::TableCellLeftBorderBrush};
constexpr std::array<int, 4> marginProperty = {QTextFormat::FrameTopMargin, QTextFormat::FrameRightMargin,
                                               QTextFormat::FrameBottomMargin, QTextFormat::FrameLeftMargin};

// Font properties a cell's format may leave out in the drawn-grid form where
// the document's default font, which Qt fills an absent one from, has the
// same value: Qt copies a cell's whole format for every padding and span it
// reads while laying the table out, so each property left out makes that
// cheaper. A format may gain one of them later (a font change of an empty
// cell); the stored form then keeps the new value. The first three are read
// only as part of the font; the others are also read on their own (italic,
// underline), so they are left out only where their absence reads the same.
constexpr std::array<int, 16> omittedFontProperty = {
    QTextFormat::FontStyleHint, QTextFormat::FontStyleStrategy, QTextFormat::FontKerning,
    QTextFormat::FontCapitalization, QTextFormat::FontLetterSpacing,     QTextFormat::FontWordSpacing,
    QTextFormat::FontHintingPreference, QTextFormat::FontStyleName,   QTextFormat::FontLetterSpacingType,
    QTextFormat::FontStretch,        QTextFormat::FontItalic,            QTextFormat::FontUnderline,
    QTextFormat::FontOverline,       QTextFormat::FontStrikeOut,         QTextFormat::FontFixedPitch,
    QTextFormat::TextUnderlineStyle};

bool isOmittedFontProperty(int property)
{
    return std::find(omittedFontProperty.begin(), omittedFontProperty.end(), property) != omittedFontProperty.end();
}

bool isReadOnlyInFont(int property)
{
    return property == QTextFormat::FontStyleHint || property == QTextFormat::FontStyleStrategy
           || property == QTextFormat::FontKerning;
}

// Whether Qt's readers take the value for an absent property: false, zero or
// an empty text.
bool readsAsAbsent(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
        return value.toInt() == 0;
    case QMetaType::Double:
        return value.toDouble() == 0;
    case QMetaType::QString:
        return value.toString().isEmpty();
    default:
        return false;
    }
}

int opposite(int side)
{
    return (side + 2) % 4;
}

// Qt's order of edges competing for one line: the wider, then the more
// explicit; between equals the upper or left cell's edge.
enum EdgeClass { None = 0, Grid = 1, TableBorder = 2, Explicit = 3 };

struct RankedEdge {
    Edge edge;
    int edgeClass = None;
    int side = Top;

    bool operator<(const RankedEdge &other) const
    {
        if (edge.width != other.edge.width)
            return edge.width < other.edge.width;
        if (edgeClass != other.edgeClass)
            return edgeClass < other.edgeClass;
        return (side == Top && other.side == Bottom) || (side == Left && other.side == Right);
    }
};

// What a stored cell format asks of its four edges, before its neighbours
// are considered; formats are shared between cells, so they are read once.
struct FormatEdges {
    std::array<RankedEdge, 4> explicitEdges;
    std::array<bool, 4> hasStyle = {false, false, false, false};

    static FormatEdges of(const QTextFormat &stored)
    {
        FormatEdges edges;
        for (int side = Top; side <= Left; ++side) {
            const std::size_t s = std::size_t(side);
            if (!stored.hasProperty(styleProperty[s]))
                continue;
            edges.hasStyle[s] = true;
            RankedEdge &ranked = edges.explicitEdges[s];
            ranked.edgeClass = Explicit;
            ranked.edge.width = stored.hasProperty(borderProperty[s]) ? stored.doubleProperty(borderProperty[s]) : 3;
            ranked.edge.brush = stored.brushProperty(brushProperty[s]);
            ranked.edge.style = stored.intProperty(styleProperty[s]);
        }
        return edges;
    }
};

// A cell's place in its table, read once: Qt reads a cell's row and spans
// by searching the table and copying its format each time.
struct Place {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;

    static Place of(const QTextTableCell &cell)
    {
        const QTextCharFormat format = cell.format();
        return {cell.row(), cell.column(), std::max(1, format.tableCellRowSpan()),
                std::max(1, format.tableCellColumnSpan())};
    }
};

// Resolves collapsed edges as Qt does. Where the cells' stored formats come
// from is left to the subclass: a table in a document, read lazily as it is
// painted, or one described before it is built.
class EdgeResolver {
public:
    EdgeResolver(const QTextTableFormat &stored, int rows, int columns)
        : m_stored(stored)
        , m_rows(rows)
        , m_columns(columns)
    {
    }
    virtual ~EdgeResolver() = default;

    // The edge a cell's own format asks for on one side.
    RankedEdge cellEdge(const FormatEdges *own, const Place &place, int side) const
    {
        const bool outermost = (side == Top && place.row == 0) || (side == Left && place.column == 0)
                               || (side == Bottom && place.row + place.rowSpan >= m_rows)
                               || (side == Right && place.column + place.columnSpan >= m_columns);
        return edgeOf(own, side, outermost);
    }

    // The edge between a cell and its neighbour on one side, as Qt resolves
    // a collapsed edge (the third cell Qt checks where spans do not line up
    // is left out: it only widens a line by the other's width).
    Edge resolve(const FormatEdges *own, const Place &place, int side)
    {
        const RankedEdge ownEdge = cellEdge(own, place, side);
        int row = place.row;
        int column = place.column;
        switch (side) {
        case Top:
            --row;
            break;
        case Bottom:
            row += place.rowSpan;
            break;
        case Left:
            --column;
            break;
        default:
            column += place.columnSpan;
            break;
        }
        if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
            return ownEdge.edge;
        // The neighbour's edge facing this cell is never on the table's outside.
        const RankedEdge other = edgeOf(edgesAt(row, column), opposite(side), false);
        return std::max(ownEdge, other).edge;
    }

protected:
    // The stored edges of the cell covering a grid position; null for none.
    virtual const FormatEdges *edgesAt(int row, int column) = 0;

    // The edges of the cells whose formats share `key`, read from the stored
    // format `read` gives the first time.
    template <typename Read>
    const FormatEdges &edgesOf(int key, Read read)
    {
        const auto known = m_formats.find(key);
        if (known != m_formats.end())
            return known->second;
        return m_formats.emplace(key, FormatEdges::of(read())).first->second;
    }

private:
    RankedEdge edgeOf(const FormatEdges *edges, int side, bool outermost) const
    {
        RankedEdge ranked;
        ranked.side = side;
        if (!edges)
            return ranked;
        if (edges->hasStyle[std::size_t(side)]) {
            ranked = edges->explicitEdges[std::size_t(side)];
            ranked.side = side;
            return ranked;
        }
        if (m_stored.border() >= 1) {
            ranked.edgeClass = outermost && m_stored.border() > 1 ? TableBorder : Grid;
            ranked.edge.width = ranked.edgeClass == TableBorder ? m_stored.border() : 1.0;
            ranked.edge.brush = m_stored.borderBrush();
            ranked.edge.style = QTextFrameFormat::BorderStyle_Solid;
        }
        return ranked;
    }

    QTextTableFormat m_stored;
    int m_rows;
    int m_columns;
    std::unordered_map<int, FormatEdges> m_formats;
};

// Edges read from a table in a document, a cell at a time.
class TableEdges : public EdgeResolver {
public:
    explicit TableEdges(QTextTable *table)
        : EdgeResolver(storedFormat(table->format()).toTableFormat(), table->rows(), table->columns())
        , m_table(table)
    {
    }

    const FormatEdges *edgesOf(const QTextTableCell &cell)
    {
        if (!cell.isValid())
            return nullptr;
        return &EdgeResolver::edgesOf(cell.tableCellFormatIndex(), [&cell] { return storedFormat(cell.format()); });
    }

protected:
    const FormatEdges *edgesAt(int row, int column) override { return edgesOf(m_table->cellAt(row, column)); }

private:
    QTextTable *m_table;
};

// Edges read from a table's description.
class DescribedEdges : public EdgeResolver {
public:
    explicit DescribedEdges(const StoredTable &table)
        : EdgeResolver(table.format, table.rows, table.columns)
        , m_table(table)
        , m_covering(std::size_t(table.rows) * std::size_t(table.columns), -1)
    {
        for (std::size_t i = 0; i < table.cells.size(); ++i) {
            const StoredTable::Cell &cell = table.cells[i];
            for (int row = cell.row; row < std::min(table.rows, cell.row + cell.rowSpan); ++row) {
                for (int column = cell.column; column < std::min(table.columns, cell.column + cell.columnSpan); ++column)
                    m_covering[std::size_t(row) * std::size_t(table.columns) + std::size_t(column)] = int(i);
            }
        }
    }

    const FormatEdges *edgesOf(std::size_t index)
    {
        const StoredTable::Cell &cell = m_table.cells[index];
        return &EdgeResolver::edgesOf(cell.key, [&cell] { return QTextFormat(cell.format); });
    }

protected:
    const FormatEdges *edgesAt(int row, int column) override
    {
        const int index = m_covering[std::size_t(row) * std::size_t(m_table.columns) + std::size_t(column)];
        return index < 0 ? nullptr : edgesOf(std::size_t(index));
    }

private:
    const StoredTable &m_table;
    std::vector<int> m_covering;
};

// Records the current value of `property` in `record` (an absent one as an
// invalid value) before it is changed.
void remember(QVariantList &record, const QTextFormat &format, int property)
{
    record << property << format.property(property);
}

// A cell's padding on each side in the drawn-grid form: its stored padding
// and half the width of its resolved edge there.
std::array<double, 4> shownPaddings(const QTextFormat &format, const QTextTableFormat &table,
                                    const std::array<double, 4> &widths)
{
    std::array<double, 4> paddings;
    for (std::size_t s = 0; s < 4; ++s) {
        const double padding = format.hasProperty(paddingProperty[s]) ? format.doubleProperty(paddingProperty[s])
                                                                       : table.cellPadding();
        paddings[s] = padding + widths[s] / 2;
    }
    return paddings;
}

// The padding most cell sides have, which the shown table holds for them.
double mostCommonPadding(const std::vector<std::array<double, 4>> &paddings)
{
    std::map<double, std::size_t> counts;
    for (const std::array<double, 4> &cell : paddings) {
        for (const double padding : cell)
            ++counts[padding];
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    return most == counts.end() ? 0 : most->first;
}

// A cell's format in the drawn-grid form, from its stored format and its
// shown paddings; a side whose padding is the table's own leaves it out, as
// Qt copies a cell's whole format for every padding and span it reads.
// `defaults` holds the document's default font as format properties: an
// omitted font property takes its value, so only properties equal to it are
// left out.
QTextCharFormat shownCellFormat(QTextCharFormat format, const std::array<double, 4> &paddings, double tablePadding,
                                const QTextCharFormat &defaults)
{
    QVariantList record;
    for (int side = Top; side <= Left; ++side) {
        const std::size_t s = std::size_t(side);
        for (const int property : {paddingProperty[s], borderProperty[s], styleProperty[s], brushProperty[s]})
            remember(record, format, property);
        if (paddings[s] == tablePadding)
            format.clearProperty(paddingProperty[s]);
        else
            format.setProperty(paddingProperty[s], paddings[s]);
        format.clearProperty(borderProperty[s]);
        format.clearProperty(styleProperty[s]);
        format.clearProperty(brushProperty[s]);
    }
    for (const int property : omittedFontProperty) {
        const QVariant value = format.property(property);
        if (!value.isValid() || (!isReadOnlyInFont(property) && !readsAsAbsent(value))
            || defaults.property(property) != value)
            continue;
        remember(record, format, property);
        format.clearProperty(property);
    }
    format.setProperty(replaced, record);
    return format;
}

// Qt rounds each column's width to whole pixels. Where the rounded widths add
// up to more than the table's width (at about one width in five for four or
// five equal columns) it takes the table for too wide and lays every cell out
// once more, at unbounded width with words broken anywhere, only to arrive at
// the same widths: a third pass over the whole table. It measures that excess
// against the widths plus the table's padding, so a negative padding, given
// back in the margins, lets the rounding through without moving a line: a
// pixel, or a quarter of one per column for wide tables (what the rounding
// adds up to). Only a table too wide by its contents past that slack is laid
// out again. The frame Qt reports, and so where a click counts as inside the
// table, ends that much short of the last column on the right; its height stays.
double roundingSlack(const QTextTableFormat &stored)
{
    return std::max(1.0, std::round(stored.columns() / 4.0));
}

// The table's border and its collapsed outer edges move into its margins,
// with the rounding slack; it holds the padding most cell sides have.
QTextTableFormat shownTableFormat(const QTextTableFormat &stored, const std::array<double, 4> &outer,
                                  double cellPadding)
{
    QTextTableFormat shown = stored;
    QVariantList record;
    for (const int property : {int(QTextFormat::TableBorderCollapse), int(QTextFormat::FrameBorder),
                               int(QTextFormat::TableCellSpacing), int(QTextFormat::FramePadding),
                               int(QTextFormat::TableCellPadding)})
        remember(record, stored, property);
    const double slack = roundingSlack(stored);
    // Qt adds the padding twice below the last row and once at every other side.
    const std::array<double, 4> margins = {stored.topMargin() + slack, stored.rightMargin() + slack,
                                           stored.bottomMargin() + 2 * slack, stored.leftMargin() + slack};
    for (int side = Top; side <= Left; ++side) {
        const std::size_t s = std::size_t(side);
        remember(record, stored, marginProperty[s]);
        // Qt rounds the outer half edges to whole pixels.
        shown.setProperty(marginProperty[s], margins[s] + stored.border() + std::floor(outer[s] / 2 + 0.5));
    }
    shown.setPadding(stored.padding() - slack);
    shown.setCellPadding(cellPadding);
    shown.clearProperty(QTextFormat::TableBorderCollapse);
    shown.clearProperty(QTextFormat::FrameBorder);
    shown.setCellSpacing(0);
    shown.setProperty(replaced, record);
    return shown;
}

// The table as it stands, its cells' formats read where they start.
StoredTable described(QTextTable *table)
{
    StoredTable stored;
    stored.format = table->format();
    stored.rows = table->rows();
    stored.columns = table->columns();
    for (int row = 0; row < stored.rows; ++row) {
        for (int column = 0; column < stored.columns; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            const QTextCharFormat format = cell.format();
            const int rowSpan = std::max(1, format.tableCellRowSpan());
            const int columnSpan = std::max(1, format.tableCellColumnSpan());
            // A merged cell is met at every position it covers; it counts at its first.
            if ((rowSpan > 1 || columnSpan > 1) && (cell.row() != row || cell.column() != column))
                continue;
            stored.cells.push_back({row, column, rowSpan, columnSpan, cell.tableCellFormatIndex(), format});
        }
    }
    return stored;
}

void showTable(QTextTable *table)
{
    if (!table->format().borderCollapse() || isDrawnGrid(table))
        return;
    const StoredTable stored = described(table);
    const std::optional<ShownTable> shown = drawnGrid(stored, table->document()->defaultFont());
    if (!shown)
        return;
    // Every cell's new format is worked out before any changes: the edges are
    // resolved from the stored formats.
    for (std::size_t i = 0; i < stored.cells.size(); ++i)
        table->cellAt(stored.cells[i].row, stored.cells[i].column).setFormat(shown->cellFormats[i]);
    table->setFormat(shown->format);
}

void collectTables(QTextFrame *frame, int from, int to, std::vector<QTextTable *> &tables)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (child->lastPosition() < from || child->firstPosition() > to)
            continue;
        if (auto *table = qobject_cast<QTextTable *>(child))
            tables.push_back(table);
        collectTables(child, from, to, tables);
    }
}

} // namespace

std::optional<ShownTable> drawnGrid(const StoredTable &stored, const QFont &defaultFont)
{
    if (!stored.format.borderCollapse() || stored.format.hasProperty(replaced))
        return std::nullopt;
    DescribedEdges resolver(stored);
    QTextCharFormat defaults;
    defaults.setFont(defaultFont, QTextCharFormat::FontPropertiesAll);

    std::vector<std::array<double, 4>> paddings;
    paddings.reserve(stored.cells.size());
    std::array<double, 4> outer = {0, 0, 0, 0};
    for (std::size_t i = 0; i < stored.cells.size(); ++i) {
        const StoredTable::Cell &cell = stored.cells[i];
        const Place place{cell.row, cell.column, cell.rowSpan, cell.columnSpan};
        const FormatEdges *own = resolver.edgesOf(i);
        std::array<double, 4> widths;
        for (int side = Top; side <= Left; ++side) {
            widths[std::size_t(side)] = resolver.resolve(own, place, side).width;
            const bool outside = (side == Top && cell.row == 0) || (side == Left && cell.column == 0)
                                 || (side == Bottom && cell.row + cell.rowSpan >= stored.rows)
                                 || (side == Right && cell.column + cell.columnSpan >= stored.columns);
            if (outside)
                outer[std::size_t(side)] =
                    std::max(outer[std::size_t(side)], resolver.cellEdge(own, place, side).edge.width);
        }
        paddings.push_back(shownPaddings(cell.format, stored.format, widths));
    }
    const double tablePadding = mostCommonPadding(paddings);

    // Cells alike share one format object, which Qt then finds at once.
    ShownTable shown;
    shown.cellFormats.reserve(stored.cells.size());
    std::map<std::pair<int, std::array<double, 4>>, QTextCharFormat> shownFormats;
    for (std::size_t i = 0; i < stored.cells.size(); ++i) {
        const auto key = std::make_pair(stored.cells[i].key, paddings[i]);
        auto found = shownFormats.find(key);
        if (found == shownFormats.end())
            found = shownFormats.emplace(key, shownCellFormat(stored.cells[i].format, paddings[i], tablePadding, defaults))
                        .first;
        shown.cellFormats.push_back(found->second);
    }
    shown.format = shownTableFormat(stored.format, outer, tablePadding);
    return shown;
}

void showDrawnGrids(QTextDocument *document, int from, int to)
{
    if (!document)
        return;
    std::vector<QTextTable *> tables;
    collectTables(document->rootFrame(), from, to, tables);
    for (QTextTable *table : tables)
        showTable(table);
}

bool isDrawnGrid(const QTextTable *table)
{
    return table && table->format().hasProperty(replaced);
}

QTextFormat storedFormat(const QTextFormat &format)
{
    const QVariant record = format.property(replaced);
    if (!record.isValid())
        return format;
    QTextFormat stored = format;
    const QVariantList values = record.toList();
    for (qsizetype i = 0; i + 1 < values.size(); i += 2) {
        const int property = values.at(i).toInt();
        if (!isOmittedFontProperty(property) || !format.hasProperty(property))
            stored.setProperty(property, values.at(i + 1));
    }
    stored.clearProperty(replaced);
    return stored;
}

bool restoreStoredForms(QTextDocument *document)
{
    if (!document)
        return false;
    std::vector<QTextTable *> tables;
    collectTables(document->rootFrame(), 0, INT_MAX, tables);
    bool restored = false;
    for (QTextTable *table : tables) {
        if (!isDrawnGrid(table))
            continue;
        restored = true;
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() == row && cell.column() == column)
                    cell.setFormat(storedFormat(cell.format()).toCharFormat());
            }
        }
        table->setFormat(storedFormat(table->format()).toTableFormat());
    }
    return restored;
}

struct GridEdges::Private {
    TableEdges resolver;
};

GridEdges::GridEdges(QTextTable *table)
    : d(new Private{TableEdges(table)})
{
}

GridEdges::~GridEdges() = default;

std::array<Edge, 4> GridEdges::edges(const QTextTableCell &cell)
{
    const Place place = Place::of(cell);
    const FormatEdges *own = d->resolver.edgesOf(cell);
    std::array<Edge, 4> edges;
    for (int side = Top; side <= Left; ++side)
        edges[std::size_t(side)] = d->resolver.resolve(own, place, side);
    return edges;
}

} // namespace TableGridForm
