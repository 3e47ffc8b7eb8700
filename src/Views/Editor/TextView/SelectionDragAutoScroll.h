#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>

class QAbstractScrollArea;

// Keeps a selection drag going while the pointer rests past the top or bottom
// edge of a text view: the text scrolls a step at a time, more the further
// out the pointer is, and the selection follows to the edge, until the
// pointer comes back in or the button is released. The view is told to
// select to points within its viewport only, so its own scrolling, which
// asks where the pointer is on screen, never starts.
class SelectionDragAutoScroll final : public QObject {
    Q_OBJECT
public:
    // `selectTo` extends the selection to a point of the viewport.
    SelectionDragAutoScroll(QAbstractScrollArea *view, std::function<void(const QPointF &)> selectTo);

    // The pointer moved to `point` (in the viewport) with the button held; the
    // point to select to, within the viewport.
    QPointF pointerMoved(const QPointF &point);
    void stop();

    static constexpr int intervalMilliseconds = 40;

private:
    void scrollStep();
    // How far past the top (negative) or bottom (positive) edge the pointer is.
    double distancePastEdge() const;
    QPointF withinViewport(const QPointF &point) const;

    QAbstractScrollArea *m_view;
    std::function<void(const QPointF &)> m_selectTo;
    QTimer m_timer;
    QPointF m_pointer;
};
