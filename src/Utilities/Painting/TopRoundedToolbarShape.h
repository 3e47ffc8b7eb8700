#pragma once

#include <QPainterPath>
#include <QRectF>

// The formatting toolbar's outline: the top corners rounded, the bottom ones
// square, so the bar sits flush on the editor below it.
struct TopRoundedToolbarShape {
    double radius = 0;
    double insetAmount = 0;

    TopRoundedToolbarShape inset(double amount) const { return {radius, insetAmount + amount}; }
    // The radius never exceeds half the width or the whole height of the inset rectangle.
    QPainterPath path(const QRectF &rect) const;
};
