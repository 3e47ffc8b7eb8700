#pragma once

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QThreadPool>

#include <functional>
#include <optional>

class QPainter;

// A layer that covers its widget with opaque paint, drawn into an image on a
// worker thread while its window is being shown, so that the first paint
// draws one image instead of the layer's blends. Main thread.
class PaintedAhead {
public:
    using Draw = std::function<void(QPainter &)>;

    // Draws `draw` into an image of `size` at `devicePixelRatio` on a worker.
    // `draw` must cover the whole size with opaque paint and use only what it
    // holds: it runs beside the main thread.
    void start(const QSize &size, qreal devicePixelRatio, Draw draw);

    // Whether an image was started and not yet taken.
    bool pending() const { return m_image.has_value(); }

    // The image started, waiting for it if need be; a null image when none
    // was started. Given once.
    QImage take();

    // Forgets the image started without waiting for it.
    void discard();

    // Whether drawing `image` at the origin gives the pixels `painter` would
    // draw itself: a raster target of 32-bit pixels, whole device pixels at
    // the image's pixel ratio, plain source-over at full opacity.
    static bool drawsAsPainted(const QPainter &painter, const QImage &image);

private:
    // Its own: a task on the shared pool could wait for a frame being made
    // whose blends wait for that pool. Gone with it, waiting for its task.
    QThreadPool m_pool;
    std::optional<QFuture<QImage>> m_image;
};
