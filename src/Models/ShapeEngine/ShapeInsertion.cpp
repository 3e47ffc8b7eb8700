/*
 * Builds a new shape from its type, the visible area and the shapes already present. makeShape()
 * takes the size from defaultSize(), then places and colours the shape and returns it without
 * adding it to the list.
 */
#include "ShapeInsertion.h"

#include <algorithm>

namespace ShapeInsertion {

QSizeF defaultSize(QuillNoteShapeType type)
{
    using T = QuillNoteShapeType;
    switch (type) {
    case T::parallelogram:
    case T::chevron:
    case T::tag:
        return {160, 110};
    case T::pill:
        return {180, 90};
    case T::line:
    case T::arrowLine:
        return {200, 4};
    case T::speechBubble:
    case T::thoughtBubble:
        return {180, 120};
    case T::banner:
        return {220, 60};
    case T::document:
    case T::cylinder:
        return {160, 120};
    case T::textBox:
        return {200, 80};
    default:
        return {120, 120};
    }
}

QuillNoteShape makeShape(QuillNoteShapeType type, const QRectF &visibleRect, const QList<QuillNoteShape> &existing,
                         const QColor &accent, const QColor &textColor)
{
    const QSizeF size = defaultSize(type);
    const QPointF centre = visibleRect.center();
    // A visible area of 800 × 600 at (0, 0) puts a 120 × 120 shape at (340, 240). The limit of 20
    // covers only left and top, so in a small area the shape may reach past the right or bottom.
    const QPointF origin(std::max(centre.x() - size.width() / 2, 20.0), std::max(centre.y() - size.height() / 2, 20.0));
    QColor fill = accent.toRgb();
    // Only this copy gets the lower alpha; the stroke keeps the accent's own.
    fill.setAlphaF(0.3f);
    QuillNoteShape shape = QuillNoteShape::make(type, origin, size, CodableColor::fromColor(fill),
                                                CodableColor::fromColor(accent.toRgb()), 2);
    shape.opacity = 1;
    shape.rotation = 0;
    shape.textColor = CodableColor::fromColor(textColor.toRgb());
    shape.textFontSize = 14;
    shape.textAlignment = ShapeTextAlignment::center;
    shape.connectorEndpointInset = 0;
    shape.cornerRadius = 8;
    shape.zIndex = 1;
    // An empty list has no maximum to read, so the first shape keeps 1.
    if (!existing.isEmpty()) {
        const auto top = std::max_element(existing.begin(), existing.end(), [](const auto &a, const auto &b) {
            return a.zIndex < b.zIndex;
        });
        shape.zIndex = top->zIndex + 1;
    }
    return shape;
}

} // namespace ShapeInsertion
