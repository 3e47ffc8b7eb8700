/*
 * Finds which grab square of an inline picture is under a point, what size a drag of it gives and
 * which cursor belongs to it. column() reduces a handle to two signs, and both the new size and
 * the cursor follow from them. No state is kept here: the caller supplies the frame, the travel
 * since the press and the size at the start of the drag.
 */
#include "ImageResizeHandles.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>

namespace ImageResizeHandles {

namespace {

// How a handle turns mouse travel into growth. Left and top handles count it negatively: dragging
// the left edge by dx = -10 makes the picture 10 wider.
struct Column {
    int width;  // -1, 0 or +1 times dx
    int height; // -1, 0 or +1 times dy
};

Column column(ImageResizeHandle handle)
{
    switch (handle) {
    case ImageResizeHandle::bottomRight: return {+1, +1};
    case ImageResizeHandle::bottomLeft: return {-1, +1};
    case ImageResizeHandle::topRight: return {+1, -1};
    case ImageResizeHandle::topLeft: return {-1, -1};
    case ImageResizeHandle::right: return {+1, 0};
    case ImageResizeHandle::left: return {-1, 0};
    case ImageResizeHandle::bottom: return {0, +1};
    case ImageResizeHandle::top: return {0, -1};
    }
    return {0, 0};
}

QRectF square(const QRectF &frame, ImageResizeHandle handle)
{
    // Each origin is a square's top left corner, so the far sides step back by a whole square and
    // the middles by half. In a frame from 0 to 200 the right square starts at 176 and the middle
    // one at 88.
    const double right = frame.right() - grabSide;
    const double bottom = frame.bottom() - grabSide;
    const double middleX = frame.center().x() - grabSide / 2;
    const double middleY = frame.center().y() - grabSide / 2;
    QPointF origin;
    switch (handle) {
    case ImageResizeHandle::bottomRight: origin = {right, bottom}; break;
    case ImageResizeHandle::bottomLeft: origin = {frame.left(), bottom}; break;
    case ImageResizeHandle::topRight: origin = {right, frame.top()}; break;
    case ImageResizeHandle::topLeft: origin = frame.topLeft(); break;
    case ImageResizeHandle::right: origin = {right, middleY}; break;
    case ImageResizeHandle::left: origin = {frame.left(), middleY}; break;
    case ImageResizeHandle::bottom: origin = {middleX, bottom}; break;
    case ImageResizeHandle::top: origin = {middleX, frame.top()}; break;
    }
    return {origin, QSizeF(grabSide, grabSide)};
}

QSizeF atLeastMinimum(QSizeF size)
{
    return {std::max(size.width(), minimumWidth), std::max(size.height(), minimumHeight)};
}

// A corner cursor: the crosshair drawn here, so its hot spot is (8, 8).
QCursor cornerCursor()
{
    // An odd side gives the cross a true centre pixel, with 8 pixels on either side of it.
    QPixmap pixmap(17, 17);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The wide white lines go first and leave a rim around the thin black ones, which keeps the
    // cross visible on dark pictures.
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(8, 0, 8, 16);
    painter.drawLine(0, 8, 16, 8);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(8, 1, 8, 15);
    painter.drawLine(1, 8, 15, 8);
    painter.end();
    return QCursor(pixmap, 8, 8);
}

} // namespace

std::optional<ImageResizeHandle> handleAt(const QRectF &cellFrame, const QPointF &point)
{
    for (const ImageResizeHandle handle :
         {ImageResizeHandle::bottomRight, ImageResizeHandle::bottomLeft, ImageResizeHandle::topRight,
          ImageResizeHandle::topLeft, ImageResizeHandle::right, ImageResizeHandle::left, ImageResizeHandle::bottom,
          ImageResizeHandle::top}) {
        if (square(cellFrame, handle).contains(point))
            return handle;
    }
    return std::nullopt;
}

QSizeF resizedSize(ImageResizeHandle handle, const QPointF &delta, const QSizeF &start, const QSizeF &original,
                   bool locked)
{
    const Column change = column(handle);
    // The minimum is applied before the ratio, so the leading side is already in range when the
    // other is derived from it.
    QSizeF size = atLeastMinimum(
        {start.width() + change.width * delta.x(), start.height() + change.height * delta.y()});
    if (!locked)
        return size;
    const double ratio = original.width() > 0 && original.height() > 0 ? original.width() / original.height() : 1.0;
    // Top and bottom lead from the height; the other handles lead from the width, so a locked
    // corner ignores vertical travel. A 200 x 100 picture of ratio 2, widened by 50, becomes 250 x
    // 125.
    if (change.width == 0)
        size.setWidth(size.height() * ratio);
    else
        size.setHeight(size.width() / ratio);
    // The derived side can fall below its minimum again: ratio 4 at width 60 gives height 15,
    // which is raised to 48.
    return atLeastMinimum(size);
}

QCursor cursor(ImageResizeHandle handle)
{
    const Column change = column(handle);
    if (change.width != 0 && change.height != 0)
        return cornerCursor();
    return QCursor(change.width != 0 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

} // namespace ImageResizeHandles
