#include "ImageDecoding.h"

#include "GifHeader.h"
#include "JpegDecoder.h"
#include "JpegHeader.h"
#include "PngDecoder.h"
#include "TiffHeader.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <limits>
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

qint64 saturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

thread_local Work lastDecodeWork;

// A reader over the bytes, of their format's reader alone, with what the
// file states: the size a decode gives, the most pixels any size it states
// covers, the most scans of any JPEG stream in it, and the work its header
// says a decode takes (a JPEG's is counted as it is decoded).
struct CheckedReader {
    Format format = Format::Png;
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
    QSize size;
    qint64 mostPixels = 0;
    int statedScans = 0;
    qint64 statedWork = 0;
};

// The bytes of the picture a reader fills in for `pixels`.
qint64 filledBytes(qint64 pixels)
{
    return pixels * 4;
}

// What the TIFF library decodes for the picture Qt's reader shows, from
// its first directory: the strips or tiles, each with its own decoder, and
// each JPEG one's scans found from its markers, counted until past the
// limits. A form the directory does not tell the cost of is no picture.
void stateTiff(CheckedReader &checked)
{
    const std::optional<TiffHeader::Layout> layout = TiffHeader::firstDirectory(checked.bytes);
    if (!layout || layout->size != checked.size) {
        checked.size = QSize();
        return;
    }
    checked.mostPixels = std::max(pixelsOf(checked.size), pixelsOf(layout->tile));
    if (checked.mostPixels > maxPixels)
        return;
    const qint64 bound = workBound(checked.size);
    qint64 work = std::numeric_limits<qint64>::max();
    if (layout->segmentCount <= bound / segmentWork)
        work = saturatingSum(saturatingSum(filledBytes(pixelsOf(checked.size)), layout->decodedBytes),
                             layout->segmentCount * segmentWork);
    const auto *data = reinterpret_cast<const uchar *>(checked.bytes.constData());
    qint64 bytesRead = 0;
    for (qint64 i = 0; i < layout->segmentCount && work <= bound && checked.statedScans <= maxJpegScans; ++i) {
        const TiffHeader::Segment segment = TiffHeader::segment(checked.bytes, *layout, i);
        // Strips that share their bytes are read, and decoded, again for each.
        bytesRead += segment.size;
        if (bytesRead > checked.bytes.size())
            work = std::numeric_limits<qint64>::max();
        else if (layout->compression == TiffHeader::Compression::Jpeg) {
            const JpegHeader::Scans scans = JpegHeader::scans(data + segment.offset, segment.size, maxJpegScans);
            checked.statedScans = std::max(checked.statedScans, scans.count);
            work = saturatingSum(work, scans.coefficients);
        }
    }
    checked.statedWork = work;
}

std::unique_ptr<CheckedReader> openReader(const QByteArray &bytes)
{
    const std::optional<Format> kind = format(bytes);
    if (!kind)
        return nullptr;
    applyAllocationLimit();
    auto checked = std::make_unique<CheckedReader>();
    checked->format = *kind;
    checked->bytes = bytes;
    checked->buffer.setData(bytes);
    checked->buffer.open(QIODevice::ReadOnly);
    checked->reader.setDevice(&checked->buffer);
    checked->reader.setFormat(readerFormat(*kind));
    checked->reader.setAutoDetectImageFormat(false);
    checked->reader.setAutoTransform(true);
    switch (*kind) {
    case Format::Png:
        if (const std::optional<PngDecoder::Header> png = PngDecoder::header(bytes)) {
            checked->size = png->size;
            checked->mostPixels = pixelsOf(png->size);
            checked->statedWork = png->inflatedBytes;
        }
        break;
    case Format::Gif:
        // Qt's GIF reader answers the size query from its first frame but
        // decodes onto the whole logical screen.
        if (const std::optional<GifHeader::Sizes> gif = GifHeader::sizes(bytes)) {
            checked->size = gif->picture;
            checked->mostPixels = gif->mostPixels;
            checked->statedWork = filledBytes(pixelsOf(gif->picture));
        }
        break;
    case Format::Jpeg: {
        const JpegHeader::Scans scans = JpegHeader::scans(bytes, maxJpegScans);
        // As the decoder gives it, turned for its EXIF orientation.
        checked->size = JpegHeader::turnedSideways(scans.orientation) ? scans.size.transposed() : scans.size;
        checked->mostPixels = pixelsOf(scans.size);
        checked->statedScans = scans.count;
        break;
    }
    case Format::Bmp:
        checked->size = checked->reader.size();
        checked->mostPixels = pixelsOf(checked->size);
        checked->statedWork = filledBytes(checked->mostPixels);
        break;
    case Format::Tiff:
        checked->size = checked->reader.size();
        stateTiff(*checked);
        break;
    }
    return checked;
}

// Whether what the file states is within the limits.
Check checkOf(const CheckedReader &checked)
{
    if (checked.size.isEmpty())
        return Check::NoPicture;
    if (checked.mostPixels > maxPixels)
        return Check::TooManyPixels;
    if (checked.statedScans > maxJpegScans)
        return Check::TooManyScans;
    if (checked.statedWork > workBound(checked.size))
        return Check::TooCostly;
    return Check::Fits;
}

// The picture read by its format's decoder, at `atLeast` or larger where
// that is valid and the decoder reads smaller, and what the decoder did.
Result<QImage, Check> readWith(CheckedReader &checked, const QSize &atLeast, Work &work)
{
    switch (checked.format) {
    case Format::Jpeg:
        return JpegDecoder::read(checked.bytes, atLeast, work);
    case Format::Png:
        return PngDecoder::read(checked.bytes, atLeast, work);
    case Format::Gif:
    case Format::Bmp:
    case Format::Tiff:
        break;
    }
    if (atLeast.isValid() && checked.reader.supportsOption(QImageIOHandler::ScaledSize))
        checked.reader.setScaledSize(atLeast);
    // These readers fill in the picture their header stated, checked
    // before, and a TIFF's strips as they are stated.
    work.done = checked.statedWork;
    work.scans = checked.statedScans;
    QImage image = checked.reader.read();
    if (image.isNull())
        return Check::NoPicture;
    return image;
}

// The picture, read at `scaledSize` where that is valid. A reader that
// cannot read smaller reads whole and the picture is scaled here, so that
// what every reader gives is seen.
Result<QImage, Check> readChecked(CheckedReader &checked, const QSize &scaledSize)
{
    Work work;
    work.bound = workBound(checked.size);
    Result<QImage, Check> read = readWith(checked, scaledSize, work);
    lastDecodeWork = work;
    // A decoder that stopped before any work read no more than the header.
    if (work.done > 0)
        ++decodes();
    if (!read)
        return read;
    QImage image = std::move(read).value();
    const qint64 pixels = pixelsOf(image.size());
    qint64 largest = largestDecode().load();
    while (pixels > largest && !largestDecode().compare_exchange_weak(largest, pixels)) {
    }
    // A reader that gave more than the file stated went past the check.
    if (pixels > checked.mostPixels)
        return Check::NoPicture;
    if (scaledSize.isValid() && image.size() != scaledSize)
        image = image.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// A picture kept as colour numbers is drawn from colours: made so once, not at every paint.
std::optional<QImage> forDrawing(std::optional<QImage> image)
{
    if (image && image->colorCount() > 0)
        *image = image->convertToFormat(image->hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return image;
}

std::unique_ptr<CheckedReader> openFitting(const QByteArray &bytes)
{
    std::unique_ptr<CheckedReader> checked = openReader(bytes);
    return checked && checkOf(*checked) == Check::Fits ? std::move(checked) : nullptr;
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
    // A stray byte may stand before the first marker; the JPEG library skips it.
    if (startsWith(bytes, "\xFF\xD8", 2))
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

qint64 workBound(const QSize &size)
{
    constexpr qint64 samples = 4;
    const auto blocked = [](int side) { return (qint64(std::max(side, 0)) + 15) / 16 * 16; };
    qint64 bound = 0;
    if (__builtin_mul_overflow(blocked(size.width()) * blocked(size.height()), (maxJpegScans + 1) * samples, &bound))
        return std::numeric_limits<qint64>::max();
    return bound;
}

Check check(const QByteArray &bytes)
{
    const std::unique_ptr<CheckedReader> checked = openReader(bytes);
    return checked ? checkOf(*checked) : Check::NoPicture;
}

QSize size(const QByteArray &bytes)
{
    const std::unique_ptr<CheckedReader> checked = openReader(bytes);
    return checked ? checked->size : QSize();
}

Result<QImage, Check> read(const QByteArray &bytes)
{
    lastDecodeWork = {};
    const std::unique_ptr<CheckedReader> checked = openReader(bytes);
    if (!checked)
        return Check::NoPicture;
    if (const Check stated = checkOf(*checked); stated != Check::Fits)
        return stated;
    return readChecked(*checked, QSize());
}

std::optional<QImage> decode(const QByteArray &bytes)
{
    return read(bytes).toOptional();
}

std::optional<QImage> decodeForDisplay(const QByteArray &bytes, int maxSide)
{
    lastDecodeWork = {};
    const std::unique_ptr<CheckedReader> checked = openFitting(bytes);
    if (!checked)
        return std::nullopt;
    const QSize size = checked->size;
    const bool larger = maxSide > 0 && (size.width() > maxSide || size.height() > maxSide);
    // A picture far longer than it is high keeps a row at least.
    const QSize shown = size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return forDrawing(readChecked(*checked, larger ? shown : QSize()).toOptional());
}

std::optional<QImage> decodeAtSize(const QByteArray &bytes, const QSize &pixelSize)
{
    lastDecodeWork = {};
    if (pixelSize.isEmpty())
        return std::nullopt;
    const std::unique_ptr<CheckedReader> checked = openFitting(bytes);
    if (!checked)
        return std::nullopt;
    const QSize size = checked->size;
    // Only ever read smaller: a picture shown larger than it is is read whole and scaled up.
    const bool larger = size.width() > pixelSize.width() || size.height() > pixelSize.height();
    std::optional<QImage> image = forDrawing(readChecked(*checked, larger ? pixelSize.boundedTo(size) : QSize()).toOptional());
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

Work lastWork()
{
    return lastDecodeWork;
}

} // namespace ImageDecoding
