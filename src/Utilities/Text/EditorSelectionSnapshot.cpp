/*
 * Turns a cursor into toolbar values by picking one sample character, then reading its format, its
 * line's list marker, a nearby attachment and one paragraph format. For a caret the sample is
 * normally the character before it, with the typing format laid over it; for a selection it is the
 * first selected character. Font attributes and a text colour that the format leaves unset come
 * from the view font and the standard colour. An empty document has no sample, so its list and
 * attachment fields stay empty.
 */
#include "EditorSelectionSnapshot.h"

#include "Utilities/Formatting/ListMarkerRecognizer.h"
#include "Utilities/Formatting/ParagraphStyleValues.h"
#include "Utilities/Formatting/ToolbarFontSettingName.h"

#include "Models/Records/QXChartAttachment.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Models/Records/TextAttachment.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// characterCount() includes the final paragraph separator, so an empty document counts 1 and gives
// 0 here.
int textLength(const QTextDocument *document)
{
    return document->characterCount() - 1;
}

// The format of the character at `index`; a block's terminator has the format
// the next block starts with.
QTextCharFormat charFormatAt(const QTextDocument *document, int index)
{
    const QTextBlock block = document->findBlock(index);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (index >= fragment.position() && index < fragment.position() + fragment.length())
            return fragment.charFormat();
    }
    // No fragment covers a block's terminator, so the loop ends without a hit for it. The last
    // block has no successor and answers with its own format.
    const QTextBlock next = block.next();
    return next.isValid() ? next.charFormat() : block.charFormat();
}

std::optional<QColor> brushColor(const QTextFormat &format, int property)
{
    if (!format.hasProperty(property))
        return std::nullopt;
    const QBrush brush = format.brushProperty(property);
    // A brush without a style still carries a colour, black by default, which would otherwise be
    // reported as if it were painted.
    if (brush.style() == Qt::NoBrush)
        return std::nullopt;
    return brush.color();
}

std::optional<EditorListStyle> listStyleOfLine(const QTextBlock &block)
{
    const QString trimmed = block.text().trimmed();
    const std::optional<ListPrefixMatch> match = ListMarkerRecognizer::matchedPrefix(trimmed);
    if (!match || match->customBullet)
        return std::nullopt;
    // Only an ambiguous marker needs the costlier look at the whole list; if that finds no list
    // line, the marker's own match stands.
    if (!match->alternateStyle)
        return match->style;
    // Letters that also spell a numeral take the style of the list around them.
    if (const std::optional<ListLine> line = ListMarkerRecognizer::readLine(block))
        return line->style;
    return match->style;
}

} // namespace

EditorSelectionSnapshot EditorSelectionSnapshot::make(const QTextDocument *document, const QTextCursor &selection,
                                                      const QTextCharFormat &typingFormat, const QFont &viewFont,
                                                      const QColor &standardTextColor)
{
    const int length = textLength(document);
    const bool isCaret = !selection.hasSelection();
    const int location = selection.selectionStart();

    // With 3 characters, a caret at 3 samples index 2, a caret at 0 samples index 0, and a
    // selection starting at 1 samples index 1. No index exists in an empty document, and the code
    // below must check for that.
    std::optional<int> sampleIndex;
    if (length > 0)
        sampleIndex = isCaret ? std::min(location == 0 ? 0 : location - 1, length - 1) : std::min(location, length - 1);

    // For a caret at the start of a later paragraph the sample is the previous terminator, whose
    // format charFormatAt takes from the caret's own block.
    const QTextCharFormat run = sampleIndex ? charFormatAt(document, *sampleIndex) : QTextCharFormat();
    QTextCharFormat effective = run;
    if (isCaret)
        effective.merge(typingFormat);

    // For a caret the typing format wins key by key; a selection reports its first character.
    EditorSelectionSnapshot snapshot;
    // resolve() takes from viewFont only what the format leaves unset, so a run that stores
    // nothing but bold still reports the view's family and size.
    const QFont sampleFont = effective.font().resolve(viewFont);
    snapshot.fontName = toolbarFontSettingName(sampleFont);
    snapshot.fontSize = sampleFont.pointSizeF();
    snapshot.foregroundColor = brushColor(effective, QTextFormat::ForegroundBrush).value_or(standardTextColor);
    snapshot.highlightColor = brushColor(effective, QTextFormat::BackgroundBrush);
    snapshot.paragraphBackgroundColor = brushColor(effective, QTextFormat::BackgroundBrush);

    // A caret reports the paragraph it stands in; a selection the one of its first character.
    const QTextBlock sampleBlock = sampleIndex ? document->findBlock(*sampleIndex) : QTextBlock();
    // The cursor knows its block even in an empty document, where there is no sample to find one
    // by.
    const QTextBlockFormat paragraph =
        isCaret ? selection.blockFormat() : (sampleBlock.isValid() ? sampleBlock.blockFormat() : QTextBlockFormat());

    if (sampleBlock.isValid())
        snapshot.listStyle = listStyleOfLine(sampleBlock);
    snapshot.listKind = snapshot.listStyle ? EditorListStyles::listKind(*snapshot.listStyle) : QStringLiteral("none");

    if (sampleIndex) {
        // A caret just behind an attachment reports it: at location 5 index 4 is read, and at
        // location 0 the first character.
        const int attachmentIndex = isCaret ? std::max(location - 1, 0) : location;
        if (attachmentIndex < length) {
            const TextAttachmentPtr attachment = TextAttachment::fromFormat(charFormatAt(document, attachmentIndex));
            // At most one of the two fields is set. A null pointer casts to null, so it leaves
            // both empty.
            if (const auto *image = dynamic_cast<const QuillNoteImageAttachment *>(attachment.get()))
                snapshot.selectedImage = SelectedImageInfo::of(*image);
            else if (const auto *chart = dynamic_cast<const QXChartAttachment *>(attachment.get()))
                snapshot.selectedChart = chart->selectionInfo();
        }
    }

    // Measured against the configured body size, so body text is body even
    // when no size was ever stored.
    const double bodySize = EditorParagraphStyleRoles::configuredSize(EditorParagraphStyleRole::body);
    // The role is taken from the merged format, so a pending typing format at a caret changes it
    // before anything is typed.
    snapshot.paragraphRole = EditorParagraphStyleRoles::role(effective, bodySize);

    // The mask drops vertical flags, leaving a value that compares directly with flags such as
    // Qt::AlignLeft.
    snapshot.alignment = paragraph.alignment() & Qt::AlignHorizontal_Mask;
    snapshot.lineSpacing = ParagraphStyleValues::lineSpacing(paragraph);
    snapshot.paragraphSpacingBefore = paragraph.topMargin();
    snapshot.paragraphSpacingAfter = paragraph.bottomMargin();
    snapshot.firstLineHeadIndent = ParagraphStyleValues::firstLineHeadIndent(paragraph);
    snapshot.headIndent = ParagraphStyleValues::headIndent(paragraph);
    snapshot.tailIndent = ParagraphStyleValues::tailIndent(paragraph);
    snapshot.defaultTabInterval = ParagraphStyleValues::defaultTabInterval(paragraph);
    snapshot.hyphenationFactor = ParagraphStyleValues::hyphenationFactor(paragraph);
    snapshot.keepsLinesTogether = ParagraphStyleValues::keepsLinesTogether(paragraph);
    snapshot.keepWithNext = ParagraphStyleValues::keepWithNext(paragraph);
    snapshot.widowControl = ParagraphStyleValues::widowControl(paragraph);
    return snapshot;
}
