/*
 * Turns a character position into rectangles in document coordinates. Each lookup goes through
 * locate, which finds the position's block, has it laid out if needed, and returns the line
 * together with the offset that carries block-relative coordinates to document ones. The callers
 * add that offset to what the line reports, and pass on an empty result when no line was found.
 */
#include "TextObjectGeometry.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace TextObjectGeometry {

namespace {

struct LocatedLine {
    QTextLine line;
    // The block layout's origin: line positions are relative to it.
    QPointF origin;
    // Counted from the block's start, as QTextLine::cursorToX expects.
    int positionInBlock = 0;
};

std::optional<LocatedLine> locate(const QTextDocument *document, int position)
{
    // The count includes the final paragraph separator, so the end of the text is still a valid
    // position, even in an empty document.
    if (position < 0 || position >= document->characterCount())
        return std::nullopt;
    const QTextBlock block = document->findBlock(position);
    const QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    if (!layout)
        return std::nullopt;
    // blockBoundingRect lays the block out first when Qt has not got to it yet.
    const QRectF bounds = document->documentLayout()->blockBoundingRect(block);
    const int inBlock = position - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return std::nullopt;
    // Both corners belong to the same block, one in document and one in layout coordinates, so
    // their difference is the layout's origin.
    return LocatedLine{line, bounds.topLeft() - layout->boundingRect().topLeft(), inBlock};
}

} // namespace

std::optional<QRectF> objectRect(const QTextDocument *document, int position, const QSizeF &size)
{
    const std::optional<LocatedLine> located = locate(document, position);
    if (!located)
        return std::nullopt;
    const QTextLine &line = located->line;
    const double x = line.cursorToX(located->positionInBlock);
    const double baseline = line.y() + line.ascent();
    // With a line at y 10, an ascent of 20 and an object 15 high, the baseline is at 30 and the
    // top edge at 15.
    return QRectF(located->origin + QPointF(x, baseline - size.height()), size);
}

std::optional<QRectF> lineRect(const QTextDocument *document, int position)
{
    const std::optional<LocatedLine> located = locate(document, position);
    if (!located)
        return std::nullopt;
    const QTextLine &line = located->line;
    return QRectF(located->origin + QPointF(line.x(), line.y()), QSizeF(line.width(), line.height()));
}

std::optional<double> lastLineBottom(const QTextDocument *document)
{
    const QTextBlock last = document->lastBlock();
    // The block's length counts its separator, so this is the separator's position, which exists
    // even in an empty paragraph.
    const std::optional<LocatedLine> located = locate(document, last.position() + std::max(0, last.length() - 1));
    if (!located)
        return std::nullopt;
    const QTextLayout *layout = last.layout();
    // Safe to index because locate succeeded, so the layout has at least one line.
    const QTextLine bottom = layout->lineAt(layout->lineCount() - 1);
    return located->origin.y() + bottom.y() + bottom.height();
}

} // namespace TextObjectGeometry
