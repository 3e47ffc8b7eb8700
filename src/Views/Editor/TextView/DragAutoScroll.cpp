/*
 * Scrolls a view on a timer while a drag's pointer is in or beyond the edge band. pointerMoved
 * stores the pointer and starts or stops the timer; scrollStep works from that stored point, so
 * scrolling goes on while the pointer rests.
 */
#include "DragAutoScroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Every this many pixels beyond the band's inner line scrolls one more step
// per turn.
constexpr double pixelsPerStep = 20;
// Reached 140 pixels past the band's inner line: 1 + 140 / 20 = 8.
constexpr int mostSteps = 8;

} // namespace

DragAutoScroll::DragAutoScroll(QAbstractScrollArea *view, int edgeBand, std::function<void(const QPointF &)> follow)
    : QObject(view)
    , m_view(view)
    , m_edgeBand(edgeBand)
    , m_follow(std::move(follow))
{
    m_timer.setInterval(intervalMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &DragAutoScroll::scrollStep);
}

QPointF DragAutoScroll::pointerMoved(const QPointF &point)
{
    m_pointer = point;
    if (distancePastBand() == 0)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
    return withinViewport(point);
}

void DragAutoScroll::stop()
{
    m_timer.stop();
}

double DragAutoScroll::distancePastBand() const
{
    const QRect area = m_view->viewport()->rect();
    // A short view keeps its middle third free of the band.
    const int band = std::min(m_edgeBand, area.height() / 3);
    // With a band of 20 and the area's top at 0, a pointer at y 5 gives 5 - 20 = -15.
    if (m_pointer.y() < area.top() + band)
        return m_pointer.y() - (area.top() + band);
    if (m_pointer.y() > area.bottom() - band)
        return m_pointer.y() - (area.bottom() - band);
    return 0;
}

QPointF DragAutoScroll::withinViewport(const QPointF &point) const
{
    const QRect area = m_view->viewport()->rect();
    return {std::clamp<double>(point.x(), area.left(), area.right()),
            std::clamp<double>(point.y(), area.top(), area.bottom())};
}

void DragAutoScroll::scrollStep()
{
    const double distance = distancePastBand();
    if (distance == 0) {
        m_timer.stop();
        return;
    }
    // The first step comes at once: 15 pixels give 1 step, 45 give 1 + 2 = 3.
    const int steps = std::min(mostSteps, 1 + int(std::abs(distance) / pixelsPerStep));
    QScrollBar *bar = m_view->verticalScrollBar();
    bar->setValue(bar->value() + (distance < 0 ? -steps : steps) * bar->singleStep());
    m_follow(withinViewport(m_pointer));
}
