/*
 * Brings a picture, picked or dropped, into the binder icon folder as a PNG. importImageFile
 * reads, converts if needed and writes; a failure at one of these steps ends it with an absent
 * result.
 */
#include "CustomIconImport.h"

#include "Platform/AtomicFile.h"
#include "Platform/JsonCodec.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Views/Binder/Rows/BinderIconStorage.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace CustomIconImport {

QStringList openPanelNameFilters()
{
    return {QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("TIFF (*.tif *.tiff)"),
            QStringLiteral("GIF (*.gif)"),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.tif *.tiff *.gif *.bmp)")};
}

std::optional<QString> importImageFile(const QString &filePath)
{
    std::optional<QByteArray> png = AttachmentManager::imageData(filePath).toOptional();
    // Icons are kept as PNG files, a JPEG among them.
    if (png && ImageDecoding::format(*png) != ImageDecoding::Format::Png) {
        // Bytes that are already PNG skip this and are written as they were read. A failed decode
        // or encode empties png, which the test below refuses.
        const std::optional<QImage> image = ImageDecoding::decode(*png);
        png = image ? ImageDecoding::pngData(*image) : std::nullopt;
    }
    const QString directory = BinderIconStorage::iconDirectory();
    if (!png || directory.isEmpty())
        return std::nullopt;
    const QString fileName = JsonCodec::uuidString(QUuid::createUuid()) + QStringLiteral(".png");
    if (!AtomicFile::write(QDir(directory).filePath(fileName), *png, directory))
        return std::nullopt;
    // The bare name, not the path: callers store it as the payload of an image icon value.
    return fileName;
}

std::optional<QString> droppedLocalFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return std::nullopt;
    // A drop of several files counts as its first one; if that is remote, later local ones are not
    // tried.
    const QUrl url = mime->urls().constFirst();
    if (!url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

} // namespace CustomIconImport
