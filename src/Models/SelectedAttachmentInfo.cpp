/*
 * Copies the current state of an image or chart attachment into a plain value that can be kept and
 * compared apart from it.
 */
#include "SelectedAttachmentInfo.h"

#include "QXChartAttachment.h"
#include "QuillNoteImageAttachment.h"

SelectedImageInfo SelectedImageInfo::of(const QuillNoteImageAttachment &attachment)
{
    // Initialised by position: the order must match the declared fields, rendered size before
    // original size, since a swap among the doubles would still compile.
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
    return SelectedChartInfo{
        block.id, block.kind, block.title, block.caption, block.width, block.height, block.backgroundColor, block.dataPoints,
    };
}
