/*
 * Turns mouse presses on a note's shapes into selection, text editing, moving and resizing.
 * press() finds the shape, updates the selection and calls beginShapeDrag, which records the
 * starting frames and chooses between move and resize. track() then derives every position from
 * those frames, and reset() clears them and calls shapesDidChange(), which track() itself does not
 * do. A right press only adjusts the selection and ends text editing.
 */
#include "ShapeMouseTracker.h"

#include "NoteShapesLayer.h"

#include "Models/ShapeEngine/ShapeResizing.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QCursor>

NoteShapesLayer *ShapeMouseTracker::layer() const
{
    QuillsteadTextView *textView = view();
    return textView ? textView->shapesLayer() : nullptr;
}

bool ShapeMouseTracker::press(const QPointF &point, Qt::KeyboardModifiers modifiers, int clickCount)
{
    if (isTracking())
        return true;
    NoteShapesLayer *shapes = layer();
    const QuillNoteShape *hit = shapes ? shapes->shapeAtPoint(point) : nullptr;
    if (!hit)
        return false;
    // Copied, so that the steps below do not rely on the pointer while they act on the layer.
    const QuillNoteShape shape = *hit;
    const bool toggles = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    // With Shift or Control held, a double click is treated as another toggle and opens no editor.
    if (clickCount >= 2 && shape.isTextCapable() && !toggles) {
        shapes->applyShapeSelection(shapes->groupedShapes(shape), shape.id);
        shapes->update();
        shapes->postShapeSelectionSnapshot();
        shapes->beginShapeTextEditing(shape.id);
        return true;
    }
    select(shape, modifiers);
    shapes->update();
    shapes->postShapeSelectionSnapshot();
    shapes->finishShapeTextEditing(true);
    // Passes the id and not the copy, so the drag starts from the shape's record as it stands
    // after text editing has finished.
    beginShapeDrag(shape.id, point);
    return true;
}

void ShapeMouseTracker::select(const QuillNoteShape &shape, Qt::KeyboardModifiers modifiers)
{
    NoteShapesLayer *shapes = layer();
    if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
        shapes->applyShapeSelection(shapes->groupedShapes(shape), shape.id);
        return;
    }
    // Toggles the clicked shape alone, never its group; it becomes primary either way.
    QSet<UuidKey> ids = shapes->selectedShapeIDs();
    if (ids.contains(shape.id)) {
        ids.remove(shape.id);
    } else {
        // A primary shape can exist while the set is empty. Adding it first means that
        // Shift-clicking B with A as primary gives {A, B} and does not drop A.
        if (shapes->selectedShapeID() && ids.isEmpty())
            ids.insert(*shapes->selectedShapeID());
        ids.insert(shape.id);
    }
    shapes->setSelection(shape.id, ids);
}

// Chooses what a drag acts on: the whole selection if the shape is in it, else its group, else the
// shape alone. A shape just toggled out of the selection therefore drags without the shapes still
// selected, unless they share its group.
QList<QuillNoteShape> ShapeMouseTracker::interactionShapes(const QuillNoteShape &shape) const
{
    NoteShapesLayer *shapes = layer();
    if (shapes->selectedShapeIDs().contains(shape.id))
        return shapes->selectedShapes();
    // Without this test, two unset groupIDs would compare equal and all ungrouped shapes would
    // count as one group.
    if (shape.groupID) {
        QList<QuillNoteShape> group;
        for (const QuillNoteShape &candidate : shapes->shapes()) {
            if (candidate.groupID == shape.groupID)
                group.append(candidate);
        }
        if (!group.isEmpty())
            return group;
    }
    return {shape};
}

void ShapeMouseTracker::beginShapeDrag(const QUuid &shapeID, const QPointF &point)
{
    NoteShapesLayer *shapes = layer();
    const QuillNoteShape *clicked = shapes->shape(shapeID);
    // Locked shapes and attached connectors only take the selection.
    if (!clicked || clicked->isLocked || clicked->isAttachedConnector())
        return;
    QList<QuillNoteShape> acting;
    for (const QuillNoteShape &candidate : interactionShapes(*clicked)) {
        // Locked members stay where they are while the rest of the selection or group is dragged.
        if (!candidate.isLocked)
            acting.append(candidate);
    }
    if (acting.isEmpty())
        return;
    m_startFrame = ShapeResizing::interactionFrame(acting);
    m_startFrames.clear();
    m_ids.clear();
    for (const QuillNoteShape &candidate : acting) {
        m_startFrames.insert(candidate.id, candidate.frame());
        m_ids.insert(candidate.id);
    }
    // Handles belong to the frame around all acting shapes, so a press on one resizes them
    // together; a press elsewhere moves them.
    const std::optional<QString> handle = ShapeResizing::handleAt(m_startFrame, point);
    if (handle) {
        if (acting.size() == 1 && acting.first().isAttachedConnector())
            return;
        m_kind = Kind::resize;
        m_handle = *handle;
    } else {
        m_kind = Kind::move;
    }
    beginDrag(point, QCursor(m_kind == Kind::resize ? Qt::CrossCursor : Qt::ClosedHandCursor));
}

void ShapeMouseTracker::track(const QPointF &point)
{
    NoteShapesLayer *shapes = layer();
    if (!shapes)
        return;
    // Measured from the press and not from the last event, so rounding does not build up. A shape
    // starting at (40, 60), pressed at (100, 100) and dragged to (130, 90), goes to (70, 50).
    const QPointF delta = point - pressPoint();
    if (m_kind == Kind::move) {
        for (QuillNoteShape &shape : shapes->shapes()) {
            const auto start = m_startFrames.constFind(shape.id);
            if (start != m_startFrames.constEnd())
                shape.origin = start->topLeft() + delta;
        }
    } else {
        ShapeResizing::applyResize(shapes->shapes(), m_startFrames, m_startFrame,
                                   ShapeResizing::resizedFrame(m_handle, m_startFrame, delta));
    }
    // Runs after the frames have changed, with the ids of the dragged shapes, so that connectors
    // are refreshed from the new positions.
    shapes->refreshConnectors(m_ids);
    shapes->update();
}

void ShapeMouseTracker::reset()
{
    m_kind = Kind::none;
    m_startFrames.clear();
    m_ids.clear();
    if (NoteShapesLayer *shapes = layer())
        shapes->shapesDidChange();
}

void ShapeMouseTracker::rightPress(const QPointF &point)
{
    NoteShapesLayer *shapes = layer();
    if (!shapes)
        return;
    if (const QuillNoteShape *hit = shapes->shapeAtPoint(point)) {
        // A shape that is already selected or primary keeps the selection as it is, so a right
        // press on one of several selected shapes does not reduce it to that one.
        if (!shapes->selectedShapeIDs().contains(hit->id) && shapes->selectedShapeID() != hit->id) {
            const QuillNoteShape shape = *hit;
            shapes->applyShapeSelection(shapes->groupedShapes(shape), shape.id);
            shapes->update();
            shapes->postShapeSelectionSnapshot();
        }
    }
    // Reached even when the press hits no shape, so a right press on empty space also ends text
    // editing.
    shapes->finishShapeTextEditing(true);
}
