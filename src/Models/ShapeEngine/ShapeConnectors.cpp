/*
 * Computes where connectors lie from the shapes they join. connectorEndpoint() finds one end on a
 * shape's outline, refreshConnectorFrame() turns two such ends into size, origin and rotation, and
 * both list functions and makeConnector() go through it. Ends are kept as ids and looked up in the
 * list at each refresh.
 */
#include "ShapeConnectors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Returns a pointer into the list, so it holds only until the list is changed or detached. With
// duplicate ids the first shape wins.
const QuillNoteShape *findShape(const QList<QuillNoteShape> &shapes, const std::optional<QUuid> &id)
{
    if (!id)
        return nullptr;
    for (const QuillNoteShape &shape : shapes) {
        if (shape.id == *id)
            return &shape;
    }
    return nullptr;
}

bool isFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace

namespace ShapeConnectors {

QPointF connectorEndpoint(const QuillNoteShape &shape, const QPointF &target)
{
    const QPointF centre = shape.frame().center();
    const double dx = target.x() - centre.x(), dy = target.y() - centre.y();
    if (dx == 0 && dy == 0)
        return centre;
    // Half sizes are at least 1, so a shape without width or height still gives a usable divisor.
    const double hw = std::max(std::abs(shape.size.width()) / 2, 1.0);
    const double hh = std::max(std::abs(shape.size.height()) / 2, 1.0);
    double scale = 0;
    // The scale tells how many times farther the target is than the outline. For a 100 × 60 frame
    // centred at (50, 30) and the target (150, 90), the frame gives max(2, 2) = 2 and the corner
    // (100, 60); an ellipse gives √8 ≈ 2.83 and about (85.4, 51.2).
    if (QuillNoteShapeTypes::isEllipse(shape.shapeType)) {
        const double k = (dx * dx) / (hw * hw) + (dy * dy) / (hh * hh);
        scale = k > 0 ? std::sqrt(k) : 0;
    } else {
        scale = std::max(std::abs(dx) / hw, std::abs(dy) / hh);
    }
    // Far-apart shapes could overflow the squares; such a point is no edge.
    if (!(scale > 0) || !std::isfinite(scale))
        return centre;
    const QPointF point(centre.x() + dx / scale, centre.y() + dy / scale);
    return isFinite(point) ? point : centre;
}

void refreshConnectorFrame(QuillNoteShape &connector, const QuillNoteShape &start, const QuillNoteShape &end)
{
    const QPointF startCentre = start.frame().center();
    const QPointF endCentre = end.frame().center();
    // Each end aims at the other shape's centre, not at the other end, so neither result depends
    // on the other.
    QPointF p1 = connectorEndpoint(start, endCentre);
    QPointF p2 = connectorEndpoint(end, startCentre);
    double distance = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
    const double inset = connector.connectorEndpointInset;
    // Ends that all but coincide give no usable direction, so the inset is skipped for them.
    if (inset != 0 && distance > 0.001 && std::isfinite(distance)) {
        const QPointF unit((p2.x() - p1.x()) / distance, (p2.y() - p1.y()) / distance);
        p1 += inset * unit;
        p2 -= inset * unit;
        distance = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
    }
    // Ends that no arithmetic can place leave the connector where it is.
    if (!isFinite(p1) || !isFinite(p2) || !std::isfinite(distance))
        return;
    // Ends at (100, 30) and (200, 30) with height 4 give a 100 × 4 box with origin (100, 28) and
    // angle 0. Ends only 10 apart still give length 20, so the box reaches 5 beyond each.
    const double length = std::max(distance, minimumLength);
    const double angle = std::atan2(p2.y() - p1.y(), p2.x() - p1.x()) * 180.0 / std::numbers::pi;
    const double present = connector.size.height();
    // std::clamp would pass NaN through, hence the separate test.
    const double thickness = std::isfinite(present) ? std::clamp(present, minimumThickness, maximumThickness)
                                                    : minimumThickness;
    const QPointF middle((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2);
    connector.size = QSizeF(length, thickness);
    connector.origin = middle - QPointF(length / 2, thickness / 2);
    connector.rotation = angle;
}

void refreshAllConnectorFrames(QList<QuillNoteShape> &shapes)
{
    // One pass in list order: an end that is itself a connector counts with its new frame only if
    // it stands earlier in the list.
    for (qsizetype index = 0; index < shapes.size(); ++index) {
        if (!shapes[index].isAttachedConnector())
            continue;
        // Copies: a connector may name itself as an end.
        const QuillNoteShape *start = findShape(shapes, shapes[index].connectorStartShapeID);
        const QuillNoteShape *end = findShape(shapes, shapes[index].connectorEndShapeID);
        if (start && end) {
            const QuillNoteShape startCopy = *start, endCopy = *end;
            refreshConnectorFrame(shapes[index], startCopy, endCopy);
        } else {
            // Both ids go even if only one shape is missing, so no half-attached connector
            // remains.
            shapes[index].connectorStartShapeID.reset();
            shapes[index].connectorEndShapeID.reset();
        }
    }
}

void refreshConnectors(QList<QuillNoteShape> &shapes, const QSet<UuidKey> &ids)
{
    if (ids.isEmpty())
        return;
    for (qsizetype index = 0; index < shapes.size(); ++index) {
        const QuillNoteShape &connector = shapes[index];
        // isAttachedConnector() must come first, since the tests after it dereference both ids.
        if (!connector.isAttachedConnector()
            || (!ids.contains(*connector.connectorStartShapeID) && !ids.contains(*connector.connectorEndShapeID)))
            continue;
        const QuillNoteShape *start = findShape(shapes, connector.connectorStartShapeID);
        const QuillNoteShape *end = findShape(shapes, connector.connectorEndShapeID);
        if (start && end) {
            const QuillNoteShape startCopy = *start, endCopy = *end;
            refreshConnectorFrame(shapes[index], startCopy, endCopy);
        }
    }
}

std::optional<QuillNoteShape> makeConnector(const QList<QuillNoteShape> &shapes, const QList<QUuid> &selected,
                                            bool arrow)
{
    QList<const QuillNoteShape *> candidates;
    // Walking the shapes, not the selection, lets list order decide which end is the start. An id
    // selected twice counts once.
    for (const QuillNoteShape &shape : shapes) {
        if (!shape.isConnector() && selected.contains(shape.id))
            candidates.append(&shape);
    }
    if (candidates.size() != 2)
        return std::nullopt;
    qint64 top = std::numeric_limits<qint64>::min();
    for (const QuillNoteShape &shape : shapes)
        top = std::max(top, shape.zIndex);

    // Position and length are provisional, as refreshConnectorFrame() replaces them below; the
    // height 4 stays as the thickness.
    QuillNoteShape connector =
        QuillNoteShape::make(arrow ? QuillNoteShapeType::arrowLine : QuillNoteShapeType::line, QPointF(0, 0),
                             QSizeF(120, 4), CodableColor{0, 0, 0, 0}, CodableColor::fromColor(QColor(0, 122, 255)), 2);
    connector.connectorStartShapeID = candidates[0]->id;
    connector.connectorEndShapeID = candidates[1]->id;
    // At the top of the 64-bit range the number is shared, as adding 1 would overflow.
    connector.zIndex = top == std::numeric_limits<qint64>::max() ? top : top + 1;
    connector.cornerRadius = 0;
    refreshConnectorFrame(connector, *candidates[0], *candidates[1]);
    return connector;
}

} // namespace ShapeConnectors
