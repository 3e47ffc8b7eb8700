#pragma once

#include "PictureIntake.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

class QMimeData;

// Pictures from the clipboard and from drops, handed on as the bytes a note
// keeps (PictureIntake). Only local files are read (never fetched), and what
// they and the data hold is judged by its own bytes, whatever type it came as.
namespace PasteboardImageReader {

inline constexpr qint64 maxFileBytes = 256 * 1024 * 1024;

// The image types taken, in the order they are tried; other image types
// are refused as pictures of a format a note does not read.
const QStringList &imageTypes();

// Whether local files named are read too, ahead of the image data.
enum class Files { Read, LeftAside };

// Whether one of the accepted contents holds a picture: local files whose
// first bytes are of a format a note takes, then PNG, TIFF and other image
// data, of any image type.
bool containsImageData(const QMimeData *mime, Files files = Files::Read);
// What a clipboard or drop offers as a picture, in the order it is taken:
// its local files that start as a picture, then the bytes of its first image
// type. Plain data, read on any thread.
struct Offer {
    QStringList files;
    std::optional<QByteArray> data;
    // Why the image data was not taken: larger than it was handed over up to.
    std::optional<PictureIntake::Refusal> dataRefused;
};
Offer offer(const QMimeData *mime, Files files = Files::Read);

// The kept bytes of the first content that is taken, in the same order: a
// file that fails is skipped for the next one, and the image data, when
// present, decides. When none is taken, why the first picture was not.
// Any thread.
Result<QByteArray, PictureIntake::Refusal> imageData(const Offer &offer);
Result<QByteArray, PictureIntake::Refusal> imageData(const QMimeData *mime, Files files = Files::Read);

} // namespace PasteboardImageReader
