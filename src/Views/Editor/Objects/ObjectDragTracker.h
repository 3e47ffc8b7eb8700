#pragma once

#include <QCursor>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <optional>

class QuillsteadTextView;

// The press, move, release skeleton the note's object trackers share, fed by
// the text view (points in document coordinates). A drag begins at a press,
// follows each move, and ends once, however it ends: on a release, on a move
// without the left button (the release went elsewhere), or when focus, a
// popup or a dialog takes the mouse. The cursor a drag shows goes back when
// it ends.
class ObjectDragTracker : public QObject {
    Q_OBJECT
public:
    explicit ObjectDragTracker(QuillsteadTextView *view);
    ~ObjectDragTracker() override;

    // True while a drag consumes the mouse.
    bool move(const QPointF &point, Qt::MouseButtons buttons);
    bool release(const QPointF &point);
    // Focus lost, the view hidden, a popup or dialog took the mouse.
    void endWithoutRelease();
    bool isTracking() const { return m_tracking; }

protected:
    // A drag starts at `point`, showing `cursor` while it lasts.
    void beginDrag(const QPointF &point, const std::optional<QCursor> &cursor = std::nullopt);
    QPointF pressPoint() const { return m_pressPoint; }
    QuillsteadTextView *view() const { return m_view; }

    virtual void track(const QPointF &point) = 0;
    // The drag is over: released at `drop`, or without a release.
    virtual void complete(const std::optional<QPointF> &drop) = 0;
    // After the cursor went back: forget the drag.
    virtual void reset() = 0;

private:
    void end();

    QPointer<QuillsteadTextView> m_view;
    QPointF m_pressPoint;
    bool m_tracking = false;
    bool m_cursorPushed = false;
};
