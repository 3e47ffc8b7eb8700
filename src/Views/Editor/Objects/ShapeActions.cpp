/*
 * Changes the selected shapes of a note and tells the layer about it. Most functions hand a small
 * edit to editSelected, which looks up the selected ids, alters the matching records of
 * layer->shapes() in place and calls shapesDidChange() once. Duplicating, grouping and deleting
 * also set the selection, so they drive the layer themselves and call shapesDidChange() last. Text
 * size and alignment go on to the open inline field too, after the shapes have been changed.
 */
#include "ShapeActions.h"

#include "NoteShapesLayer.h"
#include "ShapeInlineTextField.h"

#include "Models/ShapeEngine/ShapeOrder.h"
#include "Platform/UuidKey.h"

#include <QSet>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QSet<UuidKey> selectedIDs(const NoteShapesLayer *layer)
{
    QSet<UuidKey> ids;
    for (const QuillNoteShape &shape : layer->selectedShapes())
        ids.insert(shape.id);
    return ids;
}

// Runs `edit` on every selected shape, in list order, then commits.
template<typename Edit>
void editSelected(NoteShapesLayer *layer, Edit edit)
{
    // The ids are fixed before the first edit, so an edit that alters a shape cannot change which
    // shapes are still to come.
    const QSet<UuidKey> ids = selectedIDs(layer);
    for (QuillNoteShape &shape : layer->shapes()) {
        if (ids.contains(shape.id))
            edit(shape);
    }
    layer->shapesDidChange();
}

} // namespace

namespace ShapeActions {

void setColor(NoteShapesLayer *layer, ColorTarget target, const QColor &color, bool textCapableOnly)
{
    if (!color.isValid())
        return;
    // toRgb() turns a colour given in another model, such as HSV, into RGB before it is stored.
    const CodableColor stored = CodableColor::fromColor(color.toRgb());
    editSelected(layer, [&](QuillNoteShape &shape) {
        // Holds for fill and stroke as well as for text, whichever target was asked for.
        if (textCapableOnly && !shape.isTextCapable())
            return;
        switch (target) {
        case ColorTarget::fill:
            shape.fillColor = stored;
            break;
        case ColorTarget::stroke:
            shape.strokeColor = stored;
            break;
        case ColorTarget::text:
            shape.textColor = stored;
            break;
        }
    });
}

void setTextSize(NoteShapesLayer *layer, double size, double fieldMinimum)
{
    if (!std::isfinite(size))
        return;
    editSelected(layer, [&](QuillNoteShape &shape) {
        if (shape.isTextCapable())
            shape.textFontSize = size;
    });
    // The shapes keep the size as asked and only the field is raised: size 8 with a minimum of 10
    // stores 8 but gives the field 10.
    if (ShapeInlineTextField *field = layer->activeShapeTextField())
        field->setTextSize(std::max(size, fieldMinimum));
}

void setTextAlignment(NoteShapesLayer *layer, ShapeTextAlignment alignment)
{
    editSelected(layer, [&](QuillNoteShape &shape) {
        if (shape.isTextCapable())
            shape.textAlignment = alignment;
    });
    if (ShapeInlineTextField *field = layer->activeShapeTextField()) {
        // defaultTextOption() returns a copy, so the changed option has to be set back. Starting
        // from that copy keeps the wrap mode and the other settings.
        QTextOption option = field->document()->defaultTextOption();
        option.setAlignment(alignment == ShapeTextAlignment::left    ? Qt::AlignLeft
                            : alignment == ShapeTextAlignment::right ? Qt::AlignRight
                                                                     : Qt::AlignHCenter);
        field->document()->setDefaultTextOption(option);
    }
}

void setStrokeWidth(NoteShapesLayer *layer, double width)
{
    if (std::isfinite(width))
        editSelected(layer, [&](QuillNoteShape &shape) { shape.strokeWidth = width; });
}

void setOpacity(NoteShapesLayer *layer, double opacity)
{
    if (std::isfinite(opacity))
        editSelected(layer, [&](QuillNoteShape &shape) { shape.opacity = opacity; });
}

void setRotation(NoteShapesLayer *layer, double degrees)
{
    if (std::isfinite(degrees))
        editSelected(layer, [&](QuillNoteShape &shape) { shape.rotation = degrees; });
}

void setConnectorPlacement(NoteShapesLayer *layer, double inset)
{
    if (!std::isfinite(inset))
        return;
    editSelected(layer, [&](QuillNoteShape &shape) {
        if (shape.isConnector())
            shape.connectorEndpointInset = inset;
    });
}

void detachConnectors(NoteShapesLayer *layer)
{
    editSelected(layer, [](QuillNoteShape &shape) {
        if (shape.isConnector()) {
            shape.connectorStartShapeID.reset();
            shape.connectorEndShapeID.reset();
        }
    });
}

void toggleLock(NoteShapesLayer *layer)
{
    const QList<QuillNoteShape> selected = layer->selectedShapes();
    // Decided before any flag changes, because the edit below overwrites the flags this depends
    // on. One locked shape out of two gives false, so both become locked; the next call then
    // unlocks both.
    const bool allLocked =
        std::all_of(selected.begin(), selected.end(), [](const QuillNoteShape &shape) { return shape.isLocked; });
    editSelected(layer, [&](QuillNoteShape &shape) { shape.isLocked = !allLocked; });
}

void bringToFront(NoteShapesLayer *layer)
{
    // Comes before the scan, so that top is read from whatever z-indexes this call leaves.
    ShapeOrder::makeRoom(layer->shapes(), qint64(selectedIDs(layer).size()));
    qint64 top = 0;
    bool any = false;
    for (const QuillNoteShape &shape : layer->shapes()) {
        // The first shape replaces the initial 0, so a list holding only -5 and -3 gives -3 rather
        // than 0.
        top = any ? std::max(top, shape.zIndex) : shape.zIndex;
        any = true;
    }
    // With top at 5, two selected shapes get 6 and 7 in list order.
    editSelected(layer, [&](QuillNoteShape &shape) { shape.zIndex = ++top; });
}

void sendToBack(NoteShapesLayer *layer)
{
    ShapeOrder::makeRoom(layer->shapes(), qint64(selectedIDs(layer).size()));
    qint64 bottom = 0;
    bool any = false;
    for (const QuillNoteShape &shape : layer->shapes()) {
        bottom = any ? std::min(bottom, shape.zIndex) : shape.zIndex;
        any = true;
    }
    // Starts one step per selected shape below the lowest: with bottom 3 and two shapes they get 1
    // and 2, so the last one still lies under 3.
    qint64 next = bottom - qint64(selectedIDs(layer).size());
    editSelected(layer, [&](QuillNoteShape &shape) { shape.zIndex = next++; });
}

void duplicate(NoteShapesLayer *layer)
{
    // Gathered first, so that the appends below cannot disturb the walk over the selection.
    QList<QuillNoteShape> copies;
    for (const QuillNoteShape &shape : layer->selectedShapes())
        copies.append(shape.duplicate());
    QSet<UuidKey> ids;
    for (const QuillNoteShape &copy : copies) {
        layer->shapes().append(copy);
        ids.insert(copy.id);
    }
    layer->setSelection(copies.isEmpty() ? std::nullopt : std::optional(copies.first().id), ids);
    layer->shapesDidChange();
}

void group(NoteShapesLayer *layer)
{
    const QUuid groupID = QUuid::createUuid();
    const QSet<UuidKey> ids = selectedIDs(layer);
    QList<QuillNoteShape> members;
    for (QuillNoteShape &shape : layer->shapes()) {
        if (ids.contains(shape.id)) {
            shape.groupID = groupID;
            // Copied after groupID is set, so the records passed to applyShapeSelection already
            // carry the new group.
            members.append(shape);
        }
    }
    if (layer->selectedShapeID())
        layer->applyShapeSelection(members, layer->selectedShapeID());
    else if (!members.isEmpty())
        layer->applyShapeSelection(members, members.first().id);
    layer->shapesDidChange();
}

void ungroup(NoteShapesLayer *layer)
{
    // Only the selected shapes leave; an unselected member of the same group keeps its groupID.
    editSelected(layer, [](QuillNoteShape &shape) { shape.groupID.reset(); });
}

void deleteWithConnectors(NoteShapesLayer *layer)
{
    // Has to come first, while the edited shape is still in the list to take its text.
    layer->finishShapeTextEditing(true);
    const QSet<UuidKey> selected = selectedIDs(layer);
    QSet<UuidKey> removed = selected;
    for (const QuillNoteShape &shape : layer->shapes()) {
        // Tested against selected and not the growing removed set, so the list order does not
        // matter. Deleting A takes a connector from A to B along and leaves B.
        if (shape.isConnector()
            && ((shape.connectorStartShapeID && selected.contains(*shape.connectorStartShapeID))
                || (shape.connectorEndShapeID && selected.contains(*shape.connectorEndShapeID))))
            removed.insert(shape.id);
    }
    layer->shapes().removeIf([&removed](const QuillNoteShape &shape) { return removed.contains(shape.id); });
    layer->setSelection(std::nullopt, {});
    layer->shapesDidChange();
}

} // namespace ShapeActions
