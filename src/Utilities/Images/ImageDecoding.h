#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// Decoding of images that come from outside (pasted, imported, archived):
// the pixel count is checked from the header before any pixel is decoded,
// and Qt's allocation limit bounds what a decoder may allocate.
namespace ImageDecoding {

// A 48-megapixel photo still reads; a picture past this is refused from its
// header, before a decoder spends seconds and hundreds of megabytes on it.
constexpr qint64 maxPixels = 50'000'000;
// A vector picture (SVG) states any size it likes and renders at that size,
// so it is drawn to fit this on both sides: the widest picture a note shows.
constexpr int maxVectorSide = 2400;
constexpr int allocationLimitMB = 512;

// The size from the image header without decoding; invalid when unreadable.
QSize size(const QByteArray &bytes);
// The decoded image, or absent when unreadable or over the limits.
std::optional<QImage> decode(const QByteArray &bytes);
// The same, scaled down to fit `maxSide` on both sides where it is larger, for drawing.
std::optional<QImage> decodeForDisplay(const QByteArray &bytes, int maxSide);
// The picture at exactly `pixelSize`, for drawing at that size: a larger
// picture is decoded at that size as it is read (a raster one a row at a
// time), never whole first. The pixel budget holds as for decode().
std::optional<QImage> decodeAtSize(const QByteArray &bytes, const QSize &pixelSize);
std::optional<QByteArray> pngData(const QImage &image);

} // namespace ImageDecoding
