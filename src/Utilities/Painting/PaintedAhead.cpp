/*
 * Runs a drawing callback into an image on a worker thread and hands the result over once. start()
 * stores a future, take() blocks on it and clears it, and drawsAsPainted() tells whether the image
 * can replace direct painting on a given painter.
 */
#include "PaintedAhead.h"

#include <QPaintEngine>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

void PaintedAhead::start(const QSize &size, qreal devicePixelRatio, Draw draw)
{
    // The job captures everything by value, so it touches no member while the main thread goes on.
    m_image = QtConcurrent::run(&m_pool, [size, devicePixelRatio, draw = std::move(draw)] {
        QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return image;
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        draw(painter);
        return image;
    });
}

QImage PaintedAhead::take()
{
    if (!m_image)
        return {};
    QImage image = m_image->result();
    m_image.reset();
    return image;
}

void PaintedAhead::discard()
{
    // Only the handle is dropped; a job already running carries on to its end in m_pool.
    m_image.reset();
}

bool PaintedAhead::drawsAsPainted(const QPainter &painter, const QImage &image)
{
    const QPaintEngine *engine = painter.paintEngine();
    if (image.isNull() || !engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice())
        return false;
    const QPaintDevice *device = engine->paintDevice();
    if (device->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage *>(device)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform toDevice = painter.deviceTransform();
    const qreal ratio = image.devicePixelRatio();
    const auto whole = [](qreal value) { return value == std::round(value); };
    // The comparisons are exact so that image pixels map one to one onto device pixels: an offset
    // of 10.5 would need resampling and is refused.
    return toDevice.type() <= QTransform::TxScale && toDevice.m11() == ratio && toDevice.m22() == ratio
        && whole(toDevice.dx()) && whole(toDevice.dy()) && painter.opacity() == 1
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}
