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
// of its frames, not only what the reader's header query gives) is within
// the pixel budget: a picture whose header states no size is refused unread.
// What a decode costs is bounded by the decoder's own count as it reads
// (workBound): a JPEG's scans by the JPEG library, a PNG's inflated rows by
// the PNG library. Every function is safe on any thread.
namespace ImageDecoding {

// A 48-megapixel photo still reads; a picture past this is refused from its
// header, before a decoder spends seconds and hundreds of megabytes on it.
constexpr qint64 maxPixels = 50'000'000;
// Cameras and editors write up to a dozen or so scans; each is a pass over
// the whole picture, so a file of many more costs seconds at any size.
constexpr int maxJpegScans = 64;
// A decode may do as much work as a plain picture of this much memory takes
// at any file size, and more in proportion to the bytes its file holds: a
// small file can never cost seconds, a large photo costs what its bytes say.
// The work is counted in the decoder's own units: the bytes a PNG's data
// inflates to; the coefficients a JPEG's scans decode, and those a JPEG of
// several scans holds for the whole picture; the picture a GIF, BMP or TIFF
// reader fills in.
constexpr qint64 workFloor = 64LL * 1024 * 1024;
constexpr qint64 workPerFileByte = 256;
// What a decoder may allocate, a backstop under the header check.
constexpr int allocationLimitMB = 512;

enum class Format { Png, Jpeg, Gif, Bmp, Tiff };
// The format the bytes hold by their signature; none for any other.
std::optional<Format> format(const QByteArray &bytes);
// The most work a decode of a file of `fileBytes` may do.
qint64 workBound(qsizetype fileBytes);

// What the header says of a decode, without decoding.
enum class Check {
    Fits,
    // No picture of a format taken, or a header that states no size.
    NoPicture,
    // Some size the file states is past maxPixels.
    TooManyPixels,
    // A JPEG of more than maxJpegScans scans, as its decoder counts them.
    TooManyScans,
    // A decode past workBound: stated by the header (a PNG's inflated
    // data, a GIF's screen) or met by the decoder while it reads.
    TooCostly,
};
// From the header alone: a JPEG's scans are counted only by a decode.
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
    // A JPEG's scans decoded.
    int scans = 0;
};
// The work of the last decode made on the calling thread.
Work lastWork();

// How many pictures were read past their header; for tests that check a
// refused picture is never decoded.
int decodeCount();
// The most pixels a reader has given for one picture, whether or not it
// was then kept; for the fuzz target's check that no reader goes past the budget.
qint64 largestDecodedPixels();

} // namespace ImageDecoding
