/*
 * Runs an import as a chain of callbacks. After the project and connection checks, the browser
 * picker supplies file ids and one access token, which are stored with the open choice before
 * importNext() begins. Each downloaded item then passes through importDownloaded() to imported(),
 * which clears the temporary folder, moves m_next on and calls importNext() again. The chain ends
 * in showSummary() or fail(), both of which reach finish(), so callers return straight after
 * either.
 */
#include "GoogleDriveImportRun.h"

#include "Integrations/GoogleDrive/GoogleDriveAccount.h"
#include "Integrations/GoogleDrive/GoogleDriveFileNames.h"
#include "Integrations/GoogleDrive/GoogleDriveFiles.h"
#include "Integrations/GoogleDrive/GoogleDriveTransfer.h"
#include "Integrations/GoogleDrive/GoogleDriveUserMessages.h"
#include "Platform/FileLocations.h"
#include "Platform/JsonCodec.h"
#include "State/Workspace/AppState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

namespace {

using Kind = GoogleDriveIntegrationError::Kind;

GoogleDriveError integrationError(Kind kind) { return GoogleDriveIntegrationError{kind, {}}; }

// Gives only the count and noun, in the user's locale: 1 becomes "1 file", while 0 and 2 become "0
// files" and "2 files". Callers add the rest of the sentence.
QString filesCopied(int count)
{
    return QLocale().toString(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

} // namespace

GoogleDriveImportRun::GoogleDriveImportRun(GoogleDriveServices services, QObject *parent)
    : GoogleDriveRun(std::move(services), parent)
{
}

// Covers a run destroyed in mid-import, for example along with its parent. After a normal end
// m_temporaryFolder is already empty and the call does nothing.
GoogleDriveImportRun::~GoogleDriveImportRun()
{
    removeTemporaryFolder();
}

QString GoogleDriveImportRun::summaryMessage(int importedCount, const QStringList &skippedNames)
{
    QString message = filesCopied(importedCount) + QStringLiteral(" copied into the current Quillstead project.");
    if (!skippedNames.isEmpty())
        message += QStringLiteral("\n\nSkipped unsupported files: ") + skippedNames.join(QStringLiteral(", "));
    return message;
}

void GoogleDriveImportRun::start()
{
    // Checked before connecting, so the user is not sent through a browser sign-in for an import
    // that has no project to go to.
    if (!m_services.appState || !m_services.appState->currentProject())
        return fail(integrationError(Kind::missingProject));
    ensureGoogleDriveConnection(guarded([this](bool connected) {
        // A failed sign-in has already been reported by ensureGoogleDriveConnection(), so it is
        // passed on as a cancellation rather than as a second error.
        if (!connected)
            return fail(integrationError(Kind::cancelled));
        pick();
    }));
}

void GoogleDriveImportRun::pick()
{
    if (!m_services.oauth)
        return fail(integrationError(Kind::cancelled));
    waitForBrowser(QStringLiteral("Choose files in your browser…"));
    m_services.oauth->pickItemsInBrowser(true, std::nullopt,
                                         guarded([this](GoogleDriveResult<GoogleDriveDesktopPickerResult> picked) {
        hideProgress();
        if (!picked)
            return fail(picked.error());
        promptOpenChoice(picked->fileIDs, picked->accessToken);
    }));
}

void GoogleDriveImportRun::promptOpenChoice(const QStringList &fileIDs, const QString &accessToken)
{
    if (fileIDs.isEmpty())
        return fail(integrationError(Kind::cancelled));
    UserInteraction::Question question;
    question.title = QStringLiteral("Import from Google Drive");
    question.message = QStringLiteral("Selected Drive files will be copied into the current Quillstead project. Choose "
                                      "whether to open the imported item after import.");
    question.buttons = {QStringLiteral("Open in Main Editor"), QStringLiteral("Add to Binder Only"), QStringLiteral("Cancel")};
    const int answer = ask(question).button;
    // Buttons are numbered by position, so 0 opens and 1 only adds. Any other answer, including 2
    // for Cancel, ends the run before anything is downloaded.
    if (answer != 0 && answer != 1)
        return fail(integrationError(Kind::cancelled));
    m_openAfterImport = answer == 0;
    m_fileIDs = fileIDs;
    m_accessToken = accessToken;
    importNext();
}

void GoogleDriveImportRun::importNext()
{
    // m_next is the index of the item in hand. It moves on only when that item is skipped or
    // imported() has recorded it, so reaching the list's size means every pick was dealt with.
    if (m_next >= m_fileIDs.size())
        return showSummary();
    const QString fileID = m_fileIDs.at(m_next);
    GoogleDriveTransfer *transfer = m_services.client->metadata(
        fileID, m_accessToken, guarded([this](GoogleDriveResult<GoogleDriveFileMetadata> metadata) {
            if (!metadata)
                return fail(metadata.error());
            // Google-native documents and folders have no content of their own to copy.
            if (metadata->mimeType.startsWith(QLatin1String(GoogleDriveFiles::googleNativePrefix))) {
                m_skipped.append(metadata->name);
                // Must come before importNext(), which would otherwise request the same item's
                // metadata again without end.
                ++m_next;
                return importNext();
            }
            download(*metadata);
        }));
    follow(transfer, QStringLiteral("Reading file details from Google Drive…"), QString());
}

// Gives the file a new owner-only folder, streams the content into it and passes the closed file
// to importDownloaded(). Any failure on the way goes to fail(), which ends the whole import rather
// than skipping the item.
void GoogleDriveImportRun::download(const GoogleDriveFileMetadata &metadata)
{
    const std::optional<QString> privateTemp = FileLocations::privateTemporaryDirectory();
    if (!privateTemp)
        return fail(GoogleDriveFileError{QStringLiteral("No private temporary folder.")});
    const QString folder = *privateTemp + QStringLiteral("/Quillstead-GoogleDrive-Import-") + JsonCodec::uuidString(QUuid::createUuid());
    // mkdir() also fails when the folder already exists, so an existing folder is never reused.
    if (!QDir().mkdir(folder)
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return fail(GoogleDriveFileError{QStringLiteral("The temporary folder could not be made.")});
    // Recorded before the file is created, so that fail(), imported() and the destructor can all
    // remove the folder with whatever it holds by then.
    m_temporaryFolder = folder;

    const QString path = folder + QLatin1Char('/') + GoogleDriveFileNames::importFileName(metadata.name, metadata.mimeType);
    // The name is one component; make sure the file really lands in the new folder.
    if (QFileInfo(path).absoluteDir().canonicalPath() != QDir(folder).canonicalPath())
        return fail(GoogleDriveFileError{QStringLiteral("The file name leaves the temporary folder.")});
    auto *file = new QFile(path, this);
    // NewOnly makes the open fail if the file already exists, so nothing is overwritten.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        delete file;
        return fail(GoogleDriveFileError{QStringLiteral("The temporary file could not be made.")});
    }
    m_download = file;
    GoogleDriveTransfer *transfer = m_services.client->download(
        metadata.id, m_accessToken, file, guarded([this, metadata, path](GoogleDriveResult<qint64> written) {
            // Taking the pointer out of m_download leaves this handler as the only one to delete
            // the file; fail(), called below, then finds null.
            QFile *file = std::exchange(m_download, nullptr);
            // Buffered data may fail to reach the disk only now, so the result is taken before the
            // file is closed and deleted. A transfer error is still reported ahead of a write
            // error.
            const bool flushed = file->flush() && file->error() == QFileDevice::NoError;
            file->close();
            delete file;
            if (!written)
                return fail(written.error());
            if (!flushed)
                return fail(GoogleDriveFileError{QStringLiteral("The download could not be written.")});
            importDownloaded(metadata, path);
        }));
    follow(transfer, QStringLiteral("Downloading from Google Drive…"), metadata.name);
}

void GoogleDriveImportRun::importDownloaded(const GoogleDriveFileMetadata &metadata, const QString &path)
{
    AppState *appState = m_services.appState;
    if (!appState)
        return fail(integrationError(Kind::missingProject));
    // Either sign is enough: a file with another MIME type still counts as a PDF when its name
    // ends in ".pdf", in upper or lower case.
    const bool isPDF = metadata.mimeType == QLatin1String("application/pdf")
        || QFileInfo(path).suffix().toLower() == QLatin1String("pdf");
    if (isPDF) {
        // Copied beside the main thread: a PDF may be hundreds of megabytes.
        appState->startPDFImport(path, metadata.name, this,
                                 [this, name = metadata.name](const Result<NoteRecord> &note) { imported(note, name); });
        return;
    }
    // Read beside the main thread too: a picture it holds is checked by decoding it.
    appState->startFinderFileImport(path, this,
                                    [this, name = metadata.name](const Result<NoteRecord> &note) { imported(note, name); });
}

// Both import paths end here. A file the project refuses is listed as skipped and does not stop
// the run, unlike a failed download.
void GoogleDriveImportRun::imported(const Result<NoteRecord> &note, const QString &name)
{
    // The project holds its own copy now, or refused the file.
    removeTemporaryFolder();
    if (note)
        m_imported.append(*note);
    else
        m_skipped.append(name);
    ++m_next;
    importNext();
}

void GoogleDriveImportRun::showSummary()
{
    // With several imports only the last one is opened; for three notes that is the third.
    if (m_openAfterImport && !m_imported.isEmpty() && m_services.appState)
        m_services.appState->selectNote(m_imported.last().id);
    showShellAlert(m_imported.isEmpty() ? QStringLiteral("No Drive Files Imported") : QStringLiteral("Google Drive Import Complete"),
                   summaryMessage(int(m_imported.size()), m_skipped));
    finish();
}

void GoogleDriveImportRun::fail(const GoogleDriveError &error)
{
    if (m_download) {
        // Deleting the QFile closes it, so the folder is removed without an open file inside.
        delete std::exchange(m_download, nullptr);
    }
    removeTemporaryFolder();
    // An error that arrives after Cancel was pressed counts as a cancellation too, whatever kind
    // it is.
    if (isCancellation(error) || cancelledByUser()) {
        // What was imported before the cancel stays, and is counted.
        if (!m_imported.isEmpty())
            return showSummary();
        return finish();
    }
    QString message = googleDriveUserMessage(error, GoogleDriveOperation::importFiles);
    if (!m_imported.isEmpty()) {
        // The usual wording would say nothing was created, which is not so.
        const QString fallback = GoogleDriveUserMessages::fallbackSentence(GoogleDriveOperation::importFiles);
        // With two files imported and only the fallback wording available, the alert reads "2
        // files copied into the current Quillstead project before the import stopped.", a blank
        // line and "Import failed." A more specific message is kept in place of that last
        // sentence.
        message = filesCopied(int(m_imported.size())) + QStringLiteral(" copied into the current Quillstead project "
                                                                        "before the import stopped.\n\n")
            + (message == fallback ? QStringLiteral("Import failed.") : message);
    }
    showShellAlert(QStringLiteral("Import Failed"), message);
    finish();
}

void GoogleDriveImportRun::removeTemporaryFolder()
{
    // The guard matters: a QDir built from an empty path means the working directory, which
    // removeRecursively() would then delete.
    if (m_temporaryFolder.isEmpty())
        return;
    QDir(std::exchange(m_temporaryFolder, QString())).removeRecursively();
}
