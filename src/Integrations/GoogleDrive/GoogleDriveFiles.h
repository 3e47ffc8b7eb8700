#pragma once

#include "Integrations/GoogleDrive/GoogleDriveAPIModels.h"
#include "Integrations/GoogleDrive/GoogleDriveError.h"

#include <QObject>

#include <functional>
#include <optional>

class GoogleDriveTransfer;
class QIODevice;

// The Drive files the import and export runs ask for, each call with the
// access token. The client behind it links the network library, which loads
// the first time Drive is used (NetworkServices).
class GoogleDriveFiles : public QObject {
    Q_OBJECT
public:
    template <typename T>
    using Handler = std::function<void(GoogleDriveResult<T>)>;

    static constexpr const char *googleNativePrefix = "application/vnd.google-apps.";
    static constexpr const char *folderMimeType = "application/vnd.google-apps.folder";

    using QObject::QObject;

    virtual GoogleDriveTransfer *metadata(const QString &fileID, const QString &accessToken,
                                          Handler<GoogleDriveFileMetadata> handler) = 0;
    // Writes the content to `sink` as it arrives and answers with its byte
    // count. Only a successful reply reaches the sink; a write that fails ends
    // the transfer with GoogleDriveFileError.
    virtual GoogleDriveTransfer *download(const QString &fileID, const QString &accessToken, QIODevice *sink,
                                          Handler<qint64> handler) = 0;
    // The first same-named, untrashed file in the folder, or none.
    virtual GoogleDriveTransfer *findExistingFile(const QString &name, const QString &folderID, const QString &accessToken,
                                                  Handler<std::optional<GoogleDriveFileMetadata>> handler) = 0;
    // The first page of folders in the root of My Drive, by name.
    virtual GoogleDriveTransfer *listRootFolders(const QString &accessToken,
                                                 Handler<QList<GoogleDriveFileMetadata>> handler) = 0;
    // A new file; without a parent (or with an empty one) in the root of My Drive.
    virtual GoogleDriveTransfer *upload(const QString &name, const QString &mimeType, const QByteArray &data,
                                        const std::optional<QString> &parentFolderID, const QString &accessToken,
                                        Handler<GoogleDriveUploadedFile> handler) = 0;
    // New content and name for an existing file; its folders stay.
    virtual GoogleDriveTransfer *replace(const QString &fileID, const QString &name, const QString &mimeType,
                                         const QByteArray &data, const QString &accessToken,
                                         Handler<GoogleDriveUploadedFile> handler) = 0;
};
