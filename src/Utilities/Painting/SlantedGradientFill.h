#pragma once

#include <QRect>

class QLinearGradient;
class QPainter;

// Fills a rectangle with a slanted linear gradient of opaque colours as
// image rows. Every row of such a gradient is the row above it moved along
// by the slope, so one row is drawn with the gradient and each row is a
// stretch of it, copied: where the raster engine works out the gradient at
// every pixel, and hands a fill of 96 rows or more to its thread pool, a
// copied row is a plain blit on the painting thread. A row moved by whole
// pixels differs from the gradient by less than half a pixel's step of it.
namespace SlantedGradientFill {

// `gradient` is in the painter's coordinates. Filled as a gradient when the
// painter does more than move what it draws, and for a gradient along the
// rows or columns, which the engine fills quickly itself.
void fill(QPainter &painter, const QRect &area, const QLinearGradient &gradient);

} // namespace SlantedGradientFill
