#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

#include <functional>

class QPainter;

// One layer of the brain map canvas (its edges, or its chips) kept as an
// image between paints. The picture is drawn for one pan, its own: a pan only
// moves the image, and what the move brings into view is drawn then, into
// the image, which reaches a margin past the view so most moves find it
// drawn. Only what is in view gets drawn; a part invalidated (a chip that
// changed) is drawn again alone. Device pixels throughout, so the image is
// as sharp at 2× as at 1×.
class BrainMapCanvasLayer {
public:
    // How far past the view the image reaches, in points.
    static constexpr int margin = 128;

    // Draws the part of the layer within `area` (view points at `pan`) onto
    // the painter, which clips to that part and holds nothing there yet.
    using PaintArea = std::function<void(QPainter &painter, const QRectF &area, QPointF pan)>;

    // Drops the whole picture: the graph, the zoom or a setting changed.
    void invalidate();
    // Drops the part under `area` (view points at pan()).
    void invalidate(const QRectF &area);
    // The pan the picture is drawn for; meaningful once drawn.
    QPointF pan() const { return m_pan; }
    bool isDrawn() const { return m_drawn; }

    // Lays the layer over a view of `viewSize` points at `pan`, drawing
    // first whatever part of the view it lacks.
    void draw(QPainter &painter, QSizeF viewSize, QPointF pan, qreal devicePixelRatio, const PaintArea &paintArea);

private:
    // Moves the image so it holds `needed` (layer pixels) with the margin
    // round it, keeping what it holds of the old one.
    void recentre(const QRect &needed);

    QImage m_image;
    // Layer pixels: the canvas as drawn at m_pan, in device pixels.
    QPoint m_imageOrigin;
    QRegion m_valid;
    QPointF m_pan;
    qreal m_devicePixelRatio = 1;
    QSize m_viewPixels;
    bool m_drawn = false;
};
