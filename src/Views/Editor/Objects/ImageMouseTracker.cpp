/*
 * Turns a mouse drag on a note's picture into at most one undo step. press() picks the picture and
 * the kind of drag, then begin() selects the picture and records its stored size and offset. From
 * there track() changes the live picture object directly or, for a relocation, only notes that the
 * mouse has gone far enough. complete() then swaps a changed copy into the text, or takes the
 * picture's character out and inserts it at the drop. Both paths look the character up again
 * through trackedPosition(), because the text may have changed since the press.
 */
#include "ImageMouseTracker.h"

#include "EditorImageCommands.h"
#include "TextViewObjectLayout.h"

#include "Views/Editor/TextView/EditorSelectionSnapshotPost.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/Images/ImageObjectHandler.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Text/TextObjectGeometry.h"
#include "Utilities/Text/TextObjectIndex.h"
#include "Utilities/Formatting/TextRuns.h"

#include <QAbstractTextDocumentLayout>
#include <QLineF>

#include <algorithm>
#include <QScrollBar>
#include <QTextDocument>

#include <cmath>

namespace {

// The anchor goes before the object character and the caret after it, so the selection starts at
// the picture's own position.
void select(QTextEdit *view, int position)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

// Newlines added below the text take the typing format, without the object
// a selected picture's format carries.
QTextCharFormat newlineFormat(const QuillsteadTextView *view)
{
    QTextCharFormat format = view->typingAttributes();
    TextAttachment::clearAttachment(format);
    format.clearProperty(TextFormatProperties::ChartBlockData);
    return format;
}

// Estimated line height that turns a gap below the text into a count of newlines: 1.2 times the
// point size, taken as at least 14. A 20 point font gives 24, a 10 point font 16.8, the same as a
// format without a point size.
double newlineHeight(const QTextCharFormat &typing)
{
    if (!typing.hasProperty(QTextFormat::FontPointSize))
        return 16.8;
    return std::max(typing.fontPointSize(), 14.0) * 1.2;
}

} // namespace

bool ImageMouseTracker::press(const QPointF &point)
{
    // A press during a drag is swallowed, so it cannot overwrite the start values that the end of
    // the drag restores.
    if (isTracking())
        return true;
    QuillsteadTextView *textView = view();
    if (!textView || !QuillsteadTextView::shouldChangeText(textView))
        return false;
    const TextViewObjectLayout layout = textView->objectLayout();
    const QList<FloatingAttachmentLayout> floating = layout.floatingAttachmentLayouts();
    // Later pictures are painted over earlier ones in the same layer, so walking backwards finds
    // the upper one first.
    for (auto it = floating.crbegin(); it != floating.crend(); ++it) {
        if (!it->frame.contains(point))
            continue;
        begin(Kind::floatingMove, it->attachment, it->characterIndex, point, std::nullopt);
        // track() adds the travel to this frame's corner and subtracts the anchor to get the
        // offset. A frame at (100, 50) with its anchor at (80, 40), dragged by (10, 5) and not
        // clamped, gives the offset (30, 15).
        m_startFrame = it->frame;
        m_anchorOrigin = it->anchorOrigin;
        return true;
    }
    const std::optional<InlineImageHit> hit = layout.inlineImageAttachment(point);
    if (!hit)
        return false;
    // The grab squares lie inside the picture, so they are tested first; a press anywhere else on
    // it starts a relocation.
    if (const std::optional<ImageResizeHandle> handle = ImageResizeHandles::handleAt(hit->cellFrame, point)) {
        m_handle = *handle;
        begin(Kind::resize, hit->attachment, hit->characterIndex, point, ImageResizeHandles::cursor(*handle));
    } else {
        begin(Kind::relocate, hit->attachment, hit->characterIndex, point, QCursor(Qt::ClosedHandCursor));
    }
    return true;
}

void ImageMouseTracker::begin(Kind kind, const std::shared_ptr<QuillNoteImageAttachment> &image, int position,
                              const QPointF &point, const std::optional<QCursor> &cursor)
{
    QuillsteadTextView *textView = view();
    // Selecting scrolls to the caret; a picture taller than the view would jump
    // away from under the mouse.
    const int x = textView->horizontalScrollBar()->value();
    const int y = textView->verticalScrollBar()->value();
    select(textView, position);
    textView->horizontalScrollBar()->setValue(x);
    textView->verticalScrollBar()->setValue(y);
    m_kind = kind;
    m_image = image;
    // A cursor rather than a number: text inserted before the picture, or right at its position,
    // pushes the cursor along with it.
    m_character = QTextCursor(textView->document());
    m_character.setPosition(position);
    // The stored size is kept beside m_startSize because commitGeometry() has to restore and
    // compare exactly what was stored.
    m_startRenderedSize = image->renderedSize();
    m_startOffset = image->floatingOffset();
    // What is on screen, which an absurd stored size is not.
    m_startSize = ImageObjectHandler::layoutSize(image->renderedSize());
    m_armed = false;
    beginDrag(point, cursor);
    textView->viewport()->update();
}

void ImageMouseTracker::track(const QPointF &point)
{
    QuillsteadTextView *textView = view();
    if (!textView)
        return;
    // Measured from the press and not from the last move, so clamping at an edge leaves no error
    // behind when the mouse comes back.
    const QPointF delta = point - pressPoint();
    switch (m_kind) {
    case Kind::floatingMove: {
        const QPointF origin = textView->objectLayout().clampedFloatingOrigin(m_startSize, m_startFrame.topLeft() + delta);
        m_image->setFloatingOffset(origin - m_anchorOrigin);
        textView->viewport()->update();
        break;
    }
    case Kind::resize: {
        const QSizeF size = ImageResizeHandles::resizedSize(m_handle, delta, m_startSize, m_image->originalSize(),
                                                            m_image->aspectRatioLocked());
        // Moves that leave the size as it is, such as those beyond the minimum, cost no relayout.
        if (size == m_image->renderedSize())
            break;
        m_image->setRenderedSize(size);
        m_image->prepareForDisplay();
        // Relayout without a content report; the report comes once, at the end.
        textView->document()->markContentsDirty(m_character.position(), 1);
        textView->viewport()->update();
        break;
    }
    case Kind::relocate:
        // Once armed, the drag stays armed even if the mouse returns to the press. Travel of (3,
        // 3) is about 4.2 and arms it; (2, 3) is about 3.6 and does not.
        if (QLineF(pressPoint(), point).length() >= relocationThreshold)
            m_armed = true;
        break;
    case Kind::none:
        break;
    }
}

// A move or resize is committed with or without a drop point. A relocation released within the
// threshold counts as a click: begin() has already selected the picture, so only the snapshot is
// posted.
void ImageMouseTracker::complete(const std::optional<QPointF> &drop)
{
    if (m_kind != Kind::relocate)
        commitGeometry();
    else if (drop && m_armed)
        relocate(*drop);
    else if (drop && view())
        postEditorSelectionSnapshot(view());
}

// Gives -1 when the character no longer carries this very picture object; an equal copy put in its
// place counts as gone too. The view must exist, which both callers check first.
int ImageMouseTracker::trackedPosition() const
{
    const int position = m_character.position();
    const TextObjectIndex::Entry *entry = view()->objectIndex()->at(position);
    return entry && entry->attachment == m_image ? position : -1;
}

// The live picture goes back to where the drag found it and a changed copy
// takes its place, so undo brings the old geometry back.
void ImageMouseTracker::commitGeometry()
{
    QuillsteadTextView *textView = view();
    if (!textView)
        return;
    // Copied while the live picture still has the dragged size and offset; after the restore
    // below, only this copy holds them.
    const std::shared_ptr<QuillNoteImageAttachment> updated = m_image->copy();
    m_image->setRenderedSize(m_startRenderedSize);
    m_image->setFloatingOffset(m_startOffset);
    m_image->prepareForDisplay();
    const int position = trackedPosition();
    // The picture left the text during the drag. Its object has its old geometry back, and the
    // dragged geometry is dropped.
    if (position < 0) {
        textView->viewport()->update();
        return;
    }
    // A press and release without a change of geometry leaves no undo step.
    if (updated->renderedSize() != m_startRenderedSize || updated->floatingOffset() != m_startOffset) {
        // The step's name depends on m_kind, so reset() must not run before this.
        EditorImageCommands::replaceAttachment(textView, position, updated,
                                               m_kind == Kind::resize ? EditorImageCommands::UndoName::resizeImage
                                                                      : EditorImageCommands::UndoName::moveImage);
    }
    postEditorSelectionSnapshot(textView);
}

void ImageMouseTracker::relocate(const QPointF &drop)
{
    QuillsteadTextView *textView = view();
    if (!textView)
        return;
    QTextDocument *document = textView->document();
    const int from = trackedPosition();
    if (from < 0) {
        postEditorSelectionSnapshot(textView);
        return;
    }
    // The drop is read against the text as the user saw it, picture in place.
    int newlines = 0;
    int target = 0;
    const std::optional<double> lastBottom = TextObjectGeometry::lastLineBottom(document);
    if (lastBottom && drop.y() > *lastBottom) {
        const double gap = drop.y() - *lastBottom;
        // Rounded up, and at least one. A drop 40 below the text with a line height of 16.8 gives
        // 2.4, so three newlines.
        newlines = std::max(1, int(std::ceil(gap / newlineHeight(textView->typingAttributes()))));
    } else {
        const int hit = document->documentLayout()->hitTest(drop, Qt::FuzzyHit);
        // Taking the picture out moves everything after it back by one. With the picture at 5, a
        // hit at 9 becomes 8, while hits at 5 and 6 both become 5, where it already is, so nothing
        // is edited.
        target = hit > from ? hit - 1 : hit;
        if (target == from) {
            postEditorSelectionSnapshot(textView);
            return;
        }
    }
    const QTextCharFormat newline = newlineFormat(textView);
    const QList<TextRuns::Run> runs = TextRuns::inRange(document, from, from + 1);
    // The picture travels in its character's format, so this has to be read before the character
    // is removed.
    const QTextCharFormat pictureFormat = runs.isEmpty() ? QTextCharFormat() : runs.first().format;
    QuillsteadTextView::performUndoableDocumentEdit(EditorImageCommands::UndoName::moveImage, textView, [&] {
        QTextCursor cursor(document);
        cursor.setPosition(from);
        cursor.setPosition(from + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // characterCount() includes the final paragraph separator, so the last caret position is
        // one less: "ab" counts 3 and ends at 2.
        const int end = document->characterCount() - 1;
        if (newlines > 0) {
            cursor.setPosition(end);
            cursor.insertText(QString(newlines, QLatin1Char('\n')), newline);
            target = document->characterCount() - 1;
        }
        // Raises a negative hit to 0 and keeps the position within the text.
        cursor.setPosition(std::clamp(target, 0, document->characterCount() - 1));
        // Read before the insertion, which moves the cursor past the picture.
        const int at = cursor.position();
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), pictureFormat);
        select(textView, at);
        QuillsteadTextView::notifyTextChanged(textView);
    });
    postEditorSelectionSnapshot(textView);
}

// The state is cleared even when the view is gone; only the repaint needs it. The start values may
// stay, as the next press writes those it uses.
void ImageMouseTracker::reset()
{
    m_kind = Kind::none;
    m_image.reset();
    m_character = QTextCursor();
    if (QuillsteadTextView *textView = view())
        textView->viewport()->update();
}
