#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace TestImages {

// `image` encoded as `format` ("PNG", "JPG"…).
QByteArray encoded(const QImage &image, const char *format = "PNG");
// An image of `size` filled with `color`, encoded as `format`.
QByteArray encoded(QSize size, const QColor &color, const char *format = "PNG",
                   QImage::Format pixels = QImage::Format_RGB32);

// `image` as a baseline or progressive JPEG of `quality`.
QByteArray jpeg(const QImage &image, int quality, bool progressive = false);
// A photo-like JPEG (JFIF, quality 85): smooth shading with fine grain,
// which JPEG keeps small; grey for Format_Grayscale8.
QByteArray photoJPEG(QSize size, bool progressive = false, QImage::Format pixels = QImage::Format_RGB32);
// A photo as a phone takes it, as JPEG (quality 80): light sweeping across
// with fine lines, drawn fast enough for a 48-megapixel one (about 3 MB) to
// be made at test time.
QByteArray sweptPhotoJPEG(QSize size);
// The JPEG with an EXIF block after its JFIF marker giving `orientation`.
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation);
// An 8 x 8 CMYK JPEG stored as Adobe applications store it, every sample
// inverted (Adobe marker, no colour transform): red, as Qt's reader shows it.
QByteArray adobeCmykJPEG();
// An 8 x 8 grey JPEG of 12 bits a sample (extended sequential), flat mid-grey.
QByteArray twelveBitJPEG();
// The JPEG as some encoders write it, its tables straight after its start
// marker (no JFIF segment), with a stray 0 byte before them.
QByteArray withStrayByteBeforeTables(const QByteArray &jpeg);

} // namespace TestImages
