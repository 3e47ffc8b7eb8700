#include "PasteboardImageReader.h"

#include "ImageDecoding.h"

#include "Platform/BoundedFileRead.h"
#include "Platform/HandedOverMimeData.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace PasteboardImageReader {

// PNG first and TIFF second, as on the original platform; the others are what
// Linux applications commonly put on the clipboard. Each is judged by its bytes.
const QStringList &imageTypes()
{
    static const QStringList types = {
        QStringLiteral("image/png"), QStringLiteral("image/tiff"), QStringLiteral("image/jpeg"),
        QStringLiteral("image/bmp"), QStringLiteral("image/gif"),
    };
    return types;
}

namespace {

// The first image type offered that a note does not read (WebP, AVIF…).
std::optional<QString> otherImageType(const QMimeData *mime)
{
    for (const QString &type : mime->formats()) {
        if (type.startsWith(QLatin1String("image/")) && !imageTypes().contains(type))
            return type;
    }
    return std::nullopt;
}

QStringList localFiles(const QMimeData *mime)
{
    QStringList paths;
    if (!mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile())
            paths.append(info.absoluteFilePath());
    }
    return paths;
}

// Whether the file starts as a picture of a format a note takes; only its first bytes are read.
bool looksLikeImageFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ImageDecoding::format(file.read(32)).has_value();
}

} // namespace

bool containsImageData(const QMimeData *mime, Files files)
{
    if (!mime)
        return false;
    if (files == Files::Read) {
        for (const QString &path : localFiles(mime)) {
            if (looksLikeImageFile(path))
                return true;
        }
    }
    for (const QString &type : imageTypes()) {
        if (mime->hasFormat(type))
            return true;
    }
    return otherImageType(mime).has_value();
}

Offer offer(const QMimeData *mime, Files files)
{
    Offer offered;
    if (!mime)
        return offered;
    if (files == Files::Read) {
        for (const QString &path : localFiles(mime)) {
            if (looksLikeImageFile(path))
                offered.files.append(path);
        }
    }
    for (const QString &type : imageTypes()) {
        if (!mime->hasFormat(type))
            continue;
        if (HandedOverMimeData::isOverBound(mime, type))
            offered.dataRefused = PictureIntake::Refusal::TooLarge;
        else
            offered.data = mime->data(type);
        return offered;
    }
    // Any other image type is left unread, and refused as no picture a note reads.
    return offered;
}

Result<QByteArray, PictureIntake::Refusal> imageData(const Offer &offer)
{
    std::optional<PictureIntake::Refusal> firstRefusal;
    for (const QString &path : offer.files) {
        const auto bytes = BoundedFileRead::read(path, maxFileBytes);
        Result<QByteArray, PictureIntake::Refusal> kept = bytes
            ? PictureIntake::keptBytes(*bytes)
            : Result<QByteArray, PictureIntake::Refusal>(bytes.error().failure == BoundedFileRead::Failure::TooLarge
                                                             ? PictureIntake::Refusal::TooLarge
                                                             : PictureIntake::Refusal::NotAPicture);
        if (kept)
            return kept;
        if (!firstRefusal)
            firstRefusal = kept.error();
    }
    if (offer.data) {
        // As large as a file no picture is read from.
        Result<QByteArray, PictureIntake::Refusal> kept = offer.data->size() > maxFileBytes
            ? Result<QByteArray, PictureIntake::Refusal>(PictureIntake::Refusal::TooLarge)
            : PictureIntake::keptBytes(*offer.data);
        return kept || !firstRefusal ? kept : Result<QByteArray, PictureIntake::Refusal>(*firstRefusal);
    }
    return firstRefusal.value_or(offer.dataRefused.value_or(PictureIntake::Refusal::NotAPicture));
}

Result<QByteArray, PictureIntake::Refusal> imageData(const QMimeData *mime, Files files)
{
    return imageData(offer(mime, files));
}

} // namespace PasteboardImageReader
