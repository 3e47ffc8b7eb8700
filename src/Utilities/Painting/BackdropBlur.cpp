#include "BackdropBlur.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cstring>

namespace {

// The pixels of `device` inside `rect` (device pixels), or a null image when
// the device cannot be read back.
QImage readBack(QPaintDevice *device, const QRect &rect)
{
    switch (device->devType()) {
    case QInternal::Image:
        return static_cast<QImage *>(device)->copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    case QInternal::Pixmap:
        return static_cast<QPixmap *>(device)->copy(rect).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    default:
        return {};
    }
}

// One horizontal and one vertical pass of a box blur of half-width r, with
// the edges held; three such passes come close to a Gaussian.
void boxBlur(QImage &image, int r)
{
    const int width = image.width();
    const int height = image.height();
    if (r <= 0 || width == 0 || height == 0)
        return;
    QList<quint32> line(std::max(width, height));
    const int span = 2 * r + 1;
    const auto pass = [&](int count, int length, auto pixelAt) {
        for (int k = 0; k < count; ++k) {
            quint32 sum[4] = {0, 0, 0, 0};
            const auto add = [&sum](QRgb pixel, int sign) {
                sum[0] += quint32(sign * int(qAlpha(pixel)));
                sum[1] += quint32(sign * int(qRed(pixel)));
                sum[2] += quint32(sign * int(qGreen(pixel)));
                sum[3] += quint32(sign * int(qBlue(pixel)));
            };
            for (int i = -r; i <= r; ++i)
                add(*pixelAt(k, std::clamp(i, 0, length - 1)), 1);
            for (int i = 0; i < length; ++i) {
                line[i] = qRgba(int(sum[1] / span), int(sum[2] / span), int(sum[3] / span), int(sum[0] / span));
                add(*pixelAt(k, std::min(i + r + 1, length - 1)), 1);
                add(*pixelAt(k, std::max(i - r, 0)), -1);
            }
            for (int i = 0; i < length; ++i)
                *pixelAt(k, i) = line[i];
        }
    };
    // Rows found once: scanLine() checks for sharing on every call.
    QRgb *const pixels = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    pass(height, width, [pixels, stride](int y, int x) { return pixels + y * stride + x; });
    pass(width, height, [pixels, stride](int x, int y) { return pixels + y * stride + x; });
}

} // namespace

void BackdropBlur::paint(QPainter &painter, const QPainterPath &shape)
{
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || shape.isEmpty())
        return;
    const QTransform toDevice = painter.deviceTransform();
    const QRect deviceRect =
        toDevice.mapRect(shape.boundingRect()).toAlignedRect().intersected(QRect(0, 0, device->width(), device->height()));
    if (deviceRect.isEmpty())
        return;
    // What this pass repaints holds what lies beneath now; elsewhere the
    // device still shows the surface as it was last drawn.
    const QRegion fresh = engine->systemClip().isEmpty() ? QRegion(deviceRect) : engine->systemClip() & deviceRect;
    if (m_beneath.isNull() || deviceRect != m_deviceRect) {
        m_beneath = readBack(device, deviceRect);
        if (m_beneath.isNull())
            return;
        m_deviceRect = deviceRect;
        blur();
    } else {
        bool changed = false;
        for (const QRect &part : fresh) {
            const QImage now = readBack(device, part);
            if (now.isNull())
                return;
            const QPoint at = part.topLeft() - deviceRect.topLeft();
            for (int y = 0; y < now.height(); ++y) {
                auto *kept = reinterpret_cast<QRgb *>(m_beneath.scanLine(at.y() + y)) + at.x();
                const auto *read = reinterpret_cast<const QRgb *>(now.constScanLine(y));
                if (std::memcmp(kept, read, size_t(now.width()) * sizeof(QRgb)) != 0) {
                    std::memcpy(kept, read, size_t(now.width()) * sizeof(QRgb));
                    changed = true;
                }
            }
        }
        if (changed)
            blur();
    }
    painter.save();
    // In device pixels, where it was read, replacing what it was read from.
    // What resetTransform() leaves is the offset of a widget painted into its
    // window's backing store (or an effect's pixmap): undone too, or the blur
    // lands that far off the card.
    painter.resetTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted());
    painter.setClipPath(toDevice.map(shape), Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(m_deviceRect), m_blurred);
    painter.restore();
}

void BackdropBlur::blur()
{
    ++m_blurCount;
    const QSize small((m_beneath.width() + downscale - 1) / downscale, (m_beneath.height() + downscale - 1) / downscale);
    QImage shrunk = m_beneath.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int r = std::max(1, radius / downscale / 2);
    for (int pass = 0; pass < 3; ++pass)
        boxBlur(shrunk, r);
    m_blurred = shrunk;
}
