/*
 * Lays out, measures and paints lists of wrapped text rows at their full height, leaving the
 * scrolling to an outer area. setRows() passes the rows to the model, drops the cached heights and
 * fixes the view's height to their sum; a change of width does the same measuring again. The
 * delegate takes its size hints from that cache and paints straight from the model's rows.
 * Measuring and painting must agree, so both go through wrappedLines(), textWidth() and the same
 * two fonts: a change to the spacing or the order of lines in one needs the same change in the
 * other.
 */
#include "InspectorRowList.h"

#include "InspectorCards.h"

#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int rowSpacing = 8;
constexpr int markerWidth = 12;
constexpr int markerGap = 8;
constexpr int lineGap = 2;

QFont titleFont()
{
    return SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold);
}

QFont detailFont()
{
    return SemanticFont::font(SemanticFont::Role::caption2);
}

// The lines of `text` wrapped at `width`, at most `maxLines`, the last one
// elided when text remains.
QStringList wrappedLines(const QString &fullText, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (fullText.isEmpty() || maxLines <= 0 || width <= 0)
        return lines;
    // No line of the inspector holds this many characters, so the text past
    // them is never shown: a long annotation is laid out only this far.
    const qsizetype shownLength = qsizetype(maxLines + 1) * 400;
    // For three lines the limit is (3 + 1) × 400 = 1600 characters, one line more than is shown,
    // so the elision still sees that text remains.
    const QString text = fullText.size() > shownLength ? fullText.left(shownLength) : fullText;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // This is the last line allowed. With maxLines 2, one line is already stored when the
        // second is created, 1 + 1 == 2, and everything from its start on is elided into it.
        if (lines.size() + 1 == maxLines) {
            // Line breaks in the remainder are folded to spaces, so later paragraphs run on in the
            // elided line.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int lineCount(const QString &text, const QFont &font, int width, int maxLines)
{
    return int(wrappedLines(text, font, width, maxLines).size());
}

int textWidth(int rowWidth)
{
    // The marker column takes 12 + 8 = 20, so a row 200 wide leaves 180 for text. The floor of 20
    // keeps the width positive for rows narrower than 40, as wrappedLines() returns nothing at
    // zero or less.
    return std::max(20, rowWidth - markerWidth - markerGap);
}

class InspectorRowDelegate final : public QStyledItemDelegate {
public:
    explicit InspectorRowDelegate(InspectorRowListView *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {m_view->viewport()->width(), m_view->cachedRowHeight(index.row())};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const InspectorListRow &row = m_view->rowModel()->rows().at(index.row());
        const QPalette &palette = m_view->palette();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The gap below the row is part of the item's rectangle but not of its painted area, so
        // the hover shape ends before it.
        const QRect area = option.rect.adjusted(0, 0, 0, -rowSpacing);
        if (option.state & QStyle::State_MouseOver) {
            QPainterPath hover;
            hover.addRoundedRect(QRectF(area).adjusted(-4, -2, 4, 2), 6, 6);
            painter->fillPath(hover, InspectorCards::paneOverlay(palette, 0.05));
        }
        const QColor secondary = InspectorCards::toneColor(palette, InspectorCards::Tone::secondary);
        if (row.showsDot) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(row.dotColor.value_or(secondary));
            painter->drawEllipse(QRectF(area.left(), area.top() + 5, 8, 8));
        } else if (!row.leadingSymbol.isEmpty()) {
            SystemSymbolIcons::icon(row.leadingSymbol).paint(painter, QRect(area.left(), area.top() + 2, markerWidth, markerWidth));
        }
        const int x = area.left() + markerWidth + markerGap;
        const int width = textWidth(area.width());
        int y = area.top();
        // `y` is captured by reference and moves down with each line, so every block starts where
        // the one before it ended, plus lineGap.
        const auto drawLines = [&](const QStringList &lines, const QFont &font, const QColor &color, int indent) {
            painter->setFont(font);
            painter->setPen(color);
            const QFontMetrics metrics(font);
            for (const QString &line : lines) {
                painter->drawText(QRect(x + indent, y, width - indent, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
                y += metrics.height();
            }
            y += lineGap;
        };
        drawLines(wrappedLines(row.title, titleFont(), width, row.titleLines), titleFont(), palette.color(QPalette::WindowText), 0);
        if (!row.detail.isEmpty())
            drawLines(wrappedLines(row.detail, detailFont(), width, row.detailLines), detailFont(), secondary, 0);
        if (!row.linkTitle.isEmpty()) {
            // The symbol is a square as high as one detail line. The link text gives up that width
            // and 4 more, both when it is elided and when it is drawn.
            const int symbol = QFontMetrics(detailFont()).height();
            SystemSymbolIcons::icon(QStringLiteral("link")).paint(painter, QRect(x, y, symbol, symbol));
            drawLines(wrappedLines(row.linkTitle, detailFont(), width - symbol - 4, 1), detailFont(), secondary, symbol + 4);
        }
        painter->restore();
    }

private:
    InspectorRowListView *m_view;
};

} // namespace

bool InspectorRowListModel::setRows(QList<InspectorListRow> rows)
{
    // Equal rows cause no reset, which would make the view lay out all of its items again. The
    // result tells the view whether its measured heights still hold.
    if (rows == m_rows)
        return false;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    return true;
}

int InspectorRowListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InspectorRowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const InspectorListRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        // A row with all its parts reads "title, detail, link"; empty parts leave no stray comma.
        // The delegate doesn't use this text, it paints from rows().
        QStringList parts{row.title};
        if (!row.detail.isEmpty())
            parts.append(row.detail);
        if (!row.linkTitle.isEmpty())
            parts.append(row.linkTitle);
        return parts.join(QStringLiteral(", "));
    }
    case rowIDRole:
        return row.id;
    default:
        return {};
    }
}

InspectorRowListView::InspectorRowListView(const QString &accessibleName, QWidget *parent)
    : QListView(parent), m_model(new InspectorRowListModel(this))
{
    setAccessibleName(accessibleName);
    setModel(m_model);
    setItemDelegate(new InspectorRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Its height is fixed to its rows at its width whenever either changes,
    // so layouts never ask it to measure at trial widths.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        emit rowActivated(index.data(InspectorRowListModel::rowIDRole).toString());
    });
    // For a scroll area the position arrives in viewport coordinates, which is why it goes to
    // indexAt() as it is and is mapped to the screen through the viewport. A click below the last
    // row or beside one has no valid index and asks for no menu.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = indexAt(pos);
        if (index.isValid())
            emit rowContextMenuRequested(index.data(InspectorRowListModel::rowIDRole).toString(), viewport()->mapToGlobal(pos));
    });
}

void InspectorRowListView::setRows(QList<InspectorListRow> rows)
{
    if (!m_model->setRows(std::move(rows)))
        return;
    // No real width equals -1, so the next measure() runs even at an unchanged width. This has to
    // come before heightForWidth(), which would otherwise return the height of the old rows.
    m_cachedWidth = -1;
    updateGeometry();
    setFixedHeight(heightForWidth(width()));
}

QRect InspectorRowListView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

int InspectorRowListView::rowHeight(const InspectorListRow &row, int width)
{
    // Mirrors paint(): title, detail and link each add their lines and one lineGap, and the link
    // counts as a single line because it is painted with a limit of one.
    const int textAt = textWidth(width);
    const QFontMetrics title(titleFont());
    const QFontMetrics detail(detailFont());
    int height = lineCount(row.title, titleFont(), textAt, row.titleLines) * title.height() + lineGap;
    if (!row.detail.isEmpty())
        height += lineCount(row.detail, detailFont(), textAt, row.detailLines) * detail.height() + lineGap;
    if (!row.linkTitle.isEmpty())
        height += detail.height() + lineGap;
    // 14 is where the 12-high symbol ends when drawn 2 below the top. A row with no text comes to
    // 0 + 2, is raised to 14 and takes 14 + 8 = 22.
    return std::max(height, 14) + rowSpacing;
}

void InspectorRowListView::measure(int width) const
{
    // The cache holds a single width: asking at another one measures every row again and forgets
    // the first.
    if (width == m_cachedWidth)
        return;
    m_rowHeights.clear();
    m_rowHeights.reserve(m_model->rows().size());
    int total = 0;
    for (const InspectorListRow &row : m_model->rows()) {
        m_rowHeights.append(rowHeight(row, width));
        total += m_rowHeights.last();
    }
    m_cachedWidth = width;
    m_cachedHeight = total;
}

int InspectorRowListView::heightForWidth(int width) const
{
    measure(width);
    return m_cachedHeight;
}

int InspectorRowListView::cachedRowHeight(int row) const
{
    measure(viewport()->width());
    // value() gives 0 for a row outside the measured list, where at() would assert.
    return m_rowHeights.value(row);
}

QSize InspectorRowListView::sizeHint() const
{
    // The height was fixed by setRows() or resizeEvent(), so it is reported as it stands and
    // nothing is measured.
    return {200, height()};
}

QSize InspectorRowListView::minimumSizeHint() const
{
    return {60, 0};
}

void InspectorRowListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // setFixedHeight() can bring a further resize event. That one has the same width and stops
    // here, so the two don't chase each other.
    if (event->size().width() != event->oldSize().width()) {
        setFixedHeight(heightForWidth(event->size().width()));
        // The item rectangles were laid out with the old row heights, so the view must ask the
        // delegate for sizes again.
        scheduleDelayedItemsLayout();
    }
}
