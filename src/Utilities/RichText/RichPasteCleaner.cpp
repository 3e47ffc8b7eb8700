/*
 * Rewrites the character formats of a document in two passes. The first records every text
 * fragment's position, length and format; the second selects each recorded range and sets the
 * format that cleanedFormat() derives from the old one. Only formats change, never text, so the
 * recorded positions hold throughout.
 */
#include "RichPasteCleaner.h"

#include <QFontInfo>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace RichPasteCleaner {

namespace {

struct Run {
    int start;
    int length;
    QTextCharFormat format;
};

QTextCharFormat cleanedFormat(QTextCharFormat format, const QFont &baseFont, double baseSize, const QColor &textColor)
{
    // Read before the font is overwritten. A weight of 600 becomes Bold and 500 Normal; a run that
    // names no weight follows the base font.
    const bool bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold : baseFont.bold();
    const bool italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : baseFont.italic();
    for (int property : {int(QTextFormat::FontFamilies), int(QTextFormat::FontStyleName), int(QTextFormat::FontPixelSize),
                         int(QTextFormat::FontSizeAdjustment), int(QTextFormat::BackgroundBrush),
                         int(QTextFormat::TextOutline), int(QTextFormat::FontKerning), int(QTextFormat::FontLetterSpacing),
                         int(QTextFormat::FontLetterSpacingType), int(QTextFormat::FontWordSpacing),
                         int(QTextFormat::FontStretch), int(QTextFormat::TextToolTip)})
        format.clearProperty(property);
    format.setFontFamilies(QStringList{baseFont.family()});
    format.setFontPointSize(baseSize);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    if (textColor.isValid())
        format.setForeground(textColor);
    else
        format.clearForeground();
    return format;
}

} // namespace

void clean(QTextDocument *document, const QFont &baseFont, const QColor &textColor)
{
    // A font sized in pixels reports -1 points, so the resolved font gives the size instead.
    const double baseSize = baseFont.pointSizeF() > 0 ? baseFont.pointSizeF() : QFontInfo(baseFont).pointSizeF();
    QList<Run> runs;
    // Gathered before any edit, since setting formats can split or merge the fragments being
    // iterated.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                runs.append({fragment.position(), fragment.length(), fragment.charFormat()});
        }
    }
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const Run &run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        // Replaces the whole format rather than merging, so cleared properties really go.
        cursor.setCharFormat(cleanedFormat(run.format, baseFont, baseSize, textColor));
    }
    cursor.endEditBlock();
}

} // namespace RichPasteCleaner
