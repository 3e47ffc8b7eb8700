/*
 * Builds a closed outline clockwise from the bottom left corner, with two cubic curves for the top
 * corners and straight lines elsewhere.
 */
#include "TopRoundedToolbarShape.h"

#include <algorithm>

QPainterPath TopRoundedToolbarShape::path(const QRectF &rect) const
{
    const QRectF r = rect.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount);
    // A radius of 30 in a 100 by 20 rectangle becomes 20. The outer max gives 0 when the inset
    // leaves a negative width or height.
    const double R = std::max(0.0, std::min({radius, r.width() / 2, r.height()}));
    // Control-point factor of a quarter circle drawn as one cubic curve.
    const double k = R * 0.5522847498;

    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + R);
    path.cubicTo(r.left(), r.top() + R - k, r.left() + R - k, r.top(), r.left() + R, r.top());
    path.lineTo(r.right() - R, r.top());
    path.cubicTo(r.right() - R + k, r.top(), r.right(), r.top() + R - k, r.right(), r.top() + R);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    return path;
}
