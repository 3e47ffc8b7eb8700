#include "PasteboardImageReader.h"

#include "ImageDecoding.h"

#include "Platform/BoundedFileRead.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace PasteboardImageReader {

namespace {

// PNG first and TIFF second, as on the original platform; the others are what
// Linux applications commonly put on the clipboard.
const QStringList &imageMimeTypes()
{
    static const QStringList types = {
        QStringLiteral("image/png"),  QStringLiteral("image/tiff"), QStringLiteral("image/jpeg"),
        QStringLiteral("image/bmp"),  QStringLiteral("image/gif"),  QStringLiteral("image/webp"),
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
        if (info.isFile() && info.size() <= maxFileBytes)
            paths.append(info.absoluteFilePath());
    }
    return paths;
}

bool looksLikeImageFile(const QString &path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    return !size.isValid() || qint64(size.width()) * size.height() <= ImageDecoding::maxPixels;
}

std::optional<QByteArray> pngFromBytes(const QByteArray &bytes)
{
    if (const std::optional<QImage> image = ImageDecoding::decode(bytes))
        return ImageDecoding::pngData(*image);
    return std::nullopt;
}

} // namespace

bool containsImageData(const QMimeData *mime)
{
    if (!mime)
        return false;
    for (const QString &path : localFiles(mime)) {
        if (looksLikeImageFile(path))
            return true;
    }
    for (const QString &type : imageMimeTypes()) {
        if (mime->hasFormat(type))
            return true;
    }
    return mime->hasImage();
}

std::optional<QByteArray> imageData(const QMimeData *mime)
{
    if (!mime)
        return std::nullopt;
    for (const QString &path : localFiles(mime)) {
        if (!looksLikeImageFile(path))
            continue;
        const auto bytes = BoundedFileRead::read(path, maxFileBytes);
        if (!bytes)
            continue;
        if (std::optional<QByteArray> png = pngFromBytes(*bytes))
            return png;
    }
    if (mime->hasFormat(QStringLiteral("image/png"))) {
        // PNG passes through unchanged once it is known to decode within bounds.
        const QByteArray png = mime->data(QStringLiteral("image/png"));
        if (ImageDecoding::decode(png))
            return png;
    }
    for (const QString &type : imageMimeTypes().mid(1)) {
        if (!mime->hasFormat(type))
            continue;
        if (std::optional<QByteArray> png = pngFromBytes(mime->data(type)))
            return png;
    }
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull() && qint64(image.width()) * image.height() <= ImageDecoding::maxPixels)
            return ImageDecoding::pngData(image);
    }
    return std::nullopt;
}

} // namespace PasteboardImageReader
