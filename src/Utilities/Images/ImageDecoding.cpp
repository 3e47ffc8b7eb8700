#include "ImageDecoding.h"

#include "GifHeader.h"
#include "JpegHeader.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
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

std::atomic<qint64> &largestDecode()
{
    static std::atomic<qint64> pixels = 0;
    return pixels;
}

qint64 pixelsOf(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

// A reader over the bytes, of their format's reader alone, with what the
// file states: the size a decode gives and the most pixels any size it
// states covers.
struct CheckedReader {
    Format format = Format::Png;
    QBuffer buffer;
    QImageReader reader;
    QSize size;
    qint64 mostPixels = 0;
};

std::unique_ptr<CheckedReader> openReader(const QByteArray &bytes)
{
    const std::optional<Format> kind = format(bytes);
    if (!kind)
        return nullptr;
    applyAllocationLimit();
    auto checked = std::make_unique<CheckedReader>();
    checked->format = *kind;
    checked->buffer.setData(bytes);
    checked->buffer.open(QIODevice::ReadOnly);
    checked->reader.setDevice(&checked->buffer);
    checked->reader.setFormat(readerFormat(*kind));
    checked->reader.setAutoDetectImageFormat(false);
    checked->reader.setAutoTransform(true);
    if (*kind == Format::Gif) {
        // Qt's GIF reader answers the size query from its first frame but
        // decodes onto the whole logical screen.
        const std::optional<GifHeader::Sizes> gif = GifHeader::sizes(bytes);
        if (!gif)
            return checked;
        checked->size = gif->picture;
        checked->mostPixels = gif->mostPixels;
    } else {
        checked->size = checked->reader.size();
        checked->mostPixels = pixelsOf(checked->size);
    }
    return checked;
}

// Whether what the file states is within the limits. A JPEG's scans are
// counted here alone: that walks the whole file, which a size query
// (asked while a note is drawn) does not need.
Check checkOf(const CheckedReader &checked, const QByteArray &bytes)
{
    if (checked.size.isEmpty())
        return Check::NoPicture;
    if (checked.mostPixels > maxPixels)
        return Check::TooManyPixels;
    if (checked.format == Format::Jpeg && JpegHeader::scanCount(bytes, maxJpegScans) > maxJpegScans)
        return Check::TooManyScans;
    return Check::Fits;
}

// The picture, read at `scaledSize` where that is valid. A reader that
// cannot read smaller reads whole and the picture is scaled here, so that
// what every reader gives is seen.
std::optional<QImage> readChecked(CheckedReader &checked, const QSize &scaledSize)
{
    const bool readerScales = scaledSize.isValid() && checked.reader.supportsOption(QImageIOHandler::ScaledSize);
    if (readerScales)
        checked.reader.setScaledSize(scaledSize);
    ++decodes();
    QImage image = checked.reader.read();
    const qint64 pixels = pixelsOf(image.size());
    qint64 largest = largestDecode().load();
    while (pixels > largest && !largestDecode().compare_exchange_weak(largest, pixels)) {
    }
    // A reader that gave more than the file stated went past the check.
    if (image.isNull() || pixels > checked.mostPixels)
        return std::nullopt;
    if (scaledSize.isValid() && !readerScales && image.size() != scaledSize)
        image = image.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::unique_ptr<CheckedReader> openFitting(const QByteArray &bytes)
{
    std::unique_ptr<CheckedReader> checked = openReader(bytes);
    return checked && checkOf(*checked, bytes) == Check::Fits ? std::move(checked) : nullptr;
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

Check check(const QByteArray &bytes)
{
    const std::unique_ptr<CheckedReader> checked = openReader(bytes);
    return checked ? checkOf(*checked, bytes) : Check::NoPicture;
}

QSize size(const QByteArray &bytes)
{
    const std::unique_ptr<CheckedReader> checked = openReader(bytes);
    return checked ? checked->size : QSize();
}

std::optional<QImage> decode(const QByteArray &bytes)
{
    const std::unique_ptr<CheckedReader> checked = openFitting(bytes);
    return checked ? readChecked(*checked, QSize()) : std::nullopt;
}

std::optional<QImage> decodeForDisplay(const QByteArray &bytes, int maxSide)
{
    const std::unique_ptr<CheckedReader> checked = openFitting(bytes);
    if (!checked)
        return std::nullopt;
    const QSize size = checked->size;
    const bool larger = maxSide > 0 && (size.width() > maxSide || size.height() > maxSide);
    return readChecked(*checked, larger ? size.scaled(maxSide, maxSide, Qt::KeepAspectRatio) : QSize());
}

std::optional<QImage> decodeAtSize(const QByteArray &bytes, const QSize &pixelSize)
{
    if (pixelSize.isEmpty())
        return std::nullopt;
    const std::unique_ptr<CheckedReader> checked = openFitting(bytes);
    if (!checked)
        return std::nullopt;
    const QSize size = checked->size;
    // Only ever read smaller: a picture shown larger than it is is read whole and scaled up.
    const bool larger = size.width() > pixelSize.width() || size.height() > pixelSize.height();
    std::optional<QImage> image = readChecked(*checked, larger ? pixelSize.boundedTo(size) : QSize());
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

qint64 largestDecodedPixels()
{
    return largestDecode();
}

} // namespace ImageDecoding
