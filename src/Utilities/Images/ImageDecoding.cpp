#include "ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>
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

const char *readerFormat(Format format)
{
    switch (format) {
    case Format::Png:
        return "png";
    case Format::Jpeg:
        return "jpeg";
    case Format::Gif:
        return "gif";
    case Format::Bmp:
        return "bmp";
    case Format::Tiff:
        return "tiff";
    }
    return "png";
}

std::atomic<int> &decodes()
{
    static std::atomic<int> count = 0;
    return count;
}

// A reader over the bytes, of their format's reader alone, with the size
// its header declares; null when the bytes are of no format taken or the
// header gives no size.
struct CheckedReader {
    QBuffer buffer;
    QImageReader reader;
    QSize declared;
};

std::unique_ptr<CheckedReader> openReader(const QByteArray &bytes)
{
    const std::optional<Format> kind = format(bytes);
    if (!kind)
        return nullptr;
    applyAllocationLimit();
    auto checked = std::make_unique<CheckedReader>();
    checked->buffer.setData(bytes);
    checked->buffer.open(QIODevice::ReadOnly);
    checked->reader.setDevice(&checked->buffer);
    checked->reader.setFormat(readerFormat(*kind));
    checked->reader.setAutoDetectImageFormat(false);
    checked->reader.setAutoTransform(true);
    checked->declared = checked->reader.size();
    if (checked->declared.isEmpty())
        return nullptr;
    return checked;
}

// The same, and null too when the declared size is past the pixel budget.
std::unique_ptr<CheckedReader> openChecked(const QByteArray &bytes)
{
    std::unique_ptr<CheckedReader> checked = openReader(bytes);
    if (checked && qint64(checked->declared.width()) * checked->declared.height() > maxPixels)
        return nullptr;
    return checked;
}

std::optional<QImage> readChecked(CheckedReader &checked)
{
    ++decodes();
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
    const QSize declared = checked->declared;
    if (maxSide > 0 && (declared.width() > maxSide || declared.height() > maxSide))
        checked->reader.setScaledSize(declared.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    return readChecked(*checked);
}

bool startsWith(const QByteArray &bytes, const char *signature, qsizetype length)
{
    return bytes.size() >= length && std::equal(signature, signature + length, bytes.constData());
}

} // namespace

std::optional<Format> format(const QByteArray &bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8))
        return Format::Png;
    if (startsWith(bytes, "\xFF\xD8\xFF", 3))
        return Format::Jpeg;
    if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6))
        return Format::Gif;
    // "BM", then the file size and two reserved words: a header at least.
    if (startsWith(bytes, "BM", 2) && bytes.size() >= 26)
        return Format::Bmp;
    if (startsWith(bytes, "II*\0", 4) || startsWith(bytes, "MM\0*", 4))
        return Format::Tiff;
    return std::nullopt;
}

QSize size(const QByteArray &bytes)
{
    const std::unique_ptr<CheckedReader> checked = openReader(bytes);
    return checked ? checked->declared : QSize();
}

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
    const QSize declared = checked->declared;
    // Only ever read smaller: a picture shown larger than it is is read whole and scaled up.
    if (declared.width() > pixelSize.width() || declared.height() > pixelSize.height())
        checked->reader.setScaledSize(pixelSize.boundedTo(declared));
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

int decodeCount()
{
    return decodes();
}

} // namespace ImageDecoding
