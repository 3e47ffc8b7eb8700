/*
 * Builds the paths of PDF assets and gives one out only when the id is a UUID and the path leads
 * nowhere outside the asset folder or the project.
 */
#include "PDFAssetPaths.h"

#include "Models/Store/Library/ProjectLibraryController.h"

#include "Platform/JsonCodec.h"

#include <QDir>
#include <QFileInfo>

namespace PDFAssetPaths {

QString folder(const QString &projectRootURL)
{
    return QDir(ProjectLibraryController::projectDataDirectoryURL(projectRootURL)).filePath(QStringLiteral("assets/pdfs"));
}

std::optional<QString> file(const QString &projectRootURL, const QString &assetID, QLatin1String extension)
{
    if (!JsonCodec::parseUuid(assetID))
        return std::nullopt;
    const QString assets = folder(projectRootURL);
    const QString path = QDir(assets).filePath(assetID + extension);
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to catch
    // it; its empty canonical path then refuses it.
    if (info.exists() || info.isSymLink()) {
        const QString canonicalFolder = QFileInfo(assets).canonicalFilePath();
        const QString canonicalFile = info.canonicalFilePath();
        // Without the slash, a sibling folder such as "pdfs-old" would pass as "pdfs".
        if (canonicalFolder.isEmpty() || canonicalFile.isEmpty()
            || !canonicalFile.startsWith(canonicalFolder + QLatin1Char('/')))
            return std::nullopt;
    }
    // The folder itself may be a link too.
    if (!ProjectLibraryController::staysInsideProject(projectRootURL, path))
        return std::nullopt;
    return path;
}

} // namespace PDFAssetPaths
