/*
 * Carries out the picture commands on the image at the selection. Each changing command finds the
 * attachment, alters a copy and hands it to commitIfChanged, which makes an undo step only if
 * something differs. The swap rewrites the format of the picture's single character, so the text
 * keeps its length except where line feeds are added or the picture is removed. Finding a picture
 * also selects it, whereas removal does its own narrower search.
 */
#include "EditorImageCommands.h"

#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Models/Records/SelectedAttachmentInfo.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Formatting/TextRuns.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace EditorImageCommands {

namespace {

// Lower bounds for a size set by hand. setImageSize applies them last, so they win over a locked
// aspect ratio.
constexpr double minimumWidth = 60;
constexpr double minimumHeight = 48;

// Leaves out the final paragraph separator, which characterCount includes; an empty document has
// length 0.
int textLength(const QTextDocument *document)
{
    return document->characterCount() - 1;
}

QTextCharFormat formatAt(const QTextDocument *document, int position)
{
    const QList<TextRuns::Run> runs = TextRuns::inRange(document, position, position + 1);
    return runs.isEmpty() ? QTextCharFormat() : runs.first().format;
}

// Null for a position out of range, for an attachment of another kind and for a picture with a
// different id. Without an id, any picture will do.
std::shared_ptr<QuillNoteImageAttachment> imageAt(const QTextDocument *document, int position,
                                                  const std::optional<QUuid> &attachmentID)
{
    if (position < 0 || position >= textLength(document))
        return nullptr;
    auto image = std::dynamic_pointer_cast<QuillNoteImageAttachment>(TextAttachment::fromFormat(formatAt(document, position)));
    if (!image || (attachmentID && image->attachmentID() != *attachmentID))
        return nullptr;
    return image;
}

void select(QTextEdit *view, int position, int length)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

bool sameFields(const QuillNoteImageAttachment &a, const QuillNoteImageAttachment &b)
{
    // The image bytes are compared as well as the descriptive fields, so a new picture with equal
    // fields still counts as a change.
    return SelectedImageInfo::of(a) == SelectedImageInfo::of(b) && a.imageData() == b.imageData();
}

std::optional<double> finite(std::optional<double> value)
{
    // NaN and both infinities count as absent, and the caller falls back on the current size.
    return value && std::isfinite(*value) ? value : std::nullopt;
}

bool startsLine(const QTextDocument *document, int position)
{
    return document->findBlock(position).position() == position;
}

// True when the character at `position` ends its paragraph.
bool endsLine(const QTextDocument *document, int position)
{
    // A block's length includes its separator, so that is its last position: a block at 10 with
    // length 5 ends at 14.
    const QTextBlock block = document->findBlock(position);
    return block.position() + block.length() - 1 == position;
}

// The picture at `position` gets a paragraph of its own; returns its new position.
int ensureTopAndBottomPlacement(QTextEdit *view, int position)
{
    // For a picture at 2 in "ab", picture, "cd", the first line feed moves it to 3. The second
    // goes in at 4, before "cd", and 3 is returned.
    QTextDocument *document = view->document();
    QTextCursor cursor(document);
    if (position > 0 && !startsLine(document, position)) {
        cursor.setPosition(position);
        // The empty format keeps the line feed from taking on the picture's own format, attachment
        // included.
        cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
        ++position;
    }
    const int end = position + 1;
    // A picture at the very end of the text also gets a line feed, so a paragraph follows it. Once
    // that line feed is there, a second call adds nothing.
    if (end >= textLength(document) || !endsLine(document, end)) {
        cursor.setPosition(std::min(end, textLength(document)));
        cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
    }
    return position;
}

void commitIfChanged(QTextEdit *view, const SelectedImage &found,
                     const std::shared_ptr<QuillNoteImageAttachment> &updated, const QString &actionName)
{
    if (sameFields(*found.attachment, *updated))
        return;
    replaceAttachment(view, found.position, updated, actionName);
}

} // namespace

std::optional<SelectedImage> selectedImageAttachment(QTextEdit *view, const std::optional<QUuid> &attachmentID)
{
    const QTextDocument *document = view->document();
    const int location = view->textCursor().selectionStart();
    // With the caret at 5, positions 5 and then 4 are tried, so a picture counts when it is
    // selected, right after the caret or right before it.
    for (const int candidate : {location, std::max(location - 1, 0)}) {
        if (std::shared_ptr<QuillNoteImageAttachment> image = imageAt(document, candidate, attachmentID)) {
            select(view, candidate, 1);
            return SelectedImage{std::move(image), candidate};
        }
    }
    return std::nullopt;
}

void replaceAttachment(QTextEdit *view, int position, const std::shared_ptr<QuillNoteImageAttachment> &updated,
                       const QString &actionName)
{
    QuillsteadTextView::performUndoableDocumentEdit(actionName, view, [&] {
        QTextDocument *document = view->document();
        // The current format is the base because setCharFormat replaces the whole format; only the
        // attachment is exchanged.
        QTextCharFormat format = formatAt(document, position);
        TextAttachment::setAttachment(format, updated);
        QTextCursor cursor(document);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

void setImageSize(QTextEdit *view, const std::optional<QUuid> &attachmentID, std::optional<double> width,
                  std::optional<double> height, std::optional<bool> aspectLocked)
{
    const std::optional<SelectedImage> found = selectedImageAttachment(view, attachmentID);
    if (!found)
        return;
    // The attachment in the text stays unchanged, both for the comparison in commitIfChanged and
    // for undo to return to. The lock is set first because the height below depends on it.
    const std::shared_ptr<QuillNoteImageAttachment> updated = found->attachment->copy();
    if (aspectLocked)
        updated->setAspectRatioLocked(*aspectLocked);
    double w = finite(width).value_or(updated->renderedSize().width());
    double h = finite(height).value_or(updated->renderedSize().height());
    const QSizeF original = updated->originalSize();
    // With the ratio locked the width decides and a given height is overwritten: an original of
    // 400 by 300 at width 200 gets height 150. An original without a positive width and height has
    // no usable ratio, so both values stand.
    if (updated->aspectRatioLocked() && original.width() > 0 && original.height() > 0)
        h = w * original.height() / original.width();
    updated->setRenderedSize({std::max(w, minimumWidth), std::max(h, minimumHeight)});
    updated->prepareForDisplay();
    commitIfChanged(view, *found, updated, UndoName::imageSize);
}

void applyImageWrapMode(QTextEdit *view, const std::optional<QUuid> &attachmentID, QuillNoteImageWrapMode mode)
{
    const std::optional<SelectedImage> found = selectedImageAttachment(view, attachmentID);
    if (!found)
        return;
    const std::shared_ptr<QuillNoteImageAttachment> updated = found->attachment->copy();
    updated->setWrapMode(mode);
    // An offset applies to floating pictures only. Clearing it means a later return to floating
    // starts from zero.
    if (!QuillNoteImageWrapModes::isFloating(mode))
        updated->setFloatingOffset(QPointF(0, 0));
    updated->prepareForDisplay();
    // The new mode and the line feeds it needs are one step.
    QuillsteadTextView::performUndoableDocumentEdit(UndoName::imagePlacement, view, [&] {
        // The swap comes first, because found->position is valid only until a line feed goes in
        // before the picture.
        commitIfChanged(view, *found, updated, UndoName::imagePlacement);
        // Runs even if the picture already had this mode, so missing line feeds are added again.
        if (mode == QuillNoteImageWrapMode::topAndBottom) {
            const int position = ensureTopAndBottomPlacement(view, found->position);
            select(view, position, 1);
            QuillsteadTextView::notifyTextChanged(view);
        }
    });
}

void resetSelectedImageSize(QTextEdit *view, const std::optional<QUuid> &attachmentID)
{
    const std::optional<SelectedImage> found = selectedImageAttachment(view, attachmentID);
    if (!found)
        return;
    const std::shared_ptr<QuillNoteImageAttachment> updated = found->attachment->copy();
    // The default size comes from the original size and ignores the lock. A picture already at
    // that size makes no undo step.
    updated->setRenderedSize(QuillNoteImageAttachment::defaultDisplaySize(updated->originalSize()));
    updated->prepareForDisplay();
    commitIfChanged(view, *found, updated, UndoName::resetImageSize);
}

void replaceSelectedImage(QTextEdit *view, const std::optional<QUuid> &attachmentID,
                          const std::optional<QByteArray> &imageData)
{
    const std::optional<SelectedImage> found = selectedImageAttachment(view, attachmentID);
    // The bytes were decoded once as they were chosen; their header is
    // enough to keep anything else out.
    if (!found || !imageData || ImageDecoding::check(*imageData) != ImageDecoding::Check::Fits)
        return;
    const std::shared_ptr<QuillNoteImageAttachment> updated = found->attachment->copy();
    updated->setImageData(*imageData);
    // Must come before the rendered size, which is worked out from the new original size.
    updated->setOriginalSize(QSizeF(ImageDecoding::size(*imageData)));
    // Without the lock, the new picture keeps the displayed size of the old one.
    if (updated->aspectRatioLocked())
        updated->setRenderedSize(QuillNoteImageAttachment::defaultDisplaySize(updated->originalSize()));
    // The file wrapper holds the old bytes; the new ones get their own.
    updated->setFileWrapper(std::nullopt);
    updated->prepareForDisplay();
    commitIfChanged(view, *found, updated, UndoName::replaceImage);
}

void removeSelectedImage(QTextEdit *view, const std::optional<QUuid> &attachmentID)
{
    const QTextDocument *document = view->document();
    const QTextCursor selection = view->textCursor();
    const int start = selection.selectionStart();
    // Matches only when the picture alone is selected or stands right before the selection's
    // start. With a bare caret at 5, a picture at 4 is removed but one at 5 is not, as with
    // Backspace.
    std::optional<int> position;
    if (selection.selectionEnd() - start == 1 && imageAt(document, start, attachmentID))
        position = start;
    else if (start > 0 && imageAt(document, start - 1, attachmentID))
        position = start - 1;
    if (!position)
        return;
    QuillsteadTextView::performUndoableDocumentEdit(UndoName::deleteImage, view, [&] {
        QTextCursor cursor(view->document());
        cursor.setPosition(*position);
        cursor.setPosition(*position + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // After the removal this cursor is a bare caret where the picture was, so the view keeps
        // no stale selection.
        view->setTextCursor(cursor);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

} // namespace EditorImageCommands
