/*
 * Finds, imports, copies and removes the PDF files behind notes. A note's PDF is looked for in the
 * project first, and only then is a payload held in the note written to a temporary file. Paths
 * inside a project come from PDFAssetPaths::file(), whose refusal ends the operation or skips that
 * file. Import and copy each make a new asset id and return it, and the caller has to store it in
 * the note.
 */
#include "PDFAssetStore.h"

#include "PDFAssetPaths.h"

#include "Models/Store/Library/ProjectLibraryController.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/FileLocations.h"
#include "Platform/JsonCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PDFAssetStore {

namespace {

// Shared by the path builder and the sweep in removeTemporaryURLs(); if the two differed, leftover
// files would not be found.
constexpr QLatin1String legacyPrefix("Quillstead-LegacyPDF-");

// The path depends on the note's id alone, so the file can be found again for removal without any
// record of it.
std::optional<QString> legacyTemporaryPath(const QUuid &noteID)
{
    const std::optional<QString> folder = FileLocations::privateTemporaryDirectory();
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(legacyPrefix + JsonCodec::uuidString(noteID) + PDFAssetPaths::pdfExtension);
}

bool hasPayload(const NoteRecord &note)
{
    return note.embeddedFilePayload && !note.embeddedFilePayload->isEmpty();
}

} // namespace

std::optional<QString> resolvedPDFURL(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    if (!projectRootURL || !note.embeddedFileAssetID)
        return std::nullopt;
    const std::optional<QString> path = PDFAssetPaths::file(*projectRootURL, *note.embeddedFileAssetID,
                                                            PDFAssetPaths::pdfExtension);
    // A missing file and a folder in its place both count as unresolved.
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    return path;
}

// Goes through the same checks as resolvedPDFURL(), from the outermost inwards, to tell which one
// failed. The order matters: with a bad id and a folder link ruled out first, a refusal by file()
// can be put down to the file's own link.
QString unresolvedPDFReason(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    const QString missing = QStringLiteral("Its file is missing from the project.");
    if (!projectRootURL || !note.embeddedFileAssetID || !JsonCodec::parseUuid(*note.embeddedFileAssetID))
        return missing;
    const QString assets = PDFAssetPaths::folder(*projectRootURL);
    if (!ProjectLibraryController::staysInsideProject(*projectRootURL, assets))
        return QStringLiteral("Its folder is a link that leads out of the project, which Quillstead does not follow.");
    const std::optional<QString> path = PDFAssetPaths::file(*projectRootURL, *note.embeddedFileAssetID,
                                                            PDFAssetPaths::pdfExtension);
    if (!path)
        return QStringLiteral("Its file is a link that leads out of the project's PDF folder, which Quillstead does not "
                              "follow.");
    const QFileInfo file(*path);
    // Something is there but it is, say, a folder, so calling it missing would mislead.
    if (file.exists() && !file.isFile())
        return QStringLiteral("Its file is not a regular file, so Quillstead does not read it.");
    return missing;
}

std::optional<QString> temporaryURL(const QByteArray &legacyPayload, const QUuid &noteID)
{
    const std::optional<QString> path = legacyTemporaryPath(noteID);
    // The permissions given are read and write for the owner alone.
    if (!path || !AtomicFile::write(*path, legacyPayload, QFileInfo(*path).absolutePath(),
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return std::nullopt;
    return path;
}

void removeTemporaryURL(const QUuid &noteID)
{
    if (const std::optional<QString> path = legacyTemporaryPath(noteID))
        QFile::remove(*path);
}

void removeTemporaryURLs()
{
    const std::optional<QString> folder = FileLocations::privateTemporaryDirectory();
    if (!folder)
        return;
    const QDir directory(*folder);
    // Matches by prefix and ending, so other files in the temporary folder stay.
    for (const QString &name : directory.entryList({legacyPrefix + QLatin1String("*.pdf")}, QDir::Files))
        QFile::remove(directory.filePath(name));
}

// The project's file wins even when the note also has a payload. Each call that falls back to the
// payload writes the temporary file again, and it stays until one of the remove functions runs.
std::optional<QString> sourceURL(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    if (std::optional<QString> path = resolvedPDFURL(note, projectRootURL))
        return path;
    if (hasPayload(note))
        return temporaryURL(*note.embeddedFilePayload, note.id);
    return std::nullopt;
}

Result<QString> importPDF(const QString &sourcePath, const QString &projectRootURL)
{
    const QString assetID = JsonCodec::uuidString(QUuid::createUuid());
    const std::optional<QString> destination = PDFAssetPaths::file(projectRootURL, assetID, PDFAssetPaths::pdfExtension);
    const QString folder = PDFAssetPaths::folder(projectRootURL);
    // The path is checked before the folder is made, so a refused destination creates nothing.
    if (!destination || !QDir().mkpath(folder))
        return Error{QStringLiteral("The folder “%1” couldn't be created.").arg(folder)};
    // QFile::copy() does not overwrite, so a file already at the destination would make it fail.
    if (QFileInfo::exists(*destination) && !QFile::remove(*destination))
        return Error{QStringLiteral("The file “%1” couldn't be replaced.").arg(*destination)};
    QFile source(sourcePath);
    if (!source.copy(*destination))
        return Error{QStringLiteral("The PDF couldn't be copied into the project: %1").arg(source.errorString())};
    return assetID;
}

// A copy within one project: source and destination share a root, and only the asset id keeps the
// two files apart.
Result<QString> duplicatePDFAsset(const QString &assetID, const QString &projectRootURL, const QUuid &noteID)
{
    return copyPDFAsset(assetID, projectRootURL, projectRootURL, noteID);
}

Result<QString> copyPDFAsset(const QString &assetID, const QString &sourceProjectRootURL,
                             const QString &destinationProjectRootURL, const QUuid &noteID)
{
    const std::optional<QString> source = PDFAssetPaths::file(sourceProjectRootURL, assetID, PDFAssetPaths::pdfExtension);
    // Checked before anything is created, so a missing source leaves the destination project
    // untouched.
    if (!source || !QFileInfo(*source).isFile())
        return Error{QStringLiteral("The PDF of this note could not be found.")};
    const QString newAssetID = JsonCodec::uuidString(QUuid::createUuid());
    const std::optional<QString> destination =
        PDFAssetPaths::file(destinationProjectRootURL, newAssetID, PDFAssetPaths::pdfExtension);
    const QString folder = PDFAssetPaths::folder(destinationProjectRootURL);
    if (!destination || !QDir().mkpath(folder))
        return Error{QStringLiteral("The folder “%1” couldn't be created.").arg(folder)};
    QFile file(*source);
    if (!file.copy(*destination))
        return Error{QStringLiteral("The PDF could not be copied: %1").arg(file.errorString())};
    // The sidecar is copied only after the PDF, and only if one loads. Its note and asset ids must
    // be changed before saving, or the copy's sidecar would still name the original's.
    if (std::optional<PDFDocumentSidecar> sidecar = loadSidecar(assetID, sourceProjectRootURL)) {
        sidecar->noteID = noteID;
        sidecar->assetID = newAssetID;
        sidecar->updatedAt = QDateTime::currentDateTimeUtc();
        // A copy without its sidecar is still a copy; the save logs its failure.
        saveSidecar(*sidecar, destinationProjectRootURL);
    }
    return newAssetID;
}

void removePDFAsset(const QString &assetID, const QString &projectRootURL)
{
    // Each file is handled on its own: a refused path or a failed removal of one does not stop the
    // other, and neither is reported.
    for (const QLatin1String extension : {PDFAssetPaths::pdfExtension, PDFAssetPaths::sidecarExtension}) {
        if (const std::optional<QString> path = PDFAssetPaths::file(projectRootURL, assetID, extension))
            QFile::remove(*path);
    }
}

} // namespace PDFAssetStore
