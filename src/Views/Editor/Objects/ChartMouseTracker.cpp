#include "ChartMouseTracker.h"

#include "EditorChartCommands.h"

#include "Views/Editor/TextView/EditorSelectionSnapshotPost.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "Models/Records/QXChartAttachment.h"
#include "Utilities/Text/TextObjectIndex.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTextDocument>

ChartMouseTracker::ChartMouseTracker(QuillsteadTextView *view)
    : QObject(view)
    , m_view(view)
{
}

ChartMouseTracker::~ChartMouseTracker()
{
    if (m_cursorPushed)
        QGuiApplication::restoreOverrideCursor();
}

QSizeF ChartMouseTracker::resizedSize(ImageResizeHandle handle, const QPointF &delta, const QSizeF &start)
{
    // The picture rule's sides without a lock; its lower bound lies below the chart's.
    const QSizeF raw = ImageResizeHandles::resizedSize(handle, delta, start, start, false);
    return {std::clamp(raw.width(), QXChartBlock::minimumWidth, QXChartBlock::maximumWidth),
            std::clamp(raw.height(), QXChartBlock::minimumHeight, QXChartBlock::maximumHeight)};
}

bool ChartMouseTracker::press(const QPointF &point, bool doubleClick)
{
    if (isTracking())
        return true;
    if (!m_view || !QuillsteadTextView::shouldChangeText(m_view))
        return false;
    const std::optional<EditorChartCommands::ChartHit> hit = EditorChartCommands::inlineChartAttachment(m_view, point);
    if (!hit)
        return false;
    // Selecting scrolls to the caret; a chart taller than the view would jump
    // away from under the mouse.
    const int x = m_view->horizontalScrollBar()->value();
    const int y = m_view->verticalScrollBar()->value();
    QTextCursor selection(m_view->document());
    selection.setPosition(hit->position);
    selection.setPosition(hit->position + 1, QTextCursor::KeepAnchor);
    m_view->setTextCursor(selection);
    m_view->horizontalScrollBar()->setValue(x);
    m_view->verticalScrollBar()->setValue(y);
    m_view->viewport()->update();

    if (const std::optional<ImageResizeHandle> handle = ImageResizeHandles::handleAt(hit->cellFrame, point)) {
        m_chart = hit->attachment;
        m_startBlock = m_chart->chartBlock();
        m_character = QTextCursor(m_view->document());
        m_character.setPosition(hit->position);
        m_pressPoint = point;
        m_handle = *handle;
        QGuiApplication::setOverrideCursor(ImageResizeHandles::cursor(*handle));
        m_cursorPushed = true;
        return true;
    }
    if (doubleClick)
        EditorChartCommands::editChart(m_view, hit->position);
    else
        postEditorSelectionSnapshot(m_view);
    return true;
}

bool ChartMouseTracker::move(const QPointF &point, Qt::MouseButtons buttons)
{
    if (!isTracking())
        return false;
    if (!(buttons & Qt::LeftButton)) {
        endWithoutRelease();
        return true;
    }
    track(point);
    return true;
}

void ChartMouseTracker::track(const QPointF &point)
{
    if (!m_view)
        return;
    const QSizeF start(m_startBlock.width, m_startBlock.height);
    const QSizeF size = resizedSize(m_handle, point - m_pressPoint, start);
    const QXChartBlock &current = m_chart->chartBlock();
    if (size == QSizeF(current.width, current.height))
        return;
    QXChartBlock block = current;
    block.width = size.width();
    block.height = size.height();
    block.updatedAt = QDateTime::currentDateTimeUtc();
    m_chart->setChartBlock(block);
    m_chart->prepareForDisplay();
    // Relayout without a content report; the report comes once, at the end.
    m_view->document()->markContentsDirty(m_character.position(), 1);
    m_view->viewport()->update();
}

bool ChartMouseTracker::release(const QPointF &point)
{
    if (!isTracking())
        return false;
    track(point);
    commit();
    finish();
    return true;
}

void ChartMouseTracker::endWithoutRelease()
{
    if (!isTracking())
        return;
    // The size the user saw is kept, as a release would keep it.
    commit();
    finish();
}

// The live chart goes back to where the drag found it and a resized one takes
// its place, so undo brings the old size back.
void ChartMouseTracker::commit()
{
    if (!m_view)
        return;
    const QXChartBlock resized = m_chart->chartBlock();
    m_chart->setChartBlock(m_startBlock);
    m_chart->prepareForDisplay();
    const int position = m_character.position();
    const TextObjectIndex::Entry *entry = m_view->objectIndex()->at(position);
    if (!entry || entry->attachment != m_chart) {
        m_view->viewport()->update();
        return;
    }
    if (resized.width != m_startBlock.width || resized.height != m_startBlock.height)
        EditorChartCommands::replaceChart(m_view, position, resized, EditorChartCommands::UndoName::resizeChart);
    else
        m_view->document()->markContentsDirty(position, 1);
    postEditorSelectionSnapshot(m_view);
}

void ChartMouseTracker::finish()
{
    if (m_cursorPushed) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
    m_chart.reset();
    m_character = QTextCursor();
    if (m_view)
        m_view->viewport()->update();
}
