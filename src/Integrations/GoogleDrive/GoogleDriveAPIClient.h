#pragma once

#include "Integrations/GoogleDrive/GoogleDriveEndpoints.h"
#include "Integrations/GoogleDrive/GoogleDriveError.h"
#include "Integrations/GoogleDrive/GoogleDriveFiles.h"
#include "Integrations/GoogleDrive/GoogleDriveTransfer.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The application's client of the Drive REST API v3: metadata and download
// for imports; same-name lookup, root folders, upload and replace for
// exports. Every call takes the access token and stores nothing; the token is
// never logged. Statuses 200–299 succeed; any other is requestFailed with the
// server's trimmed message or "Google Drive request failed.". Replies other
// than downloads are held in memory up to a bound; downloads stream to a sink.
class GoogleDriveAPIClient final : public GoogleDriveFiles {
    Q_OBJECT
public:
    // A JSON reply larger than this is not believed.
    static constexpr qint64 maximumReplyBytes = 4 * 1024 * 1024;
    static constexpr int requestTimeLimitMs = 60 * 1000;

    struct Dependencies {
        // Only driveBase and uploadBase are used.
        GoogleDriveEndpoints endpoints;
        // The transport; the client makes its own when none is given.
        QNetworkAccessManager *network = nullptr;
    };

    explicit GoogleDriveAPIClient(Dependencies dependencies, QObject *parent = nullptr);
    ~GoogleDriveAPIClient() override;

    GoogleDriveTransfer *metadata(const QString &fileID, const QString &accessToken,
                                  Handler<GoogleDriveFileMetadata> handler) override;
    GoogleDriveTransfer *download(const QString &fileID, const QString &accessToken, QIODevice *sink,
                                  Handler<qint64> handler) override;
    GoogleDriveTransfer *findExistingFile(const QString &name, const QString &folderID, const QString &accessToken,
                                          Handler<std::optional<GoogleDriveFileMetadata>> handler) override;
    GoogleDriveTransfer *listRootFolders(const QString &accessToken, Handler<QList<GoogleDriveFileMetadata>> handler) override;
    GoogleDriveTransfer *upload(const QString &name, const QString &mimeType, const QByteArray &data,
                                const std::optional<QString> &parentFolderID, const QString &accessToken,
                                Handler<GoogleDriveUploadedFile> handler) override;
    GoogleDriveTransfer *replace(const QString &fileID, const QString &name, const QString &mimeType, const QByteArray &data,
                                 const QString &accessToken, Handler<GoogleDriveUploadedFile> handler) override;

    // Backslashes doubled, then quotes escaped.
    static QString escapedQueryValue(const QString &value);
    static QString sameNameQuery(const QString &name, const QString &folderID);
    static QString rootFolderQuery();
    // Drive's multipart/related body: JSON metadata, then the content.
    static QByteArray multipartBody(const QString &boundary, const QJsonObject &metadata, const QString &mimeType,
                                    const QByteArray &data);
    // "QuillsteadDriveBoundary-" and a fresh upper-case UUID.
    static QString newBoundary();
    // The trimmed "error.message" of an error reply; none when blank or unreadable.
    static std::optional<QString> driveErrorMessage(const QByteArray &body);

private:
    using BodyHandler = std::function<void(GoogleDriveResult<QByteArray>)>;

    QUrl filesURL(const QUrl &base, const std::optional<QString> &fileID, const QList<QPair<QString, QString>> &query) const;
    QNetworkRequest request(const QUrl &url, const QString &accessToken) const;
    GoogleDriveTransfer *send(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body,
                              QIODevice *sink, BodyHandler handler);
    GoogleDriveTransfer *sendMultipart(const QUrl &url, const QByteArray &method, const QJsonObject &metadata,
                                       const QString &mimeType, const QByteArray &data, const QString &accessToken,
                                       Handler<GoogleDriveUploadedFile> handler);

    Dependencies m_dependencies;
};
