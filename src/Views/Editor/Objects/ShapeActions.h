#pragma once

#include "Models/ShapeEngine/QuillNoteShapeType.h"

#include <QColor>

class NoteShapesLayer;

// Edits of the selected shapes of a note, shared by the context menu and the
// inspector's commands. Each ends in one shapesDidChange(), so it is at most
// one "Edit Shape" step. Values that are not finite are refused (nothing
// changes): the shape list could not be written with them.
namespace ShapeActions {

enum class ColorTarget { fill, stroke, text };

// `textCapableOnly` leaves the other shapes' colour as it is.
void setColor(NoteShapesLayer *layer, ColorTarget target, const QColor &color, bool textCapableOnly);
// On text-capable shapes; an open inline editor takes the size (at least
// `fieldMinimum`) or the alignment at once.
void setTextSize(NoteShapesLayer *layer, double size, double fieldMinimum);
void setTextAlignment(NoteShapesLayer *layer, ShapeTextAlignment alignment);
void setStrokeWidth(NoteShapesLayer *layer, double width);
void setOpacity(NoteShapesLayer *layer, double opacity);
void setRotation(NoteShapesLayer *layer, double degrees);
// On connectors only.
void setConnectorPlacement(NoteShapesLayer *layer, double inset);
void detachConnectors(NoteShapesLayer *layer);
// Locks all unless every one is locked already.
void toggleLock(NoteShapesLayer *layer);
void bringToFront(NoteShapesLayer *layer);
void sendToBack(NoteShapesLayer *layer);
// The copies become the selection.
void duplicate(NoteShapesLayer *layer);
void group(NoteShapesLayer *layer);
void ungroup(NoteShapesLayer *layer);
// Also the connectors attached to them; commits the inline editor first.
void deleteWithConnectors(NoteShapesLayer *layer);

} // namespace ShapeActions
