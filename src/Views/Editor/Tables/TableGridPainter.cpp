#include "Views/Editor/Tables/TableGridPainter.h"

#include "Models/Tables/TableGridForm.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace TableGridPainter {

namespace {

enum Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };

// Where a cell's content begins, in document coordinates: its first
// paragraph's place, or a nested frame's where the cell starts with one.
std::optional<QPointF> contentOrigin(QAbstractTextDocumentLayout *layout, const QTextTableCell &cell)
{
    const QTextFrame::iterator first = cell.begin();
    if (first.atEnd())
        return std::nullopt;
    if (QTextFrame *frame = first.currentFrame())
        return layout->frameBoundingRect(frame).topLeft();
    const QTextBlock block = first.currentBlock();
    if (!block.isValid() || !block.layout())
        return std::nullopt;
    const QRectF rect = layout->blockBoundingRect(block);
    return QPointF(rect.left(), rect.top() - block.blockFormat().topMargin());
}

// The rect a frame's content is drawn in. Qt adds a frame's padding twice on
// the right and below, so a drawn-grid table, whose padding is negative, has
// its last column reach past the frame Qt reports.
QRectF drawnRect(QAbstractTextDocumentLayout *layout, QTextFrame *frame)
{
    return layout->frameBoundingRect(frame).adjusted(0, 0, std::max(0.0, -frame->frameFormat().padding()), 0);
}

// The lines between a table's columns and rows as Qt placed the cells: the
// left (top) of each column (row), and the right (bottom) of the last. Rows
// are found as they are asked for, so a long table costs what is shown.
class TableLines {
public:
    TableLines(QAbstractTextDocumentLayout *layout, QTextTable *table, const QRectF &frame)
        : m_layout(layout)
        , m_table(table)
        , m_format(table->format())
        , m_frame(frame)
        , m_rows(std::size_t(table->rows()) + 1, std::nan(""))
    {
        const int columnCount = table->columns();
        m_columns.assign(std::size_t(columnCount) + 1, std::nan(""));
        for (int column = 0; column < columnCount; ++column) {
            double &left = m_columns[std::size_t(column)];
            for (int row = 0; row < table->rows() && std::isnan(left); ++row) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.column() != column)
                    continue;
                if (const std::optional<QPointF> origin = contentOrigin(layout, cell))
                    left = origin->x() - padding(cell.format(), QTextFormat::TableCellLeftPadding);
            }
            // A column every cell of which spans into it from the left.
            if (std::isnan(left))
                left = column > 0 ? m_columns[std::size_t(column - 1)]
                                  : frame.left() + m_format.leftMargin() + m_format.padding();
        }
        m_columns.back() = lastColumnRight();
        m_rows.back() = lastRowBottom();
    }

    double column(int index) const { return m_columns[std::size_t(index)]; }

    double row(int index)
    {
        double &top = m_rows[std::size_t(index)];
        if (!std::isnan(top))
            return top;
        for (int column = 0; column < m_table->columns() && std::isnan(top); ++column) {
            const QTextTableCell cell = m_table->cellAt(index, column);
            if (cell.row() != index || cell.column() != column)
                continue;
            const QTextCharFormat format = cell.format();
            const QTextCharFormat::VerticalAlignment placed = format.verticalAlignment();
            if (placed != QTextCharFormat::AlignNormal && placed != QTextCharFormat::AlignTop)
                continue;
            if (const std::optional<QPointF> origin = contentOrigin(m_layout, cell))
                top = origin->y() - padding(format, QTextFormat::TableCellTopPadding);
        }
        // A row no cell starts at the top of (all centred, or spanned into).
        if (std::isnan(top))
            top = index > 0 ? row(index - 1) : m_frame.top() + m_format.topMargin() + m_format.padding();
        return top;
    }

    // The first row whose bottom line is at or below `y`.
    int firstRowReaching(double y)
    {
        int low = 0;
        int high = m_table->rows() - 1;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (row(middle + 1) < y)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

private:
    // A cell's padding on one side: its own, or else the table's.
    double padding(const QTextCharFormat &format, QTextFormat::Property side) const
    {
        return format.hasProperty(side) ? format.doubleProperty(side) : m_format.cellPadding();
    }

    // The right of the last column: where a cell's first paragraph there may
    // run to, past its margin and the cell's padding.
    double lastColumnRight() const
    {
        const int column = m_table->columns() - 1;
        for (int row = 0; row < m_table->rows(); ++row) {
            const QTextTableCell cell = m_table->cellAt(row, column);
            const QTextBlock block = cell.begin().currentBlock();
            if (cell.row() != row || !block.isValid() || !block.layout() || block.layout()->lineCount() == 0)
                continue;
            const QTextLine line = block.layout()->lineAt(0);
            return m_layout->blockBoundingRect(block).left() + line.x() + line.width()
                   + block.blockFormat().rightMargin()
                   + padding(cell.format(), QTextFormat::TableCellRightPadding);
        }
        return m_frame.right() - m_format.rightMargin() - 2 * m_format.padding();
    }

    // The bottom of the last row: its tallest cell, rounded as Qt rounds
    // row heights.
    double lastRowBottom()
    {
        const int rowCount = m_table->rows();
        double bottom = std::nan("");
        for (int column = 0; column < m_table->columns(); ++column) {
            const QTextTableCell cell = m_table->cellAt(rowCount - 1, column);
            if (cell.column() != column)
                continue;
            const QTextCharFormat format = cell.format();
            const QTextCharFormat::VerticalAlignment placed = format.verticalAlignment();
            if (placed != QTextCharFormat::AlignNormal && placed != QTextCharFormat::AlignTop)
                continue;
            QTextFrame::iterator last = cell.end();
            --last;
            double contentBottom = 0;
            if (QTextFrame *frame = last.currentFrame()) {
                contentBottom = m_layout->frameBoundingRect(frame).bottom();
            } else if (const QTextBlock block = last.currentBlock(); block.isValid() && block.layout()) {
                contentBottom = m_layout->blockBoundingRect(block).bottom() + block.blockFormat().bottomMargin();
            } else {
                continue;
            }
            const double top = row(cell.row());
            const double height =
                std::floor(contentBottom - top + padding(format, QTextFormat::TableCellBottomPadding) + 0.5);
            bottom = std::isnan(bottom) ? top + height : std::max(bottom, top + height);
        }
        return std::isnan(bottom) ? m_frame.bottom() - m_format.bottomMargin() - 2 * m_format.padding() : bottom;
    }

    QAbstractTextDocumentLayout *m_layout;
    QTextTable *m_table;
    QTextTableFormat m_format;
    QRectF m_frame;
    std::vector<double> m_columns;
    std::vector<double> m_rows;
};

void drawEdge(QPainter *painter, const QRectF &rect, const TableGridForm::Edge &edge, bool horizontal)
{
    if (edge.width <= 0 || edge.style == QTextFrameFormat::BorderStyle_None || rect.isEmpty())
        return;
    const QBrush brush = edge.brush.style() == Qt::NoBrush ? QBrush(Qt::black) : edge.brush;
    if (edge.style == QTextFrameFormat::BorderStyle_Dotted || edge.style == QTextFrameFormat::BorderStyle_Dashed
        || edge.style == QTextFrameFormat::BorderStyle_DotDash
        || edge.style == QTextFrameFormat::BorderStyle_DotDotDash) {
        QPen pen(brush, edge.width,
                 edge.style == QTextFrameFormat::BorderStyle_Dotted   ? Qt::DotLine
                 : edge.style == QTextFrameFormat::BorderStyle_Dashed ? Qt::DashLine
                 : edge.style == QTextFrameFormat::BorderStyle_DotDash ? Qt::DashDotLine
                                                                      : Qt::DashDotDotLine,
                 Qt::FlatCap);
        painter->setPen(pen);
        const QPointF center = rect.center();
        if (horizontal)
            painter->drawLine(QPointF(rect.left(), center.y()), QPointF(rect.right(), center.y()));
        else
            painter->drawLine(QPointF(center.x(), rect.top()), QPointF(center.x(), rect.bottom()));
        painter->setPen(Qt::NoPen);
        return;
    }
    painter->fillRect(rect, brush);
}

// Each cell's four edges where Qt draws collapsed ones: the top and left
// edge just outside the cell, the bottom and right just inside, the two
// halves of a shared line side by side.
void paintTable(QPainter *painter, QAbstractTextDocumentLayout *layout, QTextTable *table, const QRectF &exposed)
{
    const QRectF frame = layout->frameBoundingRect(table);
    if (!drawnRect(layout, table).intersects(exposed))
        return;
    TableLines lines(layout, table, frame);
    TableGridForm::GridEdges edges(table);
    const int rowCount = table->rows();
    const int columnCount = table->columns();
    // A cell spanning rows from above the exposed part is drawn from its own row.
    int first = lines.firstRowReaching(exposed.top() - 4);
    for (int column = 0; column < columnCount; ++column)
        first = std::min(first, table->cellAt(first, column).row());
    for (int row = first; row < rowCount; ++row) {
        const double top = lines.row(row);
        if (top > exposed.bottom() + 4)
            break;
        for (int column = 0; column < columnCount; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            const double bottom = lines.row(row + cell.rowSpan());
            const double left = lines.column(column);
            const double right = lines.column(column + cell.columnSpan());
            const std::array<TableGridForm::Edge, 4> cellEdges = edges.edges(cell);
            for (int side = Top; side <= Left; ++side) {
                const TableGridForm::Edge &edge = cellEdges[std::size_t(side)];
                const double outside = std::ceil(edge.width / 2);
                const double inside = edge.width - std::floor(edge.width / 2);
                switch (side) {
                case Top:
                    drawEdge(painter, QRectF(left - outside, top - outside, right - left + outside, edge.width), edge,
                             true);
                    break;
                case Bottom:
                    drawEdge(painter, QRectF(left - outside, bottom - inside, right - left + outside, edge.width), edge,
                             true);
                    break;
                case Left:
                    drawEdge(painter, QRectF(left - outside, top - outside, edge.width, bottom - top + outside), edge,
                             false);
                    break;
                default:
                    drawEdge(painter, QRectF(right - inside, top - outside, edge.width, bottom - top + outside), edge,
                             false);
                    break;
                }
            }
        }
    }
}

void paintFrame(QPainter *painter, QAbstractTextDocumentLayout *layout, QTextFrame *frame, const QRectF &exposed)
{
    for (QTextFrame *child : frame->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(child);
        if (table && TableGridForm::isDrawnGrid(table))
            paintTable(painter, layout, table, exposed);
        if (!child->childFrames().isEmpty() && drawnRect(layout, child).intersects(exposed))
            paintFrame(painter, layout, child, exposed);
    }
}

} // namespace

void paint(QPainter *painter, QTextDocument *document, const QRectF &exposed)
{
    if (!document || document->rootFrame()->childFrames().isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    paintFrame(painter, document->documentLayout(), document->rootFrame(), exposed);
    painter->restore();
}

} // namespace TableGridPainter
