#pragma once

#include "BinderDragPayload.h"
#include "BinderDropTarget.h"

#include <QPointF>
#include <QPointer>

class AppState;
class QMimeData;

// Receives a binder row drop on one folder or note row and turns the drop
// point's height in that row into one move through AppState: before the
// target, after it, or into a folder. On the project's row, anywhere, a note
// goes to the end of the project's root and a folder to the end of the top
// level.
class BinderRowDropDelegate {
public:
    BinderRowDropDelegate(BinderDropTarget target, AppState *appState);

    // False, changing nothing, for a drop that carries no binder row of this
    // process; true otherwise, whatever the move rules then make of it.
    // `location` is in the target row's coordinates (0 at its top edge).
    bool performDrop(const QMimeData *mimeData, const QPointF &location) const;
    void handle(const BinderDragPayload::Parsed &payload, const QPointF &location) const;

private:
    BinderDropTarget m_target;
    QPointer<AppState> m_appState;
};
