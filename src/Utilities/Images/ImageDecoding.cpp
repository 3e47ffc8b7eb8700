#include "ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace ImageDecoding {

namespace {

void applyAllocationLimit()
{
    static const bool applied = [] {
        QImageReader::setAllocationLimit(allocationLimitMB);
        return true;
    }();
    Q_UNUSED(applied);
}

} // namespace

QSize size(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.size();
}

namespace {

std::optional<QImage> read(const QByteArray &bytes, int maxSide)
{
    if (bytes.isEmpty())
        return std::nullopt;
    applyAllocationLimit();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    const bool isVector = reader.format().startsWith("svg");
    if (isVector)
        maxSide = maxSide > 0 ? std::min(maxSide, maxVectorSide) : maxVectorSide;
    else if (declared.isValid() && qint64(declared.width()) * declared.height() > maxPixels)
        return std::nullopt;
    if (maxSide > 0 && declared.isValid() && (declared.width() > maxSide || declared.height() > maxSide))
        reader.setScaledSize(declared.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull() || qint64(image.width()) * image.height() > maxPixels)
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> decode(const QByteArray &bytes)
{
    return read(bytes, 0);
}

std::optional<QImage> decodeForDisplay(const QByteArray &bytes, int maxSide)
{
    return read(bytes, maxSide);
}

std::optional<QByteArray> pngData(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

} // namespace ImageDecoding
