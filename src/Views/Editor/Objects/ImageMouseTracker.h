#pragma once

#include "ImageResizeHandles.h"
#include "ObjectDragTracker.h"

#include <QRectF>
#include <QSizeF>
#include <QTextCursor>

#include <memory>

class QuillNoteImageAttachment;
class QuillsteadTextView;

// Direct manipulation of a note's pictures with the mouse, as a press, move,
// release state machine fed by the text view (points in document
// coordinates). A press on a floating picture (the last in text order first)
// moves it; on an inline picture it resizes by one of the eight handles or,
// after 4 points of travel, moves the picture to the character under the
// drop. The picture changes on screen while the mouse moves; the change is
// reported, recorded as one undo step and followed by a selection snapshot
// once, when the drag ends, however it ends.
class ImageMouseTracker final : public ObjectDragTracker {
    Q_OBJECT
public:
    using ObjectDragTracker::ObjectDragTracker;

    // True when the press was on a picture, which is then selected.
    bool press(const QPointF &point);

    // A relocation starts once the mouse is this far from the press.
    static constexpr double relocationThreshold = 4;

private:
    enum class Kind { none, floatingMove, resize, relocate };

    void begin(Kind kind, const std::shared_ptr<QuillNoteImageAttachment> &image, int position, const QPointF &point,
               const std::optional<QCursor> &cursor);
    void track(const QPointF &point) override;
    // A move or resize keeps what the user saw; a relocation happens only on
    // a release past the threshold.
    void complete(const std::optional<QPointF> &drop) override;
    void reset() override;
    void commitGeometry();
    void relocate(const QPointF &drop);
    int trackedPosition() const;

    Kind m_kind = Kind::none;
    std::shared_ptr<QuillNoteImageAttachment> m_image;
    // Follows the picture's character if the text changes during the drag.
    QTextCursor m_character;
    QSizeF m_startRenderedSize;
    QPointF m_startOffset;
    QSizeF m_startSize;
    QRectF m_startFrame;
    QPointF m_anchorOrigin;
    ImageResizeHandle m_handle = ImageResizeHandle::bottomRight;
    bool m_armed = false;
};
