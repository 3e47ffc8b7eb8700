#pragma once

#include "ImageDecoding.h"

#include "Platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// JPEG pictures read by the JPEG library itself, which counts the scans as
// it meets them: each is a pass over the picture, so the decode stops at
// the first scan that would take it past ImageDecoding::maxJpegScans or the
// work bound, before that scan is decoded. A picture of more bits a sample
// than the library reads is told apart. Safe on any thread.
namespace JpegDecoder {

// The picture turned by its EXIF orientation, as Qt's reader turns it;
// where `atLeast` is valid and smaller, read at the smallest size the
// library gives that still covers it (never the exact size: the caller
// scales). `work` takes its bound from the caller and gives back what the
// decoder did.
Result<QImage, ImageDecoding::Check> read(const QByteArray &file, const QSize &atLeast, ImageDecoding::Work &work);

} // namespace JpegDecoder
