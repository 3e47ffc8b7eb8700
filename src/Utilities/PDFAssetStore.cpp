#include "PDFAssetStore.h"

#include "Models/ProjectLibraryController.h"

#include "Platform/JsonCodec.h"

#include <QDir>
#include <QFileInfo>

#include <poppler-qt6.h>

namespace PDFAssetStore {

namespace {

QString assetsFolder(const QString &projectRootURL)
{
    return QDir(ProjectLibraryController::projectDataDirectoryURL(projectRootURL)).filePath(QStringLiteral("assets/pdfs"));
}

// The asset id comes from a stored record: only a UUID may name a file, and
// the file (after following links) must stay inside the asset folder.
std::optional<QString> existingAssetFile(const NoteRecord &note, const QString &projectRootURL)
{
    if (!note.embeddedFileAssetID || !JsonCodec::parseUuid(*note.embeddedFileAssetID))
        return std::nullopt;
    const QString folder = assetsFolder(projectRootURL);
    const QFileInfo file(QDir(folder).filePath(*note.embeddedFileAssetID + QStringLiteral(".pdf")));
    if (!file.exists())
        return std::nullopt;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = file.canonicalFilePath();
    if (canonicalFolder.isEmpty() || !canonicalFile.startsWith(canonicalFolder + QLatin1Char('/')))
        return std::nullopt;
    return canonicalFile;
}

} // namespace

std::unique_ptr<Poppler::Document> document(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    if (projectRootURL) {
        if (const auto file = existingAssetFile(note, *projectRootURL))
            return Poppler::Document::load(*file);
    }
    if (note.embeddedFilePayload && !note.embeddedFilePayload->isEmpty())
        return Poppler::Document::loadFromData(*note.embeddedFilePayload);
    return nullptr;
}

} // namespace PDFAssetStore
