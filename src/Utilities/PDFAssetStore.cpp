/*
 * Finds, loads and copies the PDFs of notes in a project's asset folder. Loading prefers the asset
 * file and falls back to the bytes held in the note. Copying gives the PDF a fresh UUID as its
 * name, then tries to bring along the JSON sidecar that shares the old name. Both paths require a
 * UUID before an id becomes part of a file name.
 */
#include "PDFAssetStore.h"

#include "Models/ProjectLibraryController.h"

#include "Platform/AtomicFile.h"
#include "Platform/Diagnostics.h"
#include "Platform/JsonCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

#include <poppler-qt6.h>

namespace PDFAssetStore {

namespace {

// Only builds the path; nothing here creates the folder.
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
    // canonicalFilePath() is empty for a path that does not exist, and an empty folder would
    // reduce the prefix test to a leading slash. The slash added to the folder keeps a sibling
    // such as "pdfs-old" from passing as "pdfs".
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = file.canonicalFilePath();
    if (canonicalFolder.isEmpty() || !canonicalFile.startsWith(canonicalFolder + QLatin1Char('/')))
        return std::nullopt;
    return canonicalFile;
}

QString sidecarPath(const QString &folder, const QString &assetID)
{
    return QDir(folder).filePath(assetID + QStringLiteral(".quillpdf.json"));
}

// A sidecar counts only with its required fields in their types.
bool isReadableSidecar(const QJsonObject &sidecar)
{
    // JSON numbers are doubles, and toInteger() gives 0 for one with a fraction: 2.5 is compared
    // with 0 and fails, while 3.0 equals 3 and passes.
    const auto isInteger = [&sidecar](const char *key) {
        const QJsonValue value = sidecar.value(QLatin1String(key));
        return value.isDouble() && value.toDouble() == double(value.toInteger());
    };
    if (!JsonCodec::uuidField(sidecar, QStringLiteral("noteID")) || !sidecar.value(QLatin1String("assetID")).isString()
        || !JsonCodec::isoDateField(sidecar, QStringLiteral("updatedAt")) || !isInteger("lastPageIndex")
        || !sidecar.value(QLatin1String("scaleFactor")).isDouble() || !sidecar.value(QLatin1String("fitMode")).isString()
        || !sidecar.value(QLatin1String("annotations")).isArray())
        return false;
    const QJsonArray annotations = sidecar.value(QLatin1String("annotations")).toArray();
    // An empty list passes. toObject() gives an empty object for any other kind of entry, so the
    // lookups can come before the isObject() test.
    return std::all_of(annotations.cbegin(), annotations.cend(), [](const QJsonValue &entry) {
        const QJsonObject summary = entry.toObject();
        const QJsonValue page = summary.value(QLatin1String("pageIndex"));
        return entry.isObject() && summary.value(QLatin1String("id")).isString() && page.isDouble()
            && page.toDouble() == double(page.toInteger()) && summary.value(QLatin1String("type")).isString();
    });
}

// Replaces the three fields that tie a sidecar to its note and keeps the others as read, so page,
// scale and annotations carry over to the copy.
void copySidecar(const QString &folder, const QString &sourceAssetID, const QString &assetID, const QUuid &noteID)
{
    const std::optional<QByteArray> data = AtomicFile::read(sidecarPath(folder, sourceAssetID));
    std::optional<QJsonObject> sidecar = data ? JsonCodec::parseObject(*data) : std::nullopt;
    if (!sidecar || !isReadableSidecar(*sidecar))
        return;
    sidecar->insert(QStringLiteral("noteID"), JsonCodec::uuidString(noteID));
    sidecar->insert(QStringLiteral("assetID"), assetID);
    sidecar->insert(QStringLiteral("updatedAt"), JsonCodec::iso8601String(QDateTime::currentDateTimeUtc()));
    // The PDF is already in place by now, so a failed write is logged and the copy stands without
    // a sidecar.
    if (Status saved = AtomicFile::write(sidecarPath(folder, assetID), JsonCodec::prettyBytes(*sidecar)); !saved)
        Diagnostics::printLine(QStringLiteral("[PDFAssetStore] Failed to save PDF sidecar: ") + saved.errorMessage());
}

} // namespace

Result<QString> duplicatePDFAsset(const QString &assetID, const QString &projectRootURL, const QUuid &noteID)
{
    // The id comes from a stored record; only a UUID may name a file.
    if (!JsonCodec::parseUuid(assetID))
        return Error{QStringLiteral("The PDF of this note could not be found.")};
    const QString folder = assetsFolder(projectRootURL);
    const QString source = QDir(folder).filePath(assetID + QStringLiteral(".pdf"));
    // isFile() also turns down a folder that happens to have this name.
    if (!QFileInfo(source).isFile())
        return Error{QStringLiteral("The PDF of this note could not be found.")};
    const QString newAssetID = JsonCodec::uuidString(QUuid::createUuid());
    const QString destination = QDir(folder).filePath(newAssetID + QStringLiteral(".pdf"));
    QFile file(source);
    // QFile::copy() does not overwrite an existing file, so another asset cannot be replaced even
    // if the new id were taken.
    if (!file.copy(destination))
        return Error{QStringLiteral("The PDF could not be copied: %1").arg(file.errorString())};
    copySidecar(folder, assetID, newAssetID, noteID);
    return newAssetID;
}

std::unique_ptr<Poppler::Document> document(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    if (projectRootURL) {
        // Once the asset file is found its load result is final: a file that does not load gives
        // null, and the inline bytes are not tried.
        if (const auto file = existingAssetFile(note, *projectRootURL))
            return Poppler::Document::load(*file);
    }
    if (note.embeddedFilePayload && !note.embeddedFilePayload->isEmpty())
        return Poppler::Document::loadFromData(*note.embeddedFilePayload);
    return nullptr;
}

} // namespace PDFAssetStore
