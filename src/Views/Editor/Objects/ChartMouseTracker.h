#pragma once

#include "ImageResizeHandles.h"

#include "Models/Records/QXChartModels.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTextCursor>

#include <memory>

class QuillsteadTextView;
class QXChartAttachment;

// The mouse on a note's charts, fed by the text view after the pictures had
// their turn (points in document coordinates). A press on a chart selects it;
// on one of its eight handles it starts a resize within the chart bounds, with
// no aspect lock, redrawn as the mouse moves. The resize is stamped, recorded
// as one undo step, reported and followed by a snapshot once, however the drag
// ends. A double click off the handles opens the chart editor.
class ChartMouseTracker final : public QObject {
    Q_OBJECT
public:
    explicit ChartMouseTracker(QuillsteadTextView *view);
    ~ChartMouseTracker() override;

    // True when the press was on a chart; the click then goes no further.
    bool press(const QPointF &point, bool doubleClick);
    // True while a resize consumes the mouse. A move without the left button
    // means the release went elsewhere: the resize ends there.
    bool move(const QPointF &point, Qt::MouseButtons buttons);
    bool release(const QPointF &point);
    // Focus lost, the view hidden, a popup or dialog took the mouse.
    void endWithoutRelease();
    bool isTracking() const { return m_chart != nullptr; }

    // The size after dragging `handle` by `delta` from `start`, within the chart bounds.
    static QSizeF resizedSize(ImageResizeHandle handle, const QPointF &delta, const QSizeF &start);

private:
    void track(const QPointF &point);
    void commit();
    void finish();

    QPointer<QuillsteadTextView> m_view;
    std::shared_ptr<QXChartAttachment> m_chart;
    QXChartBlock m_startBlock;
    // Follows the chart's character if the text changes during the drag.
    QTextCursor m_character;
    QPointF m_pressPoint;
    ImageResizeHandle m_handle = ImageResizeHandle::bottomRight;
    bool m_cursorPushed = false;
};
