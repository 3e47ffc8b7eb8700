#pragma once

#include "QuillNoteShape.h"

#include "Platform/UuidKey.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QUuid>

// Where connectors lie: a connector is a horizontal box centred between its
// two ends, rotated from start to end. Rotation of the joined shapes is not
// taken into account.
namespace ShapeConnectors {

constexpr double minimumLength = 20;
constexpr double minimumThickness = 4;
constexpr double maximumThickness = 24;

// The point where the line from the shape's centre toward `target` leaves
// its frame, or its ellipse for circles and ovals; the centre itself when
// the target is the centre.
QPointF connectorEndpoint(const QuillNoteShape &shape, const QPointF &target);

// Places `connector` between the two shapes, its ends moved inward by its
// inset (outward when negative).
void refreshConnectorFrame(QuillNoteShape &connector, const QuillNoteShape &start, const QuillNoteShape &end);

// Re-places every attached connector; one whose end shape is gone is
// detached and keeps its frame.
void refreshAllConnectorFrames(QList<QuillNoteShape> &shapes);

// Re-places the attached connectors that join any of `ids`; one with a
// missing end is left as it is (used while shapes are dragged).
void refreshConnectors(QList<QuillNoteShape> &shapes, const QSet<UuidKey> &ids);

// A new connector joining the first two candidates of `selected`: the
// selected shapes that are not connectors, in list order. None unless there
// are exactly two. The connector is placed but not added.
std::optional<QuillNoteShape> makeConnector(const QList<QuillNoteShape> &shapes, const QList<QUuid> &selected,
                                            bool arrow);

} // namespace ShapeConnectors
