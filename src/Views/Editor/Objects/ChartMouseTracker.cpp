/*
 * Turns mouse presses on charts into a selection, a call to the chart editor or a live resize.
 * press records the chart, its block, its character and the handle before beginDrag, and track and
 * complete rely on all four. track writes trial sizes straight into the live attachment, outside
 * the undo history. complete puts the first block back and commits the final size as one
 * replacement, and reset lets go of the chart and the cursor.
 */
#include "ChartMouseTracker.h"

#include "EditorChartCommands.h"

#include "Views/Editor/TextView/EditorSelectionSnapshotPost.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "Models/Records/QXChartAttachment.h"
#include "Utilities/Text/TextObjectIndex.h"

#include <QScrollBar>
#include <QTextDocument>

QSizeF ChartMouseTracker::resizedSize(ImageResizeHandle handle, const QPointF &delta, const QSizeF &start)
{
    // The picture rule's sides without a lock; its lower bound lies below the chart's.
    const QSizeF raw = ImageResizeHandles::resizedSize(handle, delta, start, start, false);
    // Each side is clamped on its own, so one can rest at its bound while the other still follows
    // the mouse.
    return {std::clamp(raw.width(), QXChartBlock::minimumWidth, QXChartBlock::maximumWidth),
            std::clamp(raw.height(), QXChartBlock::minimumHeight, QXChartBlock::maximumHeight)};
}

bool ChartMouseTracker::press(const QPointF &point, bool doubleClick)
{
    // A further press during a drag is swallowed, so it can't overwrite the state that drag
    // depends on.
    if (isTracking())
        return true;
    QuillsteadTextView *textView = view();
    if (!textView || !QuillsteadTextView::shouldChangeText(textView))
        return false;
    const std::optional<EditorChartCommands::ChartHit> hit = EditorChartCommands::inlineChartAttachment(textView, point);
    if (!hit)
        return false;
    // Selecting scrolls to the caret; a chart taller than the view would jump
    // away from under the mouse.
    const int x = textView->horizontalScrollBar()->value();
    const int y = textView->verticalScrollBar()->value();
    QTextCursor selection(textView->document());
    selection.setPosition(hit->position);
    selection.setPosition(hit->position + 1, QTextCursor::KeepAnchor);
    textView->setTextCursor(selection);
    textView->horizontalScrollBar()->setValue(x);
    textView->verticalScrollBar()->setValue(y);
    textView->viewport()->update();

    // Handles are tried before the double click is looked at, so a double click on a handle starts
    // a resize and opens no editor.
    if (const std::optional<ImageResizeHandle> handle = ImageResizeHandles::handleAt(hit->cellFrame, point)) {
        m_chart = hit->attachment;
        // A copy of the block as it was pressed: track measures each size from it and complete
        // restores it.
        m_startBlock = m_chart->chartBlock();
        m_character = QTextCursor(textView->document());
        m_character.setPosition(hit->position);
        m_handle = *handle;
        beginDrag(point, ImageResizeHandles::cursor(*handle));
        return true;
    }
    // editChart posts its own snapshot once its panel has closed.
    if (doubleClick)
        EditorChartCommands::editChart(textView, hit->position);
    else
        postEditorSelectionSnapshot(textView);
    return true;
}

void ChartMouseTracker::track(const QPointF &point)
{
    QuillsteadTextView *textView = view();
    if (!textView)
        return;
    const QSizeF start(m_startBlock.width, m_startBlock.height);
    // Uses the whole travel since the press and the starting size, not the last step. A drag past
    // a bound and back therefore picks up the mouse again without drift.
    const QSizeF size = resizedSize(m_handle, point - pressPoint(), start);
    const QXChartBlock &current = m_chart->chartBlock();
    // While the size rests at its bounds, further mouse moves cause no relayout.
    if (size == QSizeF(current.width, current.height))
        return;
    QXChartBlock block = current;
    block.width = size.width();
    block.height = size.height();
    block.updatedAt = QDateTime::currentDateTimeUtc();
    m_chart->setChartBlock(block);
    m_chart->prepareForDisplay();
    // Relayout without a content report; the report comes once, at the end.
    textView->document()->markContentsDirty(m_character.position(), 1);
    textView->viewport()->update();
}

// The live chart goes back to where the drag found it and a resized one takes
// its place, so undo brings the old size back.
void ChartMouseTracker::complete(const std::optional<QPointF> &)
{
    QuillsteadTextView *textView = view();
    if (!textView)
        return;
    // Copied before the start block goes back in, which would otherwise overwrite the size the
    // user chose.
    const QXChartBlock resized = m_chart->chartBlock();
    m_chart->setChartBlock(m_startBlock);
    m_chart->prepareForDisplay();
    const int position = m_character.position();
    // The character may have been deleted or replaced during the drag. Unless this same attachment
    // is still there, nothing is committed, since replaceChart would put a chart over whatever
    // took its place.
    const TextObjectIndex::Entry *entry = textView->objectIndex()->at(position);
    if (!entry || entry->attachment != m_chart) {
        textView->viewport()->update();
        return;
    }
    // A resize that ends at its starting size makes no undo step; the character is only laid out
    // again.
    if (resized.width != m_startBlock.width || resized.height != m_startBlock.height)
        EditorChartCommands::replaceChart(textView, position, resized, EditorChartCommands::UndoName::resizeChart);
    else
        textView->document()->markContentsDirty(position, 1);
    postEditorSelectionSnapshot(textView);
}

// The start block and the handle may stay behind, because press sets both again before the next
// drag begins.
void ChartMouseTracker::reset()
{
    m_chart.reset();
    m_character = QTextCursor();
    if (QuillsteadTextView *textView = view())
        textView->viewport()->update();
}
