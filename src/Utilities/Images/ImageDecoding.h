#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// Decoding of images that come from outside (pasted, imported, archived).
// Only the formats a note takes are read, told by their signature (never by
// a name or type given with them), each by its own reader alone. A picture
// is decoded only once every size its file states (a GIF's screen and each
// of its frames, a TIFF's tiles, not only what the reader's header query
// gives) is within the pixel budget: a picture whose header states no size
// is refused unread. A picture is refused for what decoding it takes, never
// for how small its file is: its pixels, a JPEG's scans (found from its
// markers, and counted again by the JPEG library as it decodes them), a
// TIFF's strips, and the work its decoder counts as it reads, bounded by
// what its picture takes at those limits (workBound). Every function is safe
// on any thread.
namespace ImageDecoding {

// A 48-megapixel photo still reads; a picture past this is refused from its
// header, before a decoder spends seconds and hundreds of megabytes on it.
constexpr qint64 maxPixels = 50'000'000;
// Cameras and editors write up to a dozen or so scans; each is a pass over
// the whole picture. The same holds for each JPEG strip or tile of a TIFF.
constexpr int maxJpegScans = 64;
// What starting one TIFF strip's or tile's decoder costs, as work (below):
// a JPEG strip's header is read anew for each.
constexpr qint64 segmentWork = 16 * 1024;
// What a decoder may allocate, a backstop under the header check.
constexpr int allocationLimitMB = 512;

enum class Format { Png, Jpeg, Gif, Bmp, Tiff };
// The format the bytes hold by their signature; none for any other.
std::optional<Format> format(const QByteArray &bytes);
// Work is counted in each decoder's own units: the bytes a PNG's data
// inflates to; the coefficients a JPEG's scans decode, and those a JPEG of
// several scans holds for the whole picture; the bytes a GIF, BMP or TIFF
// reader fills in, and for a TIFF the bytes its strips or tiles decode to,
// the coefficients of its JPEG ones, and segmentWork for each.
// The most work a decode of a picture of `size` may do, whatever its file's
// size: what a JPEG of that size takes in maxJpegScans scans of four
// samples a pixel on whole 16-pixel blocks, its coefficients held besides.
// A PNG, GIF or BMP within the pixel budget never takes more.
qint64 workBound(const QSize &size);

// What the header says of a decode, without decoding.
enum class Check {
    Fits,
    // No picture of a format taken, or a header that states no size.
    NoPicture,
    // Some size the file states is past maxPixels.
    TooManyPixels,
    // A JPEG (or a TIFF's JPEG strip) of more than maxJpegScans scans,
    // found from its markers or met by its decoder.
    TooManyScans,
    // A decode past workBound: stated by the header (a TIFF's strips or
    // tiles) or met by the decoder while it reads.
    TooCostly,
    // A JPEG of more bits a sample than the JPEG library reads, as it says.
    SampleDepth,
};
// From the header alone (a JPEG's markers walked, not decoded).
Check check(const QByteArray &bytes);

// The size a decode gives, from the header without decoding; invalid when
// the bytes are no picture of those formats or their header gives none.
QSize size(const QByteArray &bytes);
// The decoded image, or why there is none: what the header says, or what
// the decoder met while it read (a JPEG past its scans or work).
Result<QImage, Check> read(const QByteArray &bytes);
// The decoded image, or absent when unreadable or over the limits.
std::optional<QImage> decode(const QByteArray &bytes);
// The same, scaled down to fit `maxSide` on both sides where it is larger, for drawing.
std::optional<QImage> decodeForDisplay(const QByteArray &bytes, int maxSide);
// The picture at exactly `pixelSize`, for drawing at that size: a larger
// picture is decoded at that size as it is read where its reader can (a
// JPEG's), never kept whole. The limits hold as for decode().
std::optional<QImage> decodeAtSize(const QByteArray &bytes, const QSize &pixelSize);
std::optional<QByteArray> pngData(const QImage &image);

// What a decode did, as its reader counted it, against the bound it had.
struct Work {
    qint64 done = 0;
    qint64 bound = 0;
    // A JPEG's scans decoded; for a TIFF, the most of any JPEG strip.
    int scans = 0;
};
// The work of the last decode asked for on the calling thread: none where
// its header refused it.
Work lastWork();

// How many pictures were read past their header; for tests that check a
// refused picture is never decoded.
int decodeCount();
// The most pixels a reader has given for one picture, whether or not it
// was then kept; for the fuzz target's check that no reader goes past the budget.
qint64 largestDecodedPixels();

} // namespace ImageDecoding
