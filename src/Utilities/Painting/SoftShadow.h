#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>

class QPainter;
struct QuillPaneRoundedCornerShape;

// A blurred drop shadow of a rounded-corner shape, painted with the painter
// instead of a graphics effect on live widgets. The blurred corners are made
// once per radius, corner set and blur and stretched along the edges, so
// resizing a pane costs no new blur.
namespace SoftShadow {

// `blurRadius` follows the usual shadow convention: the Gaussian's standard
// deviation is half of it. Nothing is drawn for a transparent colour or an
// empty shape.
void paint(QPainter &painter, const QuillPaneRoundedCornerShape &shape, const QRectF &rect, double blurRadius,
           const QPointF &offset, const QColor &color);

// Where the shadow `paint` draws for these arguments is one colour, the
// colour given: well inside the shape for an offset smaller than the
// corners and the reach. Empty when the shape is too small for one.
QRect evenMiddle(const QuillPaneRoundedCornerShape &shape, const QRectF &rect, double blurRadius, const QPointF &offset);

// How far the shadow reaches beyond the shape on every side, before the offset.
int reach(double blurRadius);

// Blurs on a worker thread the corners `paint` draws for `shape`, at a size
// larger than its corners, so that the first paint of a window finds them
// made rather than blurring them then. One at a time; main thread.
void prepareAhead(const QuillPaneRoundedCornerShape &shape, double blurRadius);

} // namespace SoftShadow
