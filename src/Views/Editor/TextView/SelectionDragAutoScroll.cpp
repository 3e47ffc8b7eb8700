/*
 * Turns a resting pointer into repeated scrolling during a selection drag. Each pointer move
 * stores the position and starts or stops a timer, depending on whether the pointer is above or
 * below the viewport. Each timeout scrolls the bar and then extends the selection through the
 * callback.
 */
#include "SelectionDragAutoScroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Every this many pixels past the edge scrolls one more step per turn.
constexpr double pixelsPerStep = 20;
constexpr int mostSteps = 8;

} // namespace

SelectionDragAutoScroll::SelectionDragAutoScroll(QAbstractScrollArea *view,
                                                 std::function<void(const QPointF &)> selectTo)
    : QObject(view)
    , m_view(view)
    , m_selectTo(std::move(selectTo))
{
    m_timer.setInterval(intervalMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &SelectionDragAutoScroll::scrollStep);
}

QPointF SelectionDragAutoScroll::pointerMoved(const QPointF &point)
{
    m_pointer = point;
    // A running timer is left alone, as restarting it on every move would keep putting off its
    // next timeout.
    if (distancePastEdge() == 0)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
    return withinViewport(point);
}

void SelectionDragAutoScroll::stop()
{
    m_timer.stop();
}

double SelectionDragAutoScroll::distancePastEdge() const
{
    const QRect area = m_view->viewport()->rect();
    if (m_pointer.y() < area.top())
        return m_pointer.y() - area.top();
    if (m_pointer.y() > area.bottom())
        return m_pointer.y() - area.bottom();
    return 0;
}

QPointF SelectionDragAutoScroll::withinViewport(const QPointF &point) const
{
    const QRect area = m_view->viewport()->rect();
    return {std::clamp<double>(point.x(), area.left(), area.right()),
            std::clamp<double>(point.y(), area.top(), area.bottom())};
}

void SelectionDragAutoScroll::scrollStep()
{
    const double distance = distancePastEdge();
    if (distance == 0) {
        m_timer.stop();
        return;
    }
    // 5 pixels out gives 1 step, 45 gives 1 + 2 = 3, and 140 or more stays at 8.
    const int steps = std::min(mostSteps, 1 + int(std::abs(distance) / pixelsPerStep));
    QScrollBar *bar = m_view->verticalScrollBar();
    bar->setValue(bar->value() + (distance < 0 ? -steps : steps) * bar->singleStep());
    // The clamped point is the same, but other text now lies under it, so the selection grows.
    m_selectTo(withinViewport(m_pointer));
}
