/*
 * Puts charts into a text document as single characters: it tells the layout how much room each
 * one takes, paints it there, and works out and paints how a selected chart looks. Each path
 * starts from the attachment held in the character's format, and a character without a chart gets
 * an empty answer or no drawing. Sizes come from the chart's block, so the reserved space and the
 * selection frame agree. Selection is a separate pass: selectionLooks finds the charts concerned
 * and their frames, and drawSelection then paints one look at a time.
 */
#include "ChartObjectHandler.h"

#include "Platform/UuidKey.h"
#include "Utilities/Images/ImageObjectHandler.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Text/TextObjectGeometry.h"
#include "Utilities/Text/TextObjectIndex.h"
#include "Utilities/Formatting/TextRuns.h"

#include "Models/Records/QXChartAttachment.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Null when the format carries no attachment or one of another kind, so callers test the result
// before using it.
std::shared_ptr<QXChartAttachment> chartOf(const QTextFormat &format)
{
    return std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(format));
}

} // namespace

ChartObjectHandler::ChartObjectHandler(QTextDocument *document)
    : QObject(document)
    , m_document(document)
{
}

// The document is the handler's parent and deletes it, so the caller must not. Handlers are
// registered with a layout rather than with the document, so a replaced layout knows nothing of
// this one until the signal registers it again.
ChartObjectHandler *ChartObjectHandler::install(QTextDocument *document)
{
    auto *handler = new ChartObjectHandler(document);
    handler->registerOnLayout();
    connect(document, &QTextDocument::documentLayoutChanged, handler, &ChartObjectHandler::registerOnLayout);
    return handler;
}

void ChartObjectHandler::registerOnLayout()
{
    m_document->documentLayout()->registerHandler(TextFormatProperties::ChartObject, this);
}

QSizeF ChartObjectHandler::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const std::shared_ptr<QXChartAttachment> chart = chartOf(format);
    if (!chart)
        return {};
    // The block is normalised, so its size lies within the chart bounds.
    const QXChartBlock &block = chart->chartBlock();
    return {block.width, block.height};
}

void ChartObjectHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                    const QTextFormat &format)
{
    const std::shared_ptr<QXChartAttachment> chart = chartOf(format);
    if (!chart)
        return;
    // The one-point inset leaves a margin around the picture. A 300 x 200 cell at ratio 2 gives a
    // 298 x 198 target and asks for 596 x 396 pixels.
    const QRectF target = rect.adjusted(1, 1, -1, -1);
    if (target.isEmpty())
        return;
    // On screen the rendering is scaled once to the pixels it covers and then
    // only copied; a painter that scales or turns (print, export) scales it itself.
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (painter->transform().mapRect(target).size() * ratio).toSize();
    painter->save();
    if (painter->transform().type() <= QTransform::TxTranslate && !pixels.isEmpty()) {
        painter->drawImage(target.topLeft(), chart->displayImage(pixels, ratio));
    } else if (const QImage image = chart->renderedImage(); !image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image, QRectF(image.rect()));
    }
    painter->restore();
}

std::optional<QRectF> ChartObjectHandler::cellFrame(const QTextDocument *document, int position)
{
    // The character count includes the closing paragraph separator, which can't be a chart. In a
    // text holding just one chart the count is 2, so position 0 passes and 1 is refused.
    if (position < 0 || position >= document->characterCount() - 1)
        return std::nullopt;
    const QList<TextRuns::Run> runs = TextRuns::inRange(document, position, position + 1);
    const std::shared_ptr<QXChartAttachment> chart = runs.isEmpty() ? nullptr : chartOf(runs.first().format);
    if (!chart)
        return std::nullopt;
    const QXChartBlock &block = chart->chartBlock();
    return TextObjectGeometry::objectRect(document, position, QSizeF(block.width, block.height));
}

QList<ChartObjectHandler::SelectionLook> ChartObjectHandler::selectionLooks(const QTextDocument *document,
                                                                             const TextObjectIndex *index,
                                                                             const QTextCursor &selection)
{
    QList<SelectionLook> looks;
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    // For a chart at 5, a caret at 5 or 6 selects it, and so does the range 5 to 6. The range 3 to
    // 5 ends before it and does not.
    const auto selects = [&](int position) {
        return start == end ? start == position || start == position + 1 : start < position + 1 && end > position;
    };
    // Keeps, for each id, whether the first entry met with it is selected, even when it is not, so
    // a later copy can't take its place. With copies at 4 and 9, selecting 4 gives both looks at 4
    // and the cell look at 9. Selecting 9 gives the frame look at 9 alone.
    QHash<UuidKey, bool> firstOfID;
    for (const TextObjectIndex::Entry &entry : index->entries()) {
        const auto *chart = dynamic_cast<const QXChartAttachment *>(entry.attachment.get());
        if (!chart)
            continue;
        const bool selected = selects(entry.position);
        auto first = firstOfID.constFind(chart->chartBlock().id);
        if (first == firstOfID.cend())
            first = firstOfID.insert(chart->chartBlock().id, selected);
        if (!selected && !*first)
            continue;
        if (const std::optional<QRectF> frame = cellFrame(document, entry.position))
            looks.append({entry.position, *frame, *first, selected});
    }
    return looks;
}

QList<QRectF> ChartObjectHandler::inlineChartHandleDotRects(const QRectF &frame)
{
    // A dot's origin is its top-left corner, so the far edges subtract the 3-point gap and the
    // dot's own 10, and the centres subtract half a dot.
    const double left = frame.left() + 3;
    const double right = frame.right() - 13;
    const double top = frame.top() + 3;
    const double bottom = frame.bottom() - 13;
    const double centreX = frame.center().x() - 5;
    const double centreY = frame.center().y() - 5;
    const QPointF origins[] = {{left, top}, {right, top}, {left, bottom}, {right, bottom},
                               {centreX, top}, {centreX, bottom}, {left, centreY}, {right, centreY}};
    QList<QRectF> dots;
    for (const QPointF &origin : origins)
        dots.append(QRectF(origin, QSizeF(10, 10)));
    return dots;
}

void ChartObjectHandler::drawSelection(QPainter *painter, const QRectF &cellFrame, const QColor &accent,
                                       bool cellSelected, bool frameSelected)
{
    if (!cellSelected && !frameSelected)
        return;
    const QRectF r = cellFrame.adjusted(1, 1, -1, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto outline = [&](double radius, double alpha) {
        QColor color = accent;
        color.setAlphaF(float(alpha));
        // The dots leave a white brush behind. Without this reset the second outline would fill
        // the whole chart with white when both looks are drawn.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(color, 2));
        painter->drawRoundedRect(r, radius, radius);
    };
    const auto dots = [&](const QList<QRectF> &rects, double radius) {
        painter->setPen(QPen(accent, 1.5));
        painter->setBrush(Qt::white);
        for (const QRectF &dot : rects)
            painter->drawRoundedRect(dot, radius, radius);
    };
    if (cellSelected) {
        outline(10, 0.65);
        dots(ImageObjectHandler::handleDotRects(r), 2);
    }
    if (frameSelected) {
        outline(8, 0.75);
        dots(inlineChartHandleDotRects(r), 2.5);
    }
    painter->restore();
}

// Has to grow along with anything drawSelection paints further out, or the outer pixels may be
// left out of a repaint.
QRectF ChartObjectHandler::selectionBounds(const QRectF &cellFrame)
{
    // The cell's dots reach 3 beyond the cell frame, their stroke and its smoothing a little more.
    return cellFrame.adjusted(-5, -5, 5, 5);
}
