/*
 * Runs one mouse drag from press to finish. Both endings go through complete() and then end(),
 * which restores the cursor and clears the tracking flag before reset() lets the subclass forget
 * its state.
 */
#include "ObjectDragTracker.h"

#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QGuiApplication>

ObjectDragTracker::ObjectDragTracker(QuillsteadTextView *view) : QObject(view), m_view(view) {}

ObjectDragTracker::~ObjectDragTracker()
{
    // Override cursors form a stack, so a drag cut short by destruction still has to pop its own.
    if (m_cursorPushed)
        QGuiApplication::restoreOverrideCursor();
}

void ObjectDragTracker::beginDrag(const QPointF &point, const std::optional<QCursor> &cursor)
{
    m_pressPoint = point;
    m_tracking = true;
    if (cursor) {
        QGuiApplication::setOverrideCursor(*cursor);
        m_cursorPushed = true;
    }
}

bool ObjectDragTracker::move(const QPointF &point, Qt::MouseButtons buttons)
{
    if (!isTracking())
        return false;
    if (!(buttons & Qt::LeftButton)) {
        endWithoutRelease();
        return true;
    }
    track(point);
    return true;
}

bool ObjectDragTracker::release(const QPointF &point)
{
    if (!isTracking())
        return false;
    // Tracks the drop point first, so complete() works from the final position.
    track(point);
    complete(point);
    end();
    return true;
}

void ObjectDragTracker::endWithoutRelease()
{
    if (!isTracking())
        return;
    complete(std::nullopt);
    end();
}

void ObjectDragTracker::end()
{
    if (m_cursorPushed) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
    m_tracking = false;
    reset();
}
