/*
 * Keeps three pane widths that share the splitter's width, and moves the pane widgets and divider
 * handles to match. Changes of size, limits, collapse or divider position edit the stored items
 * and then call resolve, which lets SplitLayoutEngine fit the widths in a given order of giving
 * way. Changed widths are placed and reported at once through subviewsResized. The layoutPassed
 * signal comes later from the event loop, with requests made in the meantime merged into one pass.
 */
#include "ThreePaneSplitter.h"

#include "SplitDividerHandle.h"

#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

using SplitLayoutEngine::ItemLimits;

namespace {

// A run of resize events this close together is one live resize.
constexpr int liveResizeSettleMs = 150;

} // namespace

ThreePaneSplitter::ThreePaneSplitter(QWidget *parent) : QWidget(parent)
{
    for (int divider = 0; divider < 2; ++divider)
        m_handles[divider] = new SplitDividerHandle(this, divider);
    m_liveResizeTimer = new QTimer(this);
    m_liveResizeTimer->setSingleShot(true);
    m_liveResizeTimer->setInterval(liveResizeSettleMs);
    // Each resize event restarts the timer, so this runs once the run has ended. The extra pass
    // lets listeners act with inLiveResize false.
    connect(m_liveResizeTimer, &QTimer::timeout, this, [this] {
        m_liveResize = false;
        setNeedsLayout();
    });
}

ThreePaneSplitter::~ThreePaneSplitter() = default;

void ThreePaneSplitter::setPane(int index, QWidget *pane)
{
    Item &item = m_items.at(index);
    delete item.widget;
    item.widget = pane;
    if (pane) {
        pane->setParent(this);
        pane->show();
    }
    for (SplitDividerHandle *handle : m_handles)
        handle->raise();
    placeWidgets();
    setNeedsLayout();
}

QWidget *ThreePaneSplitter::pane(int index) const
{
    return m_items.at(index).widget;
}

int ThreePaneSplitter::paneCount() const
{
    // A QPointer turns null when its widget is destroyed, so a pane deleted elsewhere is no longer
    // counted.
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const Item &item) { return item.widget; }));
}

ItemLimits ThreePaneSplitter::limits(int index) const
{
    return m_items.at(index).limits;
}

void ThreePaneSplitter::setLimits(int index, const ItemLimits &limits)
{
    Item &item = m_items.at(index);
    // Lets a layoutPassed listener set the same limits on every pass without requesting another
    // pass each time.
    if (item.limits == limits)
        return;
    item.limits = limits;
    resolve(priorityOrder());
    setNeedsLayout();
}

bool ThreePaneSplitter::isCollapsed(int index) const
{
    return m_items.at(index).collapsed;
}

void ThreePaneSplitter::setCollapsed(int index, bool collapsed)
{
    Item &item = m_items.at(index);
    if (item.collapsed == collapsed)
        return;
    std::array<int, 3> order = priorityOrder();
    if (collapsed) {
        // Saved before resolve overwrites the widths; expanding reads it back, or starts from the
        // minimum when no positive width was saved.
        item.widthBeforeCollapse = item.width;
    } else {
        item.width = item.widthBeforeCollapse > 0 ? item.widthBeforeCollapse : item.limits.minimum;
        // The pane coming back keeps its width; the others make room.
        std::stable_partition(order.begin(), order.end(), [index](int i) { return i != index; });
    }
    item.collapsed = collapsed;
    resolve(order);
    setNeedsLayout();
}

void ThreePaneSplitter::setHoldingPriority(int index, double priority)
{
    // Nothing moves yet; the new priority counts from the next resolve that uses priorityOrder.
    m_items.at(index).holdingPriority = priority;
}

double ThreePaneSplitter::paneWidth(int index) const
{
    return m_items.at(index).width;
}

double ThreePaneSplitter::dividerPosition(int divider) const
{
    return divider == 0 ? m_items[0].width : m_items[0].width + m_items[1].width;
}

void ThreePaneSplitter::setPosition(double position, int divider)
{
    if (divider != 0 && divider != 1)
        return;
    const double constrained =
        m_constrain ? m_constrain(position, divider) : SplitLayoutEngine::clamp(position, 0, splitWidth());
    // The hook may have moved the other divider; work from the widths now.
    // What the panes are drawn at is what counts as before, so a move that
    // the limits allow places the panes and is reported.
    const std::array<double, 3> drawn{m_items[0].width, m_items[1].width, m_items[2].width};
    // The two panes beside the divider trade width, and the third gives way only if the limits
    // demand it. With widths 200, 600 and 200, moving divider 0 to 250 proposes 250, 550 and 200;
    // moving divider 1 to 700 instead proposes 200, 500 and 300.
    if (divider == 0) {
        const double editorRightEdge = dividerPosition(1);
        m_items[0].width = constrained;
        m_items[1].width = editorRightEdge - constrained;
        resolve({1, 2, 0}, drawn);
    } else {
        m_items[1].width = constrained - m_items[0].width;
        m_items[2].width = splitWidth() - constrained;
        resolve({1, 0, 2}, drawn);
    }
}

void ThreePaneSplitter::setNeedsLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(this, &ThreePaneSplitter::runLayoutPass, Qt::QueuedConnection);
}

QRectF ThreePaneSplitter::dividerRect(int divider) const
{
    return QRectF(dividerPosition(divider), 0, 1, height());
}

void ThreePaneSplitter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the window system's resizes of a window already on screen count
    // as the user resizing it.
    if (event->spontaneous() && event->oldSize().isValid() && isVisible()) {
        m_liveResize = true;
        m_liveResizeTimer->start();
    }
    resolve(priorityOrder());
    // Needed even when resolve found the widths unchanged, because the height may have changed.
    placeWidgets();
    setNeedsLayout();
}

void ThreePaneSplitter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setNeedsLayout();
}

void ThreePaneSplitter::resolve(std::array<int, 3> absorbOrder)
{
    resolve(absorbOrder, {m_items[0].width, m_items[1].width, m_items[2].width});
}

void ThreePaneSplitter::resolve(std::array<int, 3> absorbOrder, const std::array<double, 3> &drawn)
{
    std::array<SplitLayoutEngine::PaneSlot, 3> panes;
    for (int i = 0; i < 3; ++i)
        panes[i] = {m_items[i].limits, m_items[i].collapsed, m_items[i].width};
    const std::array<double, 3> widths = SplitLayoutEngine::resolvePaneWidths(splitWidth(), panes, absorbOrder);
    for (int i = 0; i < 3; ++i)
        m_items[i].width = widths[i];
    // Stops here without a signal when nothing moved, so a subviewsResized listener that adjusts
    // the panes does not set off endless reports once the widths settle.
    if (widths == drawn)
        return;
    placeWidgets();
    emit subviewsResized();
}

std::array<int, 3> ThreePaneSplitter::priorityOrder() const
{
    // Lowest priority first; of two equals the right one gives way first.
    std::array<int, 3> order{2, 1, 0};
    // The stable sort keeps the right-to-left start order among equals: priorities 500, 250, 500
    // give 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_items[a].holdingPriority < m_items[b].holdingPriority; });
    return order;
}

void ThreePaneSplitter::placeWidgets()
{
    double x = 0;
    for (const Item &item : m_items) {
        // Rounds the shared edges instead of each width, so neighbours meet without gaps. Widths
        // 200.4, 600.4 and 199.2 give edges 200, 801 and 1000, while widths rounded singly would
        // add up to 999.
        const int left = static_cast<int>(std::lround(x));
        x += item.width;
        if (!item.widget)
            continue;
        item.widget->setGeometry(left, 0, static_cast<int>(std::lround(x)) - left, height());
        item.widget->setVisible(!item.collapsed);
    }
    for (SplitDividerHandle *handle : m_handles) {
        const QRectF hit = SplitLayoutEngine::dividerHitRect(dividerRect(handle->divider()), height());
        handle->setGeometry(hit.toRect());
        // The hit area overlaps the panes, so the handle has to lie above them to receive the
        // mouse.
        handle->raise();
    }
}

void ThreePaneSplitter::runLayoutPass()
{
    // Cleared before the signal, so a listener that calls setNeedsLayout gets a further pass
    // instead of having its request dropped.
    m_layoutPending = false;
    emit layoutPassed();
}
