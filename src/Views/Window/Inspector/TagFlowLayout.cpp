/*
 * Arranges child items in wrapping rows, with one walk serving both measuring and placing. The
 * preferred size and the height for a width run it through sizeThatFits() without moving anything,
 * and setGeometry() runs it again to place the items, so the reported height and the actual rows
 * follow the same rule. The layout owns its items but not their widgets; setWidgets() swaps the
 * item list while reusing the items of widgets that stay.
 */
#include "TagFlowLayout.h"

#include <QHash>
#include <QWidget>

#include <algorithm>
#include <cmath>

TagFlowLayout::TagFlowLayout(double rowSpacing, double columnSpacing, QWidget *parent)
    : QLayout(parent), m_rowSpacing(rowSpacing), m_columnSpacing(columnSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TagFlowLayout::~TagFlowLayout()
{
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
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *TagFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void TagFlowLayout::setWidgets(const QList<QWidget *> &widgets)
{
    // take() below removes each reused item, so what is left in this map belongs to widgets no
    // longer wanted. Each widget should be passed once, as a repeat would find no item and get a
    // second one.
    QHash<QWidget *, QLayoutItem *> held;
    held.reserve(m_items.size());
    QList<QLayoutItem *> others;
    for (QLayoutItem *item : std::as_const(m_items)) {
        if (item->widget())
            held.insert(item->widget(), item);
        else
            others.append(item);
    }
    QList<QLayoutItem *> items;
    items.reserve(widgets.size());
    for (QWidget *widget : widgets) {
        QLayoutItem *item = held.take(widget);
        if (!item) {
            addChildWidget(widget);
            item = new QWidgetItemV2(widget);
        }
        items.append(item);
    }
    qDeleteAll(held);
    qDeleteAll(others);
    m_items = std::move(items);
    invalidate();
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
    // Rounded up so that fractional spacing does not cut the last row.
    return int(std::ceil(sizeThatFits(double(width)).height()));
}

QSize TagFlowLayout::sizeHint() const
{
    const QSizeF size = sizeThatFits(std::nullopt);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QSize TagFlowLayout::minimumSize() const
{
    // As narrow as the widest item; the height follows heightForWidth.
    int width = 0;
    for (const QLayoutItem *item : m_items)
        width = std::max(width, item->sizeHint().width());
    // Items 80 and 260 wide give 200, not 260, so one long item cannot force the parent wider.
    return {std::min(width, unproposedWidth), 0};
}

void TagFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // QRectF puts its right edge at left + width, so placing wraps at the same edge as measuring.
    walk(QRectF(rect), true);
}

QSizeF TagFlowLayout::sizeThatFits(std::optional<double> proposedWidth) const
{
    const double width = proposedWidth.value_or(double(unproposedWidth));
    const double height = walk(QRectF(0, 0, width, 0), false);
    return {width, std::max(0.0, height)};
}

double TagFlowLayout::walk(const QRectF &bounds, bool place) const
{
    double x = bounds.left();
    double y = bounds.top();
    double rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize ideal = item->sizeHint();
        const double w = ideal.width();
        const double h = ideal.height();
        // With width 200, spacing 6 and items 90, 90 and 50 wide, the third would start at 192 and
        // end at 242, so it wraps. The spacing after an item does not count against the edge.
        if (x > bounds.left() && x + w > bounds.right()) {
            x = bounds.left();
            y += rowHeight + m_rowSpacing;
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(int(std::lround(x)), int(std::lround(y)), ideal.width(), ideal.height()));
        x += w + m_columnSpacing;
        rowHeight = std::max(rowHeight, h);
    }
    return y + rowHeight - bounds.top();
}
