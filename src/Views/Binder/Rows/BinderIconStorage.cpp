/*
 * Finds, checks and decodes the icon images kept in one folder. Both ways to an image, loadImage
 * and cachedImage, go through resolvedImagePath first and then read the file with a size limit;
 * the first decodes it as it is, the second for display, and remembers the result.
 */
#include "BinderIconStorage.h"

#include "Platform/BoundedFileRead.h"
#include "Platform/FileLocations.h"
#include "Platform/MainThread.h"
#include "Utilities/Images/ImageDecoding.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace {

constexpr qint64 maxIconFileBytes = 16 * 1024 * 1024;
constexpr qsizetype maxCachedImages = 256;

struct CachedImage {
    QDateTime modified;
    qint64 size = 0;
    std::optional<QImage> image;
};

std::optional<QByteArray> readIconFile(const QString &path)
{
    return BoundedFileRead::read(path, maxIconFileBytes).toOptional();
}

QString makeIconDirectory()
{
    QString base = FileLocations::applicationSupportDirectory();
    if (base.isEmpty()) {
        const std::optional<QString> temporary = FileLocations::privateTemporaryDirectory();
        base = temporary ? *temporary + QStringLiteral("/Quillstead") : QString();
    }
    if (base.isEmpty())
        return {};
    const QString directory = base + QStringLiteral("/BinderIcons");
    QDir().mkpath(directory);
    return directory;
}

} // namespace

namespace BinderIconStorage {

QString iconDirectory()
{
    // Worked out once per process; an empty result is kept as well and makes every lookup absent.
    static const QString directory = makeIconDirectory();
    return directory;
}

bool isIconFileName(const QString &fileName)
{
    // Both separators are refused on every platform, so the name cannot lead into another folder.
    return !fileName.isEmpty() && fileName != QStringLiteral(".") && fileName != QStringLiteral("..")
        && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) && !fileName.contains(QChar(0));
}

std::optional<QString> resolvedImagePath(const QString &fileName)
{
    if (!isIconFileName(fileName))
        return std::nullopt;
    const QString directory = iconDirectory();
    if (directory.isEmpty())
        return std::nullopt;
    // The folder is resolved like the file; otherwise a link in the folder's own path would make
    // the comparison below fail for every icon. A missing file resolves to an empty path.
    const QString canonicalDirectory = QFileInfo(directory).canonicalFilePath();
    const QFileInfo file(QDir(directory).filePath(fileName));
    const QString canonicalFile = file.canonicalFilePath();
    if (canonicalDirectory.isEmpty() || canonicalFile.isEmpty() || !QFileInfo(canonicalFile).isFile())
        return std::nullopt;
    // A link to a file elsewhere has another parent once resolved, and is refused; so is one into
    // a subfolder.
    if (QFileInfo(canonicalFile).absolutePath() != canonicalDirectory)
        return std::nullopt;
    return canonicalFile;
}

std::optional<QImage> loadImage(const QString &fileName)
{
    const std::optional<QString> path = resolvedImagePath(fileName);
    if (!path)
        return std::nullopt;
    const std::optional<QByteArray> bytes = readIconFile(*path);
    return bytes ? ImageDecoding::decode(*bytes) : std::nullopt;
}

std::optional<QImage> cachedImage(const QString &fileName)
{
    assertMainThread();
    // No lock guards this table, hence the main thread check.
    static QHash<QString, CachedImage> cache;
    // Resolved on every call, even for a cached image, so a deleted file is absent at once.
    const std::optional<QString> path = resolvedImagePath(fileName);
    if (!path)
        return std::nullopt;
    const QFileInfo info(*path);
    const QDateTime modified = info.lastModified();
    const auto found = cache.constFind(*path);
    // The size is compared too, which catches a file replaced within the resolution of its time
    // stamp.
    if (found != cache.cend() && found->modified == modified && found->size == info.size())
        return found->image;
    const std::optional<QByteArray> bytes = readIconFile(*path);
    std::optional<QImage> image = bytes ? ImageDecoding::decodeForDisplay(*bytes, drawnImageSide) : std::nullopt;
    // The table is emptied whole rather than by age: with 256 entries, the next insert leaves just
    // its own.
    if (cache.size() >= maxCachedImages)
        cache.clear();
    // Failures are stored too, so a broken file is not read at each paint, only after its time or
    // size changes.
    cache.insert(*path, CachedImage{modified, info.size(), image});
    return image;
}

} // namespace BinderIconStorage
