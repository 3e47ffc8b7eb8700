/*
 * Turns a shape's type and a rectangle into the path that draw() fills and strokes. bezierPath()
 * normalises the rectangle, measures it once into a Box and picks the outline by type, building
 * the simple ones in place and leaving the others to the helpers above it. Lengths are fractions
 * of the frame, with some capped or fixed in document units, so small frames can have parts that
 * stick out. paintedBounds() allows a margin for those parts, and a change to such a constant must
 * be checked against it. Rotation and pen width play no part here.
 */
#include "QuillNoteShape.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>

// Outlines are laid out y-down: "top" is the smallest y. The path fills with
// the non-zero rule, so overlapping pieces (the cloud's lobes over its base)
// fill as one area.

namespace {

enum class ArrowDirection { left, right, up, down };

// Expects a normalised rectangle, since left and top are taken as the minimum. m is the shorter
// side, used where a figure must keep its proportions: a 100 by 60 frame at the origin has its
// middle at (50, 30) and m = 60.
struct Box {
    double minX, minY, maxX, maxY, midX, midY, w, h, m;
    explicit Box(const QRectF &r)
        : minX(r.left())
        , minY(r.top())
        , maxX(r.right())
        , maxY(r.bottom())
        , midX(r.center().x())
        , midY(r.center().y())
        , w(r.width())
        , h(r.height())
        , m(std::min(r.width(), r.height()))
    {
    }
};

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // Joins the last point to the first, so callers don't repeat the first point and the stroke
    // gets a proper join there instead of two loose ends.
    path.closeSubpath();
    return path;
}

// A radius of zero or less gives square corners.
QPainterPath roundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    // Qt limits each radius to half its side, as the outlines expect.
    path.addRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
    return path;
}

QPainterPath regularPolygonPath(int sides, const Box &b)
{
    // The corners lie on a circle as wide as the shorter side, so the figure stays regular and
    // need not fill the frame. In a 100 by 60 frame the radius is 30, and a hexagon is about 52
    // wide.
    const double radius = b.m / 2;
    const double step = 2 * std::numbers::pi / sides;
    QPolygonF points;
    for (int k = 0; k < sides; ++k) {
        // The quarter turn back puts the first corner at the top, because y grows downward. In
        // that same frame it lands at (50, 0).
        const double angle = k * step - std::numbers::pi / 2;
        points << QPointF(b.midX + radius * std::cos(angle), b.midY + radius * std::sin(angle));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

QPainterPath starPath(const Box &b)
{
    const double outer = b.m / 2;
    const double inner = 0.38 * outer;
    QPolygonF points;
    // Ten points, 36 degrees apart, alternate between tip and notch, starting with a tip at the
    // top. With a shorter side of 60, tips lie 30 from the centre and notches 11.4.
    for (int k = 0; k < 10; ++k) {
        const double angle = (-90.0 + 36.0 * k) * std::numbers::pi / 180.0;
        const double radius = k % 2 == 0 ? outer : inner;
        points << QPointF(b.midX + radius * std::cos(angle), b.midY + radius * std::sin(angle));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

QPainterPath heartPath(const Box &b)
{
    // Runs from the bottom tip up the left side, through the dip 40% down, and back down the
    // right. The control points stay within the frame, so the curve does too; the lobes peak about
    // 8% of the height below the top edge.
    QPainterPath path(QPointF(b.midX, b.maxY));
    path.cubicTo(QPointF(b.midX - 0.1 * b.w, b.maxY - 0.2 * b.h), QPointF(b.minX, b.midY),
                 QPointF(b.minX, b.minY + 0.25 * b.h));
    path.cubicTo(QPointF(b.minX, b.minY), QPointF(b.midX, b.minY), QPointF(b.midX, b.minY + 0.4 * b.h));
    path.cubicTo(QPointF(b.midX, b.minY), QPointF(b.maxX, b.minY), QPointF(b.maxX, b.minY + 0.25 * b.h));
    path.cubicTo(QPointF(b.maxX, b.midY), QPointF(b.midX + 0.1 * b.w, b.maxY - 0.2 * b.h), QPointF(b.midX, b.maxY));
    path.closeSubpath();
    return path;
}

QPainterPath shieldPath(const Box &b)
{
    // The sides are straight from 22% to 60% of the height. At the top and bottom middle the
    // neighbouring control points share the end point's y, so the two halves meet in a smooth
    // curve rather than a corner.
    QPainterPath path(QPointF(b.midX, b.minY));
    path.cubicTo(QPointF(b.midX + 0.2 * b.w, b.minY), QPointF(b.maxX, b.minY + 0.05 * b.h),
                 QPointF(b.maxX, b.minY + 0.22 * b.h));
    path.lineTo(b.maxX, b.minY + 0.6 * b.h);
    path.cubicTo(QPointF(b.maxX, b.minY + 0.82 * b.h), QPointF(b.midX + 0.16 * b.w, b.maxY), QPointF(b.midX, b.maxY));
    path.cubicTo(QPointF(b.midX - 0.16 * b.w, b.maxY), QPointF(b.minX, b.minY + 0.82 * b.h),
                 QPointF(b.minX, b.minY + 0.6 * b.h));
    path.lineTo(b.minX, b.minY + 0.22 * b.h);
    path.cubicTo(QPointF(b.minX, b.minY + 0.05 * b.h), QPointF(b.midX - 0.2 * b.w, b.minY), QPointF(b.midX, b.minY));
    path.closeSubpath();
    return path;
}

QPainterPath blockArrowPath(const Box &b, ArrowDirection direction)
{
    switch (direction) {
    case ArrowDirection::right: {
        // The head takes 35% of the length and the full breadth; t is half the shaft's thickness,
        // making the shaft 70% of the breadth. In a 100 by 60 frame the shaft spans y 9 to 51 and
        // the head starts at x = 65. The other directions mirror this or swap the axes.
        const double base = b.maxX - 0.35 * b.w, t = 0.35 * b.h;
        return polygon({{b.minX, b.midY - t}, {base, b.midY - t}, {base, b.minY}, {b.maxX, b.midY},
                        {base, b.maxY}, {base, b.midY + t}, {b.minX, b.midY + t}});
    }
    case ArrowDirection::left: {
        const double base = b.minX + 0.35 * b.w, t = 0.35 * b.h;
        return polygon({{b.maxX, b.midY - t}, {base, b.midY - t}, {base, b.minY}, {b.minX, b.midY},
                        {base, b.maxY}, {base, b.midY + t}, {b.maxX, b.midY + t}});
    }
    case ArrowDirection::up: {
        const double base = b.minY + 0.35 * b.h, t = 0.35 * b.w;
        return polygon({{b.midX - t, b.maxY}, {b.midX - t, base}, {b.minX, base}, {b.midX, b.minY},
                        {b.maxX, base}, {b.midX + t, base}, {b.midX + t, b.maxY}});
    }
    case ArrowDirection::down: {
        const double base = b.maxY - 0.35 * b.h, t = 0.35 * b.w;
        return polygon({{b.midX - t, b.minY}, {b.midX - t, base}, {b.minX, base}, {b.midX, b.maxY},
                        {b.maxX, base}, {b.midX + t, base}, {b.midX + t, b.minY}});
    }
    }
    return {};
}

QPainterPath doubleArrowPath(const Box &b)
{
    // Each head takes a quarter of the width, leaving the middle half for the shaft: x 25 to 75 in
    // a frame 100 wide.
    const double a = 0.25 * b.w, t = 0.35 * b.h;
    return polygon({{b.minX, b.midY}, {b.minX + a, b.minY}, {b.minX + a, b.midY - t}, {b.maxX - a, b.midY - t},
                    {b.maxX - a, b.minY}, {b.maxX, b.midY}, {b.maxX - a, b.maxY}, {b.maxX - a, b.midY + t},
                    {b.minX + a, b.midY + t}, {b.minX + a, b.maxY}});
}

QPainterPath arrowLinePath(const Box &b)
{
    // The caps keep the head small on long arrows: 100 by 60 gives 12 and 6, while 40 by 10 gives
    // 8 and 4.
    const double length = std::min(0.2 * b.w, 12.0), half = std::min(0.4 * b.h, 6.0);
    QPainterPath path(QPointF(b.minX, b.midY));
    path.lineTo(b.maxX, b.midY);
    // The head is a separate open stroke through the tip, so its two barbs are joined there.
    path.moveTo(b.maxX - length, b.midY - half);
    path.lineTo(b.maxX, b.midY);
    path.lineTo(b.maxX - length, b.midY + half);
    return path;
}

QPainterPath speechBubblePath(const Box &b)
{
    // The tail's height is taken out of the body, so its tip ends on the frame's bottom edge. A
    // height of 100 gives a tail of 18 and a body of 82.
    const double tail = std::min(0.18 * b.h, 20.0);
    const double bodyHeight = b.h - tail;
    QPainterPath path = roundedRect(QRectF(b.minX, b.minY, b.w, bodyHeight),
                                    std::min(0.2 * std::min(b.w, bodyHeight), 12.0));
    // The tail's horizontal offsets are fixed. In a frame narrower than 24 the tip, 6 left of x0,
    // passes the left edge.
    const double x0 = b.minX + 0.25 * b.w, y0 = b.minY + bodyHeight;
    path.addPath(polygon({{x0, y0}, {x0 - 6, b.maxY}, {x0 + 14, y0}}));
    return path;
}

QPainterPath thoughtBubblePath(const Box &b)
{
    const double bodyHeight = 0.78 * b.h;
    QPainterPath path = roundedRect(QRectF(b.minX, b.minY, b.w, bodyHeight), 0.35 * std::min(b.w, bodyHeight));
    // The circles have fixed sizes and gaps, the lower one ending 22 below the body. They fit only
    // from a height of 100 up; at 50 the body ends at 39 and the lower circle at 61.
    path.addEllipse(QRectF(b.minX + 0.2 * b.w, b.minY + bodyHeight + 4, 10, 10));
    path.addEllipse(QRectF(b.minX + 0.12 * b.w, b.minY + bodyHeight + 16, 6, 6));
    return path;
}

QPainterPath bannerPath(const Box &b)
{
    // Both ends are cut inward by the same depth, which stops growing at a width of 200.
    const double notch = std::min(0.08 * b.w, 16.0);
    return polygon({{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX - notch, b.midY}, {b.maxX, b.maxY},
                    {b.minX, b.maxY}, {b.minX + notch, b.midY}});
}

QPainterPath cloudPath(const Box &b)
{
    // The base spans 30% to 85% of the height, leaving the strip below it empty. The three lobes
    // start above the base and reach down into it, which leaves no gap between the pieces.
    const double baseHeight = 0.55 * b.h;
    QPainterPath path = roundedRect(QRectF(b.minX + 0.1 * b.w, b.minY + 0.3 * b.h, 0.8 * b.w, baseHeight),
                                    0.35 * baseHeight);
    path.addEllipse(QRectF(b.minX + 0.15 * b.w, b.minY + 0.15 * b.h, 0.28 * b.w, 0.4 * b.h));
    path.addEllipse(QRectF(b.minX + 0.35 * b.w, b.minY + 0.05 * b.h, 0.34 * b.w, 0.44 * b.h));
    path.addEllipse(QRectF(b.minX + 0.58 * b.w, b.minY + 0.16 * b.h, 0.24 * b.w, 0.34 * b.h));
    return path;
}

QPainterPath documentPath(const Box &b)
{
    // One length serves both axes, so the corner is cut at 45 degrees whatever the frame's
    // proportions.
    const double fold = 0.24 * b.m;
    QPainterPath path = polygon({{b.minX, b.minY}, {b.maxX - fold, b.minY}, {b.maxX, b.minY + fold},
                                 {b.maxX, b.maxY}, {b.minX, b.maxY}});
    // Adds the flap's two inner edges as an open piece; the page outline already has the diagonal.
    path.moveTo(b.maxX - fold, b.minY);
    path.lineTo(b.maxX - fold, b.minY + fold);
    path.lineTo(b.maxX, b.minY + fold);
    return path;
}

QPainterPath cylinderPath(const Box &b)
{
    // Each end curve passes its frame edge by a quarter of e: at height 100, e is 22 and the top
    // reaches 5.5 above. Heights under about 45 use the minimum of 10 and overshoot by 2.5.
    const double e = std::max(0.22 * b.h, 10.0), q = e / 2;
    QPainterPath path(QPointF(b.minX, b.minY + q));
    path.cubicTo(QPointF(b.minX, b.minY - q), QPointF(b.maxX, b.minY - q), QPointF(b.maxX, b.minY + q));
    path.lineTo(b.maxX, b.maxY - q);
    path.cubicTo(QPointF(b.maxX, b.maxY + q), QPointF(b.minX, b.maxY + q), QPointF(b.minX, b.maxY - q));
    path.closeSubpath();
    // The top's front rim, open.
    path.moveTo(b.minX, b.minY + q);
    // The rim's lowest point is 1.1e below the top edge, or 24.2 at height 100.
    path.cubicTo(QPointF(b.minX, b.minY + 1.3 * e), QPointF(b.maxX, b.minY + 1.3 * e), QPointF(b.maxX, b.minY + q));
    return path;
}

} // namespace

QPainterPath QuillNoteShape::bezierPath(const QRectF &rect) const
{
    // A negative width or height would swap the minimum and maximum that Box relies on.
    const QRectF r = rect.normalized();
    const Box b(r);
    using T = QuillNoteShapeType;
    QPainterPath path;
    // A type without a case here would leave the path empty, so nothing would be filled or stroked
    // for it.
    switch (shapeType) {
    case T::rectangle:
        path.addRect(r);
        break;
    case T::roundedRectangle:
    case T::textBox:
        // These two types alone use the stored cornerRadius; the other rounded outlines work out
        // their own.
        path = roundedRect(r, cornerRadius);
        break;
    case T::circle:
        path.addEllipse(QRectF(b.midX - b.m / 2, b.midY - b.m / 2, b.m, b.m));
        break;
    case T::oval:
        path.addEllipse(r);
        break;
    case T::triangle:
        path = polygon({{b.midX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}});
        break;
    case T::diamond:
        path = polygon({{b.midX, b.minY}, {b.maxX, b.midY}, {b.midX, b.maxY}, {b.minX, b.midY}});
        break;
    case T::pentagon:
        path = regularPolygonPath(5, b);
        break;
    case T::hexagon:
        path = regularPolygonPath(6, b);
        break;
    case T::octagon:
        path = regularPolygonPath(8, b);
        break;
    case T::star:
        path = starPath(b);
        break;
    case T::heart:
        path = heartPath(b);
        break;
    case T::trapezoid:
        path = polygon({{b.minX + 0.18 * b.w, b.minY}, {b.minX + 0.82 * b.w, b.minY}, {b.maxX, b.maxY},
                        {b.minX, b.maxY}});
        break;
    case T::parallelogram:
        path = polygon({{b.minX + 0.22 * b.w, b.minY}, {b.maxX, b.minY}, {b.minX + 0.78 * b.w, b.maxY},
                        {b.minX, b.maxY}});
        break;
    case T::rhombus:
        // Spans only the middle 60% of the width, where the diamond reaches both sides.
        path = polygon({{b.midX, b.minY}, {b.minX + 0.8 * b.w, b.midY}, {b.midX, b.maxY},
                        {b.minX + 0.2 * b.w, b.midY}});
        break;
    case T::chevron: {
        // The notch on the left is as deep as the point on the right, so the band keeps its
        // horizontal length at every height.
        const double d = 0.22 * b.m;
        path = polygon({{b.minX, b.minY}, {b.maxX - d, b.minY}, {b.maxX, b.midY}, {b.maxX - d, b.maxY},
                        {b.minX, b.maxY}, {b.minX + d, b.midY}});
        break;
    }
    case T::plus: {
        // t is half a bar's thickness. Both bars are equally thick, 18 in a 100 by 60 frame, yet
        // reach all four edges.
        const double t = 0.15 * b.m;
        path = polygon({{b.midX - t, b.minY}, {b.midX + t, b.minY}, {b.midX + t, b.midY - t}, {b.maxX, b.midY - t},
                        {b.maxX, b.midY + t}, {b.midX + t, b.midY + t}, {b.midX + t, b.maxY}, {b.midX - t, b.maxY},
                        {b.midX - t, b.midY + t}, {b.minX, b.midY + t}, {b.minX, b.midY - t},
                        {b.midX - t, b.midY - t}});
        break;
    }
    case T::shield:
        path = shieldPath(b);
        break;
    case T::pill:
        // In a frame taller than wide, the horizontal radius is limited to half the width while
        // the vertical one stays half the height, so 40 by 100 gives an ellipse.
        path = roundedRect(r, b.h / 2);
        break;
    case T::arrowRight:
        path = blockArrowPath(b, ArrowDirection::right);
        break;
    case T::arrowLeft:
        path = blockArrowPath(b, ArrowDirection::left);
        break;
    case T::arrowUp:
        path = blockArrowPath(b, ArrowDirection::up);
        break;
    case T::arrowDown:
        path = blockArrowPath(b, ArrowDirection::down);
        break;
    case T::arrowDouble:
        path = doubleArrowPath(b);
        break;
    case T::line:
        // The frame's height only places the line at its middle; a slant comes from the shape's
        // rotation.
        path.moveTo(b.minX, b.midY);
        path.lineTo(b.maxX, b.midY);
        break;
    case T::arrowLine:
        path = arrowLinePath(b);
        break;
    case T::speechBubble:
        path = speechBubblePath(b);
        break;
    case T::thoughtBubble:
        path = thoughtBubblePath(b);
        break;
    case T::banner:
        path = bannerPath(b);
        break;
    case T::cloud:
        path = cloudPath(b);
        break;
    case T::document:
        path = documentPath(b);
        break;
    case T::cylinder:
        path = cylinderPath(b);
        break;
    case T::tag:
        path = polygon({{b.minX + 0.1 * b.w, b.minY}, {b.maxX - 0.26 * b.w, b.minY}, {b.maxX, b.midY},
                        {b.maxX - 0.26 * b.w, b.maxY}, {b.minX + 0.1 * b.w, b.maxY}, {b.minX, b.midY}});
        break;
    }
    // Must follow the switch, because assigning a helper's result replaces the fill rule as well.
    // Qt's default odd-even rule would leave holes where the cloud's pieces overlap.
    path.setFillRule(Qt::WindingFill);
    return path;
}
