#include "ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <memory>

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

// A reader over `buffer` with what the header declares checked: absent when
// it declares more pixels than the budget (a vector picture states any size
// it likes and is drawn to a bounded one instead).
struct CheckedReader {
    QBuffer buffer;
    QImageReader reader;
    QSize declared;
    bool isVector = false;
};

std::unique_ptr<CheckedReader> openChecked(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    applyAllocationLimit();
    auto checked = std::make_unique<CheckedReader>();
    checked->buffer.setData(bytes);
    checked->buffer.open(QIODevice::ReadOnly);
    checked->reader.setDevice(&checked->buffer);
    checked->reader.setAutoTransform(true);
    checked->declared = checked->reader.size();
    checked->isVector = checked->reader.format().startsWith("svg");
    if (!checked->isVector && checked->declared.isValid()
        && qint64(checked->declared.width()) * checked->declared.height() > maxPixels)
        return nullptr;
    return checked;
}

std::optional<QImage> readChecked(CheckedReader &checked)
{
    QImage image = checked.reader.read();
    if (image.isNull() || qint64(image.width()) * image.height() > maxPixels)
        return std::nullopt;
    return image;
}

std::optional<QImage> read(const QByteArray &bytes, int maxSide)
{
    const std::unique_ptr<CheckedReader> checked = openChecked(bytes);
    if (!checked)
        return std::nullopt;
    if (checked->isVector)
        maxSide = maxSide > 0 ? std::min(maxSide, maxVectorSide) : maxVectorSide;
    const QSize declared = checked->declared;
    if (maxSide > 0 && declared.isValid() && (declared.width() > maxSide || declared.height() > maxSide))
        checked->reader.setScaledSize(declared.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    return readChecked(*checked);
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

std::optional<QImage> decodeAtSize(const QByteArray &bytes, const QSize &pixelSize)
{
    if (pixelSize.isEmpty())
        return std::nullopt;
    const std::unique_ptr<CheckedReader> checked = openChecked(bytes);
    if (!checked)
        return std::nullopt;
    QSize readSize = pixelSize;
    if (checked->isVector && (readSize.width() > maxVectorSide || readSize.height() > maxVectorSide))
        readSize = readSize.scaled(maxVectorSide, maxVectorSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize declared = checked->declared;
    // Only ever read smaller: a picture shown larger than it is is read whole and scaled up.
    if (declared.isValid() && (declared.width() > readSize.width() || declared.height() > readSize.height()))
        checked->reader.setScaledSize(readSize.boundedTo(declared));
    std::optional<QImage> image = readChecked(*checked);
    if (image && image->size() != pixelSize)
        *image = image->scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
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
