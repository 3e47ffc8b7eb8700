#pragma once

#include <QByteArray>

#include <optional>

class QMimeData;

// Images from the clipboard and from drops, always handed on as PNG bytes.
// Only local files are read (never fetched), and every decode goes through the
// bounded decoder, since the data comes from outside.
namespace PasteboardImageReader {

inline constexpr qint64 maxFileBytes = 256 * 1024 * 1024;

// Whether one of the accepted contents holds an image: local image files (by
// their header, not decoded), then PNG, TIFF and other image data.
bool containsImageData(const QMimeData *mime);
// PNG bytes of the first content that decodes, in the same order; a file that
// fails is skipped for the next one.
std::optional<QByteArray> imageData(const QMimeData *mime);

} // namespace PasteboardImageReader
