#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>

class QAbstractScrollArea;

// Keeps a drag going while its pointer rests in a band along the top or
// bottom edge of a text view, or past the edge: the text scrolls a step at a
// time, more the deeper in or further out the pointer is, until the pointer
// leaves the band or the drag ends. After each step `follow` gets the
// pointer's point within the viewport, so what the drag reaches keeps up
// with the text. The band is in viewport pixels, whatever the view's zoom.
class DragAutoScroll final : public QObject {
    Q_OBJECT
public:
    // A selection drag scrolls only past the edge (band 0); drag and drop,
    // whose pointer never leaves the view, within `dropEdgeBand` of it.
    DragAutoScroll(QAbstractScrollArea *view, int edgeBand, std::function<void(const QPointF &)> follow);

    // The pointer moved to `point` (in the viewport) mid-drag; the point
    // the drag reaches, within the viewport.
    QPointF pointerMoved(const QPointF &point);
    void stop();
    // The point of the viewport nearest `point`.
    QPointF withinViewport(const QPointF &point) const;

    static constexpr int intervalMilliseconds = 40;
    static constexpr int dropEdgeBand = 20;

private:
    void scrollStep();
    // How far beyond the band's inner line the pointer is: negative towards
    // the top, positive towards the bottom.
    double distancePastBand() const;

    QAbstractScrollArea *m_view;
    int m_edgeBand;
    std::function<void(const QPointF &)> m_follow;
    QTimer m_timer;
    QPointF m_pointer;
};
