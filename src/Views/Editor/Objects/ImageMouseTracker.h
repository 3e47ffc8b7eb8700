#pragma once

#include "ImageResizeHandles.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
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
class ImageMouseTracker final : public QObject {
    Q_OBJECT
public:
    explicit ImageMouseTracker(QuillsteadTextView *view);
    ~ImageMouseTracker() override;

    // True when the press was on a picture, which is then selected.
    bool press(const QPointF &point);
    // True while a drag consumes the mouse. A move without the left button
    // means the release went elsewhere: the drag ends there.
    bool move(const QPointF &point, Qt::MouseButtons buttons);
    bool release(const QPointF &point);
    // Focus lost, the view hidden, a popup or dialog took the mouse.
    void endWithoutRelease();
    bool isTracking() const { return m_kind != Kind::none; }

    // A relocation starts once the mouse is this far from the press.
    static constexpr double relocationThreshold = 4;

private:
    enum class Kind { none, floatingMove, resize, relocate };

    void begin(Kind kind, const std::shared_ptr<QuillNoteImageAttachment> &image, int position, const QPointF &point);
    void track(const QPointF &point);
    void commitGeometry();
    void relocate(const QPointF &drop);
    void finish();
    int trackedPosition() const;

    QPointer<QuillsteadTextView> m_view;
    Kind m_kind = Kind::none;
    std::shared_ptr<QuillNoteImageAttachment> m_image;
    // Follows the picture's character if the text changes during the drag.
    QTextCursor m_character;
    QPointF m_pressPoint;
    QSizeF m_startRenderedSize;
    QPointF m_startOffset;
    QSizeF m_startSize;
    QRectF m_startFrame;
    QPointF m_anchorOrigin;
    ImageResizeHandle m_handle = ImageResizeHandle::bottomRight;
    bool m_armed = false;
    bool m_cursorPushed = false;
};
