#pragma once

#include "ImageResizeHandles.h"
#include "ObjectDragTracker.h"

#include "Models/Records/QXChartModels.h"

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
class ChartMouseTracker final : public ObjectDragTracker {
    Q_OBJECT
public:
    using ObjectDragTracker::ObjectDragTracker;

    // True when the press was on a chart; the click then goes no further.
    bool press(const QPointF &point, bool doubleClick);

    // The size after dragging `handle` by `delta` from `start`, within the chart bounds.
    static QSizeF resizedSize(ImageResizeHandle handle, const QPointF &delta, const QSizeF &start);

private:
    void track(const QPointF &point) override;
    // The size the user saw is kept, however the resize ends.
    void complete(const std::optional<QPointF> &drop) override;
    void reset() override;

    std::shared_ptr<QXChartAttachment> m_chart;
    QXChartBlock m_startBlock;
    // Follows the chart's character if the text changes during the drag.
    QTextCursor m_character;
    ImageResizeHandle m_handle = ImageResizeHandle::bottomRight;
};
