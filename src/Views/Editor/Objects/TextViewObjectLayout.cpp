/*
 * Works out where a note's pictures lie, looking them up in the object index and measuring them
 * through the document's layout. Floating pictures start from their anchor's frame, add their
 * offset and are clamped to the text area; pictures in the flow are found by a hit test and then
 * checked against their own frame.
 */
#include "TextViewObjectLayout.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/Images/ImageObjectHandler.h"
#include "Utilities/Text/TextObjectGeometry.h"
#include "Utilities/Text/TextObjectIndex.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace {

// Null both when the index has no entry at the position and when the entry is not a picture.
std::shared_ptr<QuillNoteImageAttachment> imageAt(const TextObjectIndex *index, int position)
{
    const TextObjectIndex::Entry *entry = index->at(position);
    return entry ? std::dynamic_pointer_cast<QuillNoteImageAttachment>(entry->attachment) : nullptr;
}

} // namespace

// The document and the index are kept as plain pointers, so both must outlive this object.
TextViewObjectLayout::TextViewObjectLayout(const QTextDocument *document, const TextObjectIndex *index,
                                           std::function<QSizeF()> bounds)
    : m_document(document)
    , m_index(index)
    , m_bounds(std::move(bounds))
{
}

QList<FloatingAttachmentLayout> TextViewObjectLayout::floatingAttachmentLayouts(
    std::optional<QuillNoteImageWrapMode> mode) const
{
    QList<FloatingAttachmentLayout> layouts;
    for (const TextObjectIndex::Entry &entry : m_index->entries()) {
        auto image = std::dynamic_pointer_cast<QuillNoteImageAttachment>(entry.attachment);
        if (!image || !QuillNoteImageWrapModes::isFloating(image->wrapMode()) || (mode && image->wrapMode() != *mode))
            continue;
        const std::optional<QRectF> anchor = cellFrame(entry.position);
        if (!anchor)
            continue;
        const QSizeF size = ImageObjectHandler::layoutSize(image->renderedSize());
        // An anchor at (20, 100) with offset (300, -150) proposes (320, -50); a 200 x 100 picture
        // in a 400 x 800 area ends up at (200, 0).
        const QPointF origin = clampedFloatingOrigin(size, anchor->topLeft() + image->floatingOffset());
        layouts.append({std::move(image), QRectF(origin, size), anchor->topLeft(), entry.position});
    }
    return layouts;
}

QPointF TextViewObjectLayout::clampedFloatingOrigin(const QSizeF &size, const QPointF &proposed) const
{
    const QSizeF bounds = m_bounds();
    // The inner maximum keeps the upper limit from going negative: 500 wide in 400 gives 0, not
    // -100.
    const double x = std::min(std::max(proposed.x(), 0.0), std::max(0.0, bounds.width() - size.width()));
    const double y = std::min(std::max(proposed.y(), 0.0), std::max(0.0, bounds.height() - size.height()));
    return {x, y};
}

std::optional<InlineImageHit> TextViewObjectLayout::inlineImageAttachment(const QPointF &point) const
{
    if (m_document->isEmpty())
        return std::nullopt;
    // The nearest caret position lies before or after the character under the point.
    const int nearest = m_document->documentLayout()->hitTest(point, Qt::FuzzyHit);
    // A point on the right half of a picture at position 7 gives caret position 8, so 7 is tried
    // second.
    for (const int position : {nearest, nearest - 1}) {
        std::shared_ptr<QuillNoteImageAttachment> image = imageAt(m_index, position);
        if (!image || QuillNoteImageWrapModes::isFloating(image->wrapMode()))
            continue;
        const std::optional<QRectF> frame = cellFrame(position);
        // The fuzzy hit also answers for points beside the text, so the frame decides.
        if (frame && frame->contains(point))
            return InlineImageHit{std::move(image), position, *frame};
    }
    return std::nullopt;
}

std::optional<QRectF> TextViewObjectLayout::cellFrame(int position) const
{
    const std::shared_ptr<QuillNoteImageAttachment> image = imageAt(m_index, position);
    if (!image)
        return std::nullopt;
    return TextObjectGeometry::objectRect(m_document, position, ImageObjectHandler::flowSize(*image));
}
