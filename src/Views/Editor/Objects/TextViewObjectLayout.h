#pragma once

#include "Models/Records/QuillNoteImageWrapMode.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QuillNoteImageAttachment;
class QTextDocument;
class TextObjectIndex;

// Where a floating picture is drawn. All geometry is in document coordinates.
struct FloatingAttachmentLayout {
    std::shared_ptr<QuillNoteImageAttachment> attachment;
    // The clamped origin and the laid-out rendered size.
    QRectF frame;
    // The picture's 1 x 1 anchor in the text; the floating offset is relative to it.
    QPointF anchorOrigin;
    int characterIndex = 0;
};

// A picture in the text flow under a point.
struct InlineImageHit {
    std::shared_ptr<QuillNoteImageAttachment> attachment;
    int characterIndex = 0;
    QRectF cellFrame;
};

// The geometry of a note's pictures at one moment: computed from the text, the
// pictures' offsets and the text area (origin at 0, 0), never stored. The
// area's size is asked for only when a floating picture needs it, since it
// takes the whole text laid out.
class TextViewObjectLayout {
public:
    TextViewObjectLayout(const QTextDocument *document, const TextObjectIndex *index, std::function<QSizeF()> bounds);

    // The floating pictures in text order, of one wrap mode or, without one, both.
    QList<FloatingAttachmentLayout> floatingAttachmentLayouts(
        std::optional<QuillNoteImageWrapMode> mode = std::nullopt) const;
    // Keeps a picture of `size` inside the text area; one larger than the area
    // sticks to its top-left corner.
    QPointF clampedFloatingOrigin(const QSizeF &size, const QPointF &proposed) const;
    // The inline or top-and-bottom picture whose cell frame holds `point`.
    std::optional<InlineImageHit> inlineImageAttachment(const QPointF &point) const;
    // The cell frame of the picture character at `position` (the 1 x 1 anchor of a floating one).
    std::optional<QRectF> cellFrame(int position) const;

private:
    const QTextDocument *m_document;
    const TextObjectIndex *m_index;
    std::function<QSizeF()> m_bounds;
};
