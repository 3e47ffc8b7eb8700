#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

// A JPEG file's markers, read without decoding.
namespace JpegHeader {

struct Frame {
    QSize size;
    // 1 (grey) or 3 (YCbCr).
    int components = 0;
};

// The file's frame when every JPEG reader shows the file as Qt's reader
// does, the frame alone saying how: 8 bits a sample, Huffman-coded
// baseline or progressive, grey or YCbCr (not RGB, not CMYK), not turned or
// mirrored by an EXIF orientation, and whole (it ends as a JPEG file ends).
// None for any other file, and for one whose markers do not read.
std::optional<Frame> plainFrame(const QByteArray &file);

// What the JPEG library's decoder of a stream (a file, or one strip of a
// TIFF) meets, found from its markers without decoding, as the library finds
// them: stray bytes and fill bytes before a marker skipped, segments passed by
// their lengths, each scan's data passed to the next marker. The count is
// never below the library's: the walk stops only where the library surely
// stops (the end, a second start, a marker or segment it refuses outright)
// and goes on wherever it might (a segment too short, a code it
// resynchronises past).
struct Scans {
    // The frame's size as the library's header read gives it, at the first
    // scan; empty where the walk meets no scan.
    QSize size;
    // Scans the library decodes: one for a sequential stream whose first scan
    // holds every component (the library reads no further scan of it).
    int count = 0;
    // The coefficients those scans decode, each scan every block of the
    // components it holds, and those a stream of several scans holds for
    // the whole picture.
    qint64 coefficients = 0;
    // The EXIF orientation of the first EXIF block before the first scan,
    // as the library's header read keeps it; 1 where there is none.
    int orientation = 1;
};
// The walk stops once it has found more than `mostScans` scans.
Scans scans(const uchar *stream, qsizetype size, int mostScans);
Scans scans(const QByteArray &file, int mostScans);

// The orientation the first directory of an EXIF block (from its TIFF
// header on) gives, 1 when it gives none; none when the block does not read.
std::optional<int> exifOrientation(const uchar *tiff, qsizetype size);
// Whether an EXIF orientation turns the picture a quarter, so that it shows
// with its width and height swapped.
bool turnedSideways(int orientation);

} // namespace JpegHeader
