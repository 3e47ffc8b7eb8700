/*
 * Copies what an image or chart attachment currently holds into plain values, which later edits to
 * the attachment do not change.
 */
#include "SelectedAttachmentInfo.h"

#include "QXChartAttachment.h"
#include "QuillNoteImageAttachment.h"

SelectedImageInfo SelectedImageInfo::of(const QuillNoteImageAttachment &attachment)
{
    // The values are positional and must follow the field order of the struct; neighbouring
    // doubles could be swapped without a compile error.
    return SelectedImageInfo{
        attachment.attachmentID(),
        attachment.renderedSize().width(),
        attachment.renderedSize().height(),
        attachment.originalSize().width(),
        attachment.originalSize().height(),
        attachment.aspectRatioLocked(),
        attachment.wrapMode(),
        attachment.floatingOffset().x(),
        attachment.floatingOffset().y(),
    };
}

SelectedChartInfo SelectedChartInfo::of(const QXChartAttachment &attachment)
{
    const QXChartBlock &block = attachment.chartBlock();
    const auto &palette = QXChartRGBAColor::defaultPointPalette();
    QList<SelectedChartDataPointInfo> points;
    points.reserve(block.dataPoints.size());
    for (qsizetype i = 0; i < block.dataPoints.size(); ++i) {
        const QXChartDataPoint &point = block.dataPoints[i];
        // The index counts coloured points too, so giving one point its own colour does not shift
        // the others. Past the end of the palette, the colours start over.
        points.append({point.id, point.label, point.value,
                       point.color.value_or(palette[i % palette.size()]).normalized()});
    }
    return SelectedChartInfo{
        block.id, block.kind, block.title, block.caption, block.width, block.height, block.backgroundColor, points,
    };
}
