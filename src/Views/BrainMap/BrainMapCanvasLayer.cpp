/*
 * Answers each draw() in steps: start over if the scale or view size changed, move the image if it
 * no longer covers the view, paint what is missing, then copy the view's part out. m_valid ties
 * these together: invalidate() cuts from it, recentre() trims it to the pixels kept, and draw()
 * adds what it painted. m_imageOrigin is the layer pixel at the image's top left, so it is
 * subtracted wherever image pixels are addressed.
 */
#include "BrainMapCanvasLayer.h"

#include <QPainter>

#include <cmath>
#include <cstring>

void BrainMapCanvasLayer::invalidate()
{
    m_drawn = false;
    m_valid = QRegion();
}

void BrainMapCanvasLayer::invalidate(const QRectF &area)
{
    if (!m_drawn)
        return;
    const qreal dpr = m_devicePixelRatio;
    // Grown by a pixel on each side to take in softened borders. At a ratio of 2, an area at (10,
    // 10) of 20 by 20 drops 42 by 42 pixels from (19, 19).
    m_valid -= QRectF(area.topLeft() * dpr, area.size() * dpr).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void BrainMapCanvasLayer::draw(QPainter &painter, QSizeF viewSize, QPointF pan, qreal devicePixelRatio,
                               const PaintArea &paintArea)
{
    const QSize viewPixels = (viewSize * devicePixelRatio).toSize();
    if (!m_drawn || devicePixelRatio != m_devicePixelRatio || viewPixels != m_viewPixels) {
        // Drawn afresh for this pan, so a still view shows it exactly.
        m_drawn = true;
        m_pan = pan;
        m_devicePixelRatio = devicePixelRatio;
        m_viewPixels = viewPixels;
        m_valid = QRegion();
    }
    if (viewPixels.isEmpty())
        return;
    // Moved by whole device pixels: a blit, never a resampling.
    const QPoint offset = ((pan - m_pan) * devicePixelRatio).toPoint();
    // The sign flips: a pan of 30 points to the right at a ratio of 2 brings layer pixels from x =
    // -60 into view.
    const QRect needed(-offset, viewPixels);
    if (m_image.isNull() || !QRect(m_imageOrigin, m_image.size()).contains(needed))
        recentre(needed);

    const QRegion missing = QRegion(needed) - m_valid;
    if (!missing.isEmpty()) {
        QPainter layerPainter(&m_image);
        for (const QRect &part : missing) {
            const QRect inImage = part.translated(-m_imageOrigin);
            layerPainter.save();
            layerPainter.setClipRect(inImage);
            // Source mode really erases old pixels; painting transparent over them in the normal
            // mode would leave them.
            layerPainter.setCompositionMode(QPainter::CompositionMode_Source);
            layerPainter.fillRect(inImage, Qt::transparent);
            layerPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            layerPainter.translate(-m_imageOrigin.x(), -m_imageOrigin.y());
            layerPainter.scale(devicePixelRatio, devicePixelRatio);
            // Painted for m_pan, not the current pan, so new parts join up with those already in
            // the image.
            paintArea(layerPainter,
                      QRectF(QPointF(part.topLeft()) / devicePixelRatio, QSizeF(part.size()) / devicePixelRatio), m_pan);
            layerPainter.restore();
        }
        m_valid += missing;
    }
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(viewPixels) / devicePixelRatio), m_image,
                      QRectF(needed.translated(-m_imageOrigin)));
}

void BrainMapCanvasLayer::recentre(const QRect &needed)
{
    const int reach = static_cast<int>(std::ceil(margin * m_devicePixelRatio));
    const QRect wanted = needed.adjusted(-reach, -reach, reach, reach);
    if (m_image.size() != wanted.size()) {
        m_image = QImage(wanted.size(), QImage::Format_ARGB32_Premultiplied);
        // A new image holds undefined pixels, so none of it counts as drawn.
        m_valid = QRegion();
    } else {
        // The same image, its pixels moved in place: rows in the order that
        // never overwrites one still to be moved.
        const QRect kept = QRect(m_imageOrigin, m_image.size()).intersected(wanted);
        if (kept.isEmpty()) {
            m_valid = QRegion();
        } else {
            const QPoint from = kept.topLeft() - m_imageOrigin;
            const QPoint to = kept.topLeft() - wanted.topLeft();
            const size_t bytes = size_t(kept.width()) * sizeof(QRgb);
            const auto moveRow = [&](int y) {
                // Source and target overlap within a row when the move is purely sideways, which
                // memcpy would not allow.
                std::memmove(m_image.scanLine(to.y() + y) + to.x() * int(sizeof(QRgb)),
                             m_image.constScanLine(from.y() + y) + from.x() * int(sizeof(QRgb)), bytes);
            };
            if (to.y() > from.y()) {
                for (int y = kept.height() - 1; y >= 0; --y)
                    moveRow(y);
            } else {
                for (int y = 0; y < kept.height(); ++y)
                    moveRow(y);
            }
            // Pixels outside the kept part are leftovers of the old position and must be painted
            // again.
            m_valid &= kept;
        }
    }
    // Set last, because the move above still needs the old origin.
    m_imageOrigin = wanted.topLeft();
}
