/*
 * Turns Qt's drag events over one slot into calls on the customisation sheet, which decides the
 * drop action and carries out the drop. Entering, leaving and dropping pass the slot's index;
 * moving only asks for the action again. The widget keeps no drag state of its own.
 */
#include "ToolbarDropArea.h"

#include "MainToolbarCustomizationView.h"

#include <QDragEnterEvent>
#include <QMimeData>

ToolbarDropArea::ToolbarDropArea(MainToolbarCustomizationView *view, qsizetype targetIndex, QWidget *parent)
    : QWidget(parent), m_view(view), m_targetIndex(targetIndex)
{
    // Qt sends a widget no drag or drop events without this.
    setAcceptDrops(true);
}

void ToolbarDropArea::dragEnterEvent(QDragEnterEvent *event)
{
    // Any text is let in, so the slot under it lights up; only the sheet's
    // own drags change anything when dropped.
    if (!m_view || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    m_view->dropEntered(m_targetIndex, m_view->isOwnDrag(event->mimeData()));
    event->setDropAction(m_view->proposedDropAction());
    event->accept();
}

void ToolbarDropArea::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_view || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Followed by accept(), since acceptProposedAction() would put the source's proposed action
    // back.
    event->setDropAction(m_view->proposedDropAction());
    event->accept();
}

void ToolbarDropArea::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (m_view)
        m_view->dropExited(m_targetIndex);
    event->accept();
}

void ToolbarDropArea::dropEvent(QDropEvent *event)
{
    if (!m_view || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Read before performDrop, so nothing the drop changes in the sheet can alter the action
    // reported to the drag's source.
    const Qt::DropAction action = m_view->proposedDropAction();
    if (m_view->performDrop(m_targetIndex, m_view->isOwnDrag(event->mimeData()))) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}
