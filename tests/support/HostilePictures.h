#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QSize>

// Pictures whose files are small but whose decoding is not, made at test
// time from a seed (the same seed gives the same bytes), beside plain
// pictures that compress as well (a smooth sky, a plain screen, a line
// drawing), a plain large photo and a small control photo. Each kind is
// within the pixel budget.
namespace HostilePictures {

enum class Kind {
    // A 7,000 x 7,000 grey progressive JPEG of 1,000 scans, nearly empty
    // each, with a stray 0x00 byte before one of its markers (the decoder
    // skips it and decodes on): about 11 KB.
    StrayByteScansJpeg,
    // A GIF of a 7,000 x 7,000 screen and 10,000 one-pixel frames: about 230 KB.
    ManyFrameGif,
    // A 7,000 x 7,000 RGBA PNG of 8-bit samples whose data, nearly all
    // zeros, inflates to 196 MB: about 190 KB.
    InflatingPng,
    // The same of 16-bit samples, inflating to 392 MB.
    InflatingPng16,
    // A 12-megapixel (4,000 x 3,000) baseline JPEG photo.
    LargePhoto,
    // A 640 x 480 baseline JPEG photo.
    ControlPhoto,
    // A 24-megapixel (6,000 x 4,000) photo of a smooth sky, progressive, quality 75: about 290 KB.
    SmoothSky24,
    // The same of 48 megapixels (8,000 x 6,000).
    SmoothSky48,
    // A PNG screenshot of a plain 8K screen (7,680 x 4,320): about 110 KB.
    PlainScreen8K,
    // A 7,000 x 7,000 line drawing in a one-bit palette PNG.
    LineDrawingPng,
};

// The picture of that kind, as described above.
QByteArray make(Kind kind, quint32 seed = 1);
// A short name for test rows and benchmark labels.
const char *name(Kind kind);

// A grey progressive JPEG of `size` made of `scans` scans whose data is one
// byte or two (the decoder takes the rest as zeros), with `strayBytes` bytes
// of 0x00 before markers (the first before the Huffman tables, the others
// before the frame, the tables or the first scan, as the seed picks).
QByteArray manyScanJpeg(QSize size, int scans, int strayBytes, quint32 seed);
// A GIF of a `screen`-sized logical screen and `frames` frames of one pixel
// each, at places the seed picks, each with its own graphic control block.
QByteArray manyFrameGif(QSize screen, int frames, quint32 seed);
// An RGBA PNG of `size` and `bitDepth` (8 or 16) bits a sample, all
// transparent black but for a few pixels the seed picks, deflated as tightly
// as zlib can: its data inflates to height x (1 + width x 4 x bitDepth / 8)
// bytes, and `pastRows` zeros more, past what its header states.
QByteArray inflatingPng(QSize size, int bitDepth, quint32 seed, qint64 pastRows = 0);
// A PNG of `size` stored as colour numbers of `bitDepth` bits (1, 2, 4 or
// 8): a palette of colours the seed picks, or grey levels; with
// `transparency`, colour number 1 is clear (half clear in a palette). Rows of
// numbers in turn, shifted by the seed.
QByteArray indexedPng(QSize size, int bitDepth, bool palette, bool transparency, quint32 seed);
// A GIF of one frame filling its screen, every pixel `colour`.
QByteArray solidGif(QSize size, QRgb colour);
// A little-endian TIFF of one grey picture, 8 bits a sample, in strips of
// `rowsPerStrip` rows compressed as `compression` (1 none, 6 old-style JPEG,
// 7 JPEG, 8 Deflate) from `strips`, in order; one strip given for several
// stands for each of them, every strip's offset naming its bytes.
QByteArray greyTiff(QSize size, int compression, int rowsPerStrip, const QList<QByteArray> &strips);
// A baseline JPEG photo (quality 85): smooth shading with fine grain.
QByteArray photoJpeg(QSize size, quint32 seed);
// The same photo as a PNG of 8-bit RGB rows, each filtered by its left
// neighbour and Huffman-coded (a 48-megapixel one is about 60 MB), and as an
// uncompressed RGB TIFF in one strip (about 144 MB), both made in seconds.
QByteArray photoPng(QSize size, quint32 seed);
QByteArray photoTiff(QSize size, quint32 seed);
// A progressive JPEG photo (quality 75) of a clear sky, bluer at the top,
// with the faint grain of a sensor: the kind of photo that compresses best.
QByteArray smoothSkyJpeg(QSize size, quint32 seed);
// A PNG screenshot (RGB) of a desktop of flat colours: a few windows with
// title bars and lines of text as bars, windows placed by the seed.
QByteArray plainScreenPng(QSize size, quint32 seed);
// A one-bit palette PNG, black lines and rings on white, as a scanned
// drawing is stored.
QByteArray lineDrawingPng(QSize size, quint32 seed);

} // namespace HostilePictures
