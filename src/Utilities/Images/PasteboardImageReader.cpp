#include "PasteboardImageReader.h"

#include "ImageDecoding.h"

#include "Platform/BoundedFileRead.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace PasteboardImageReader {

namespace {

// PNG first and TIFF second, as on the original platform; the others are what
// Linux applications commonly put on the clipboard. Each is judged by its bytes.
const QStringList &imageMimeTypes()
{
    static const QStringList types = {
        QStringLiteral("image/png"), QStringLiteral("image/tiff"), QStringLiteral("image/jpeg"),
        QStringLiteral("image/bmp"), QStringLiteral("image/gif"),
    };
    return types;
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
    for (const QString &type : imageMimeTypes()) {
        if (mime->hasFormat(type))
            return true;
    }
    return false;
}

Result<QByteArray, PictureIntake::Refusal> imageData(const QMimeData *mime, Files files)
{
    if (!mime)
        return PictureIntake::Refusal::NotAPicture;
    std::optional<PictureIntake::Refusal> firstRefusal;
    const QStringList paths = files == Files::Read ? localFiles(mime) : QStringList();
    for (const QString &path : paths) {
        if (!looksLikeImageFile(path))
            continue;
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
    for (const QString &type : imageMimeTypes()) {
        if (mime->hasFormat(type)) {
            Result<QByteArray, PictureIntake::Refusal> kept = PictureIntake::keptBytes(mime->data(type));
            return kept || !firstRefusal ? kept : Result<QByteArray, PictureIntake::Refusal>(*firstRefusal);
        }
    }
    return firstRefusal.value_or(PictureIntake::Refusal::NotAPicture);
}

} // namespace PasteboardImageReader
