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

// The orientation the first directory of an EXIF block (from its TIFF
// header on) gives, 1 when it gives none; none when the block does not read.
std::optional<int> exifOrientation(const uchar *tiff, qsizetype size);

} // namespace JpegHeader
