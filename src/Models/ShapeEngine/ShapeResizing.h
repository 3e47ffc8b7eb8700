#pragma once

#include "QuillNoteShape.h"

#include "Platform/UuidKey.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

// Resizing a set of shapes by one of the eight handles of their joint
// unrotated frame. Rotation is left as it is.
namespace ShapeResizing {

constexpr double handleHitSize = 30;
constexpr double minimumSize = 20;

// "bottomRight", "bottomLeft", "topRight", "topLeft", "right", "left",
// "bottom", "top": the order in which handles are hit-tested.
const QStringList &handleNames();
QPointF handlePoint(const QString &handle, const QRectF &frame);
// The first handle whose 30 × 30 square around its point holds `point`.
std::optional<QString> handleAt(const QRectF &frame, const QPointF &point);

// The union of the shapes' unrotated frames.
QRectF interactionFrame(const QList<QuillNoteShape> &shapes);

// The joint frame after the pointer moved by `delta` from the press; width
// and height are at least 20, x and y are not corrected for that.
QRectF resizedFrame(const QString &handle, const QRectF &start, const QPointF &delta);

// Lays the shapes (by id, each with its frame at the press) into `resized`:
// one shape takes it whole, several scale about the start frame, each at
// least 20 × 20.
void applyResize(QList<QuillNoteShape> &shapes, const QHash<UuidKey, QRectF> &startFrames, const QRectF &start,
                 const QRectF &resized);

} // namespace ShapeResizing
