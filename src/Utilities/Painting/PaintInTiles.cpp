#include "PaintInTiles.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace PaintInTiles {

void paint(QPainter &painter, const QRect &area, QSize tile, const std::function<void()> &draw)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Tiled in device pixels: a tile's edge inside a pixel would leave that
    // pixel's row to both tiles, or to neither.
    const int left = int(std::floor(area.left() * ratio));
    const int top = int(std::floor(area.top() * ratio));
    const int right = int(std::ceil((area.right() + 1) * ratio));
    const int bottom = int(std::ceil((area.bottom() + 1) * ratio));
    const int width = tile.width() > 0 ? tile.width() : std::max(1, right - left);
    const int height = std::max(1, tile.height());
    for (int y = top; y < bottom; y += height) {
        for (int x = left; x < right; x += width) {
            const QRectF device(x, y, std::min(width, right - x), std::min(height, bottom - y));
            painter.save();
            painter.setClipRect(QRectF(device.topLeft() / ratio, device.size() / ratio), Qt::IntersectClip);
            draw();
            painter.restore();
        }
    }
}

} // namespace PaintInTiles
