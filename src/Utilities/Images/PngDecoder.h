#pragma once

#include "ImageDecoding.h"

#include "Platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// PNG pictures read by the PNG library itself. What a PNG costs is its data
// inflated, rows of 16-bit samples twice as long: the library's reading of
// the header states it, and each row is counted before the library inflates
// it, so a decode stops before the first row past the work bound. Rows are
// read as 8-bit samples, so the picture in memory is 4 bytes a pixel at
// most. Nothing after the rows the header states is inflated, text chunks
// are skipped unread. Safe on any thread.
namespace PngDecoder {

struct Header {
    QSize size;
    // The bytes the picture's data inflates to, every row with its filter byte.
    qint64 inflatedBytes = 0;
};

// The header as the library reads it; none when it does not read.
std::optional<Header> header(const QByteArray &file);

// The picture, ARGB32 where it has any transparency and RGB32 otherwise,
// but for one stored as colour numbers (a palette, or grey of 8 bits or
// fewer), kept as they are with its colours (Mono, Indexed8, Grayscale8);
// where `scaledTo` is valid and smaller, averaged down to it as its rows are
// read (one not interlaced), so that it is never held whole. `work` takes
// its bound from the caller and gives back the bytes inflated.
Result<QImage, ImageDecoding::Check> read(const QByteArray &file, const QSize &scaledTo, ImageDecoding::Work &work);

} // namespace PngDecoder
