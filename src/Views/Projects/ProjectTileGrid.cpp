/*
 * Adds Space and tile menus to a list view: a plain Space becomes the view's own activated signal,
 * other keys go on to QListView, and menu requests leave as a signal.
 */
#include "ProjectTileGrid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

ProjectTileGrid::ProjectTileGrid(QWidget *parent) : QListView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void ProjectTileGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        emit activated(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void ProjectTileGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex current = currentIndex();
        // Without a current tile this rectangle is invalid, and the viewport's top-left corner is
        // used.
        const QRect tile = visualRect(current);
        emit tileMenuRequested(current, viewport()->mapToGlobal(tile.isValid() ? tile.center() : QPoint()));
    } else {
        emit tileMenuRequested(indexAt(event->pos()), event->globalPos());
    }
}
