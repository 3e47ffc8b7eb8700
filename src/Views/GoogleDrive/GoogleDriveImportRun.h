#pragma once

#include "Views/GoogleDrive/GoogleDriveRun.h"

#include "Integrations/GoogleDrive/GoogleDriveAPIModels.h"
#include "Models/Records/NoteRecord.h"

#include <QStringList>

#include <optional>

class QFile;

// Copies files the user picks in Drive's browser picker into the open
// project, one note per file: the connection check, the picker, the
// open-choice prompt, then per file its metadata, a skip for Google-native
// items and folders, the download to a private temporary file, and the
// project's PDF or file import; then the summary. Files are downloaded one at
// a time and each temporary folder is removed once the project has copied it.
class GoogleDriveImportRun final : public GoogleDriveRun {
    Q_OBJECT
public:
    GoogleDriveImportRun(GoogleDriveServices services, QObject *parent);
    ~GoogleDriveImportRun() override;

    void start();

    // The summary's message: "<n> file(s) copied…" and the skipped names.
    static QString summaryMessage(int importedCount, const QStringList &skippedNames);

private:
    void pick();
    void promptOpenChoice(const QStringList &fileIDs, const QString &accessToken);
    void importNext();
    void download(const GoogleDriveFileMetadata &metadata);
    void importDownloaded(const GoogleDriveFileMetadata &metadata, const QString &path);
    void imported(const Result<NoteRecord> &note, const QString &name);
    void showSummary();
    void fail(const GoogleDriveError &error);
    void removeTemporaryFolder();

    QString m_accessToken;
    QStringList m_fileIDs;
    qsizetype m_next = 0;
    bool m_openAfterImport = false;
    QList<NoteRecord> m_imported;
    QStringList m_skipped;
    QString m_temporaryFolder;
    QFile *m_download = nullptr;
};
