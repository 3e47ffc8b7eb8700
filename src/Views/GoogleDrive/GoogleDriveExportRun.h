#pragma once

#include "Views/GoogleDrive/GoogleDriveRun.h"

#include "Integrations/GoogleDrive/GoogleDriveAPIModels.h"
#include "Integrations/GoogleDrive/GoogleDriveIntegrationModels.h"
#include "Utilities/RichText/ExportManager.h"

#include <optional>

// Uploads the selected note, in the format the user picks, or the selected
// PDF note to a Drive folder the user picks: the connection, selection and
// permission checks, the format prompt, the payload, one valid token, the
// destination and confirmation prompts, the same-name lookup with Replace or
// "Save as Copy", the upload with its My Drive fallback, and on success the
// remembered destination and link. A permission refusal offers one reconnect,
// after which the export starts again. Nothing here changes the note.
class GoogleDriveExportRun final : public GoogleDriveRun {
    Q_OBJECT
public:
    enum class Request { currentNote, currentPDF };
    enum class ReconnectReason { missingExportScope, exportDenied };

    GoogleDriveExportRun(GoogleDriveServices services, Request request, QObject *parent);
    ~GoogleDriveExportRun() override;

    void start();

    // True only for a 403 refusal that speaks of access or permission (or says nothing).
    static bool shouldReconnectGoogleDriveForExport(const GoogleDriveError &error);

private:
    void exportToGoogleDrive();
    void refreshPermissionIfNeeded(std::function<void()> then);
    void buildPayload();
    void chooseDestination();
    void lookUpSameName();
    void upload(const QString &name, const GoogleDriveExportDestination &destination, bool fallbackAllowed);
    void replace(const GoogleDriveFileMetadata &existing);
    void succeed(const GoogleDriveUploadedFile &file, const GoogleDriveExportDestination &destination);
    void fail(const GoogleDriveError &error);
    // After the reconnect prompt: a fresh session, then the export once more.
    void reconnect(std::function<void()> then);

    bool promptReconnect(ReconnectReason reason);
    std::optional<ExportManager::GoogleDriveNoteExportFormat> promptFormat();
    std::optional<GoogleDriveExportDestination> promptDestination(const QList<GoogleDriveFileMetadata> &folders,
                                                                  const std::optional<QString> &folderListError);
    void presentSuccess(const GoogleDriveUploadedFile &file, const GoogleDriveExportDestination &destination);

    using GoogleDriveNoteExportFormat = ExportManager::GoogleDriveNoteExportFormat;

    Request m_request;
    bool m_reconnected = false;
    NoteRecord m_note;
    std::optional<ExportManager::GoogleDriveExportPayload> m_payload;
    // How far the payload being built beside the main thread is.
    std::shared_ptr<ExportProgress> m_payloadWork;
    QString m_accessToken;
    GoogleDriveExportDestination m_destination;
};
