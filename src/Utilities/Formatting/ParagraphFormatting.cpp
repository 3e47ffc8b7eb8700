/*
 * Reads and changes paragraph-level formatting of a QTextDocument. ParagraphMetrics::applied()
 * computes a new block format without touching the document, while transformBlocks() is the loop
 * that writes such results, block by block, and reports whether anything changed.
 * effectiveParagraphRange() widens a selection to whole lines, treating a soft break inside a
 * block as a line end. Ranges are half-open, [start, end), in document positions.
 * insertPageBreak() differs from the rest in that it changes the text, so positions taken before
 * it no longer hold behind the insertion.
 */
#include "ParagraphFormatting.h"

#include "ParagraphStyleValues.h"
#include "TextRuns.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace ParagraphFormatting {

namespace {

// Qt keeps a soft break as this character inside the block's text, so one block can hold several
// lines.
constexpr QChar lineSeparator(0x2028);

// The start of the line that holds `position`.
int lineStart(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    const QString text = block.text();
    int offset = std::clamp(position - block.position(), 0, int(text.size()));
    // Looks at the character before the offset, so a position on a separator belongs to the line
    // it ends. For a block at 10 holding "ab", a separator and "cd", position 14 goes back to 13.
    while (offset > 0 && text.at(offset - 1) != lineSeparator)
        --offset;
    return block.position() + offset;
}

// The end of the line that holds `position`, after its terminator.
int lineEnd(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    const QString text = block.text();
    int offset = std::clamp(position - block.position(), 0, int(text.size()));
    while (offset < text.size() && text.at(offset) != lineSeparator)
        ++offset;
    // Past the soft break, or past the paragraph separator; the document's
    // final separator is not part of its text.
    const int lastPosition = document->characterCount() - 1;
    return std::min(block.position() + offset + 1, lastPosition);
}

} // namespace

// The left type leaves the switch and shares the final return, so a value outside the enumeration
// also reads as "left".
QString tabTypeName(QTextOption::TabType type)
{
    switch (type) {
    case QTextOption::LeftTab:
        break;
    case QTextOption::CenterTab:
        return QStringLiteral("center");
    case QTextOption::RightTab:
        return QStringLiteral("right");
    case QTextOption::DelimiterTab:
        return QStringLiteral("decimal");
    }
    return QStringLiteral("left");
}

// Searches through tabTypeName() instead of keeping a second table, so the two directions cannot
// drift apart. The comparison is case-sensitive, and an unknown name gives no type.
std::optional<QTextOption::TabType> tabTypeNamed(const QString &name)
{
    for (const QTextOption::TabType type :
         {QTextOption::LeftTab, QTextOption::CenterTab, QTextOption::RightTab, QTextOption::DelimiterTab}) {
        if (name == tabTypeName(type))
            return type;
    }
    return std::nullopt;
}

// Works on a copy; a metric that is not set leaves that property as it was in `format`.
QTextBlockFormat ParagraphMetrics::applied(const QTextBlockFormat &format) const
{
    QTextBlockFormat result = format;
    if (lineSpacing)
        ParagraphStyleValues::setLineSpacing(result, *lineSpacing);
    if (paragraphSpacingBefore)
        result.setTopMargin(*paragraphSpacingBefore);
    if (paragraphSpacingAfter)
        result.setBottomMargin(*paragraphSpacingAfter);
    // Setting one indent needs both, so the missing one is read from the original format. With a
    // first line at 24 and a head indent of 42, setting just the head indent to 60 passes 24 and
    // 60; the first line stays in place.
    if (firstLineHeadIndent || headIndent) {
        // The two indents are independent values; Qt keeps the first line relative to the others.
        ParagraphStyleValues::setIndents(result,
                                         firstLineHeadIndent.value_or(ParagraphStyleValues::firstLineHeadIndent(format)),
                                         headIndent.value_or(ParagraphStyleValues::headIndent(format)));
    }
    if (tailIndent)
        ParagraphStyleValues::setTailIndent(result, *tailIndent);
    if (defaultTabInterval)
        ParagraphStyleValues::setDefaultTabInterval(result, *defaultTabInterval);
    // An empty list is still a value and removes the paragraph's tab stops; an absent one keeps
    // them.
    if (tabStops) {
        QList<TabStop> stops = *tabStops;
        const auto byPosition = [](const TabStop &a, const TabStop &b) { return a.position < b.position; };
        // The sort is stable and the erase below keeps the first of equal positions, so of two
        // stops at 72 the one listed earlier wins. std::unique needs the sorted order, as it
        // compares neighbours.
        std::stable_sort(stops.begin(), stops.end(), byPosition);
        const auto samePosition = [](const TabStop &a, const TabStop &b) { return a.position == b.position; };
        stops.erase(std::unique(stops.begin(), stops.end(), samePosition), stops.end());
        const QList<QTextOption::Tab> before = format.tabPositions();
        QList<QTextOption::Tab> tabs;
        for (const TabStop &stop : stops) {
            if (stop.type) {
                tabs.append(ParagraphStyleValues::tabStop(stop.position, *stop.type));
                continue;
            }
            // A stop without a type keeps the whole existing tab at exactly that position,
            // including its type and delimiter; a new position becomes a left tab.
            const auto kept = std::find_if(before.begin(), before.end(),
                                           [&stop](const QTextOption::Tab &tab) { return tab.position == stop.position; });
            tabs.append(kept != before.end() ? *kept : QTextOption::Tab(stop.position, QTextOption::LeftTab));
        }
        result.setTabPositions(tabs);
    }
    if (hyphenationFactor)
        ParagraphStyleValues::setHyphenationFactor(result, *hyphenationFactor);
    if (keepsLinesTogether)
        ParagraphStyleValues::setKeepsLinesTogether(result, *keepsLinesTogether);
    if (keepWithNext)
        ParagraphStyleValues::setKeepWithNext(result, *keepWithNext);
    if (widowControl)
        ParagraphStyleValues::setWidowControl(result, *widowControl);
    return result;
}

std::pair<int, int> effectiveParagraphRange(const QTextDocument *document, int start, int end)
{
    if (!document || end <= start)
        return {start, start};
    // Uses end - 1 because `end` is exclusive. With paragraphs "ab" and "cd", the range 0 to 3
    // ends after the first separator and yields 3; looking up 3 itself would pull in the second
    // paragraph and yield 5.
    return {lineStart(document, start), lineEnd(document, end - 1)};
}

// Applies `change` to every block the range touches. The body runs before the range is tested, so
// an empty range still changes the block holding `start`, which must lie within the document. No
// edit block is opened here, so grouping the writes into one undo step is up to the caller.
bool transformBlocks(QTextDocument *document, int start, int end,
                     const std::function<QTextBlockFormat(const QTextBlockFormat &)> &change)
{
    if (!document)
        return false;
    bool changed = false;
    QTextCursor cursor(document);
    QTextBlock block = document->findBlock(start);
    do {
        const QTextBlockFormat updated = change(block.blockFormat());
        // Writing just the real differences keeps unchanged blocks out of the undo history and
        // makes the return value meaningful.
        if (updated != block.blockFormat()) {
            cursor.setPosition(block.position());
            // Replaces the block's format as a whole, so `change` has to return a complete format
            // built from the one it received. Text positions do not move, which keeps `end` valid
            // for the loop.
            cursor.setBlockFormat(updated);
            changed = true;
        }
        block = block.next();
    } while (block.isValid() && block.position() < end);
    return changed;
}

bool setAlignment(QTextDocument *document, int start, int end, Qt::Alignment alignment)
{
    return transformBlocks(document, start, end, [&](const QTextBlockFormat &format) {
        QTextBlockFormat updated = format;
        updated.setAlignment(alignment);
        return updated;
    });
}

// A character property, unlike the alignment above, so it goes through the text runs of the range.
// No colour removes the property instead of setting a transparent one.
bool setBackground(QTextDocument *document, int start, int end, const std::optional<QColor> &color)
{
    return TextRuns::transform(document, start, end, [&](const QTextCharFormat &format) {
        QTextCharFormat updated = format;
        if (color)
            updated.setBackground(*color);
        else
            updated.clearBackground();
        return updated;
    });
}

QTextCharFormat pageBreakMarkerFormat()
{
    QFont markerFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // At 1 pt the marker's line takes up almost no height.
    markerFont.setPointSizeF(1);
    QTextCharFormat marker;
    marker.setFont(markerFont, QTextCharFormat::FontPropertiesAll);
    return marker;
}

// Replaces [position, end) with a break in a paragraph of its own; an `end` before `position`
// removes nothing. Returns the start of the paragraph after the break: a plain insertion at 5 adds
// a separator, the form feed and another separator, and returns 8.
int insertPageBreak(QTextDocument *document, int position, int end)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(std::max(position, end), QTextCursor::KeepAnchor);
    // Removal and insertions form one undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();

    const QTextCharFormat marker = pageBreakMarkerFormat();

    // Both formats are read after the removal and before the first insertion, because the cursor
    // then takes on the marker's format.
    const QTextBlockFormat surrounding = cursor.blockFormat();
    const QTextCharFormat surroundingText = cursor.charFormat();
    cursor.insertBlock(surrounding, marker);
    cursor.insertText(QString(QChar(0x000C)), marker);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Drops the indents, spacing and tabs copied from the surrounding paragraph, leaving the
    // centring alone.
    cursor.setBlockFormat(centred);
    // The paragraph after the break continues in the text's own format.
    cursor.insertBlock(surrounding, surroundingText);
    cursor.endEditBlock();
    return cursor.position();
}

} // namespace ParagraphFormatting
