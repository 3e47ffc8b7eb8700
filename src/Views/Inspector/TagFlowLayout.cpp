/*
 * Lays items out from left to right and wraps them into rows. Measuring and placing share
 * arrange(), so the height reported for a width matches the rows that setGeometry() produces.
 */
#include "TagFlowLayout.h"

#include <QWidget>

TagFlowLayout::TagFlowLayout(QWidget *parent, int rowSpacing, int columnSpacing)
    : QLayout(parent), m_rowSpacing(rowSpacing), m_columnSpacing(columnSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TagFlowLayout::~TagFlowLayout()
{
    // The layout owns its items; takeAt() returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TagFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int TagFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *TagFlowLayout::itemAt(int index) const
{
    // Gives null for an index out of range, which Qt relies on when it walks a layout.
    return m_items.value(index);
}

QLayoutItem *TagFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations TagFlowLayout::expandingDirections() const
{
    return {};
}

bool TagFlowLayout::hasHeightForWidth() const
{
    return true;
}

int TagFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), true);
}

// Takes the largest item, not the sum, so the layout can shrink to one item per row: 40x20 and
// 90x24 give 90x24 plus margins.
QSize TagFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize TagFlowLayout::sizeHint() const
{
    return minimumSize();
}

void TagFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, false);
}

// With width 100, no margins, spacings of 6 and 4, and items 40, 50 and 30 wide and 20 high, the
// second ends at 96 and fits, the third would end at 132 and wraps to y 24, and the result is 44.
int TagFlowLayout::arrange(const QRect &rect, bool measureOnly) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // A chip wider than the row gets a row of its own.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_rowSpacing;
            rowHeight = 0;
        }
        if (!measureOnly)
            item->setGeometry(QRect(QPoint(x, y), QSize(std::min(size.width(), std::max(area.width(), 1)), size.height())));
        // Advances by the full width even if the item was narrowed, so whatever follows an
        // oversized item wraps.
        x += size.width() + m_columnSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
