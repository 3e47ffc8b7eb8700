#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QCursor;

// The eight 24 x 24 grab squares inside an inline picture's cell frame, in the
// order they are tested: where squares overlap on a small picture, corners win,
// bottom before top.
enum class ImageResizeHandle { bottomRight, bottomLeft, topRight, topLeft, right, left, bottom, top };

namespace ImageResizeHandles {

constexpr double grabSide = 24;
constexpr double minimumWidth = 60;
constexpr double minimumHeight = 48;

std::optional<ImageResizeHandle> handleAt(const QRectF &cellFrame, const QPointF &point);
// The size after dragging `handle` by `delta` from `start`: the handle's
// sides follow the mouse, the aspect ratio of `original` (1 when it has no
// area) leads from width or, for top and bottom, from height when `locked`,
// and the size stays at least 60 x 48 even where the ratio has to give way.
QSizeF resizedSize(ImageResizeHandle handle, const QPointF &delta, const QSizeF &start, const QSizeF &original,
                   bool locked);
// Left-right or up-down arrows for the edges, a crosshair for the corners.
QCursor cursor(ImageResizeHandle handle);

} // namespace ImageResizeHandles
