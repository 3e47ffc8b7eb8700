#pragma once

#include "Integrations/GoogleDrive/GoogleDriveEndpoints.h"
#include "Integrations/GoogleDrive/GoogleDriveError.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// One request in flight. Its owner may follow the bytes moved and cancel it;
// a cancelled request answers its handler with GoogleDriveIntegrationError
// cancelled. It is deleted after the handler has run.
class GoogleDriveTransfer final : public QObject {
    Q_OBJECT
public:
    explicit GoogleDriveTransfer(QObject *parent = nullptr) : QObject(parent) {}

    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    // Bytes received (downloads and replies) or sent (uploads); total is -1 when unknown.
    void progress(qint64 done, qint64 total);

private:
    friend class GoogleDriveAPIClient;
    QPointer<QNetworkReply> m_reply;
    bool m_cancelled = false;
};

// The application's client of the Drive REST API v3: metadata and download
// for imports; same-name lookup, root folders, upload and replace for
// exports. Every call takes the access token and stores nothing; the token is
// never logged. Statuses 200–299 succeed; any other is requestFailed with the
// server's trimmed message or "Google Drive request failed.". Replies other
// than downloads are held in memory up to a bound; downloads stream to a sink.
class GoogleDriveAPIClient final : public QObject {
    Q_OBJECT
public:
    template <typename T>
    using Handler = std::function<void(GoogleDriveResult<T>)>;

    // A JSON reply larger than this is not believed.
    static constexpr qint64 maximumReplyBytes = 4 * 1024 * 1024;
    static constexpr int requestTimeLimitMs = 60 * 1000;
    static constexpr const char *googleNativePrefix = "application/vnd.google-apps.";
    static constexpr const char *folderMimeType = "application/vnd.google-apps.folder";

    struct Dependencies {
        // Only driveBase and uploadBase are used.
        GoogleDriveEndpoints endpoints;
        // The transport; the client makes its own when none is given.
        QNetworkAccessManager *network = nullptr;
    };

    explicit GoogleDriveAPIClient(Dependencies dependencies, QObject *parent = nullptr);
    ~GoogleDriveAPIClient() override;

    GoogleDriveTransfer *metadata(const QString &fileID, const QString &accessToken, Handler<GoogleDriveFileMetadata> handler);
    // Writes the content to `sink` as it arrives and answers with its byte
    // count. Only a successful reply reaches the sink; a write that fails ends
    // the transfer with GoogleDriveFileError.
    GoogleDriveTransfer *download(const QString &fileID, const QString &accessToken, QIODevice *sink, Handler<qint64> handler);
    // The first same-named, untrashed file in the folder, or none.
    GoogleDriveTransfer *findExistingFile(const QString &name, const QString &folderID, const QString &accessToken,
                                          Handler<std::optional<GoogleDriveFileMetadata>> handler);
    // The first page of folders in the root of My Drive, by name.
    GoogleDriveTransfer *listRootFolders(const QString &accessToken, Handler<QList<GoogleDriveFileMetadata>> handler);
    // A new file; without a parent (or with an empty one) in the root of My Drive.
    GoogleDriveTransfer *upload(const QString &name, const QString &mimeType, const QByteArray &data,
                                const std::optional<QString> &parentFolderID, const QString &accessToken,
                                Handler<GoogleDriveUploadedFile> handler);
    // New content and name for an existing file; its folders stay.
    GoogleDriveTransfer *replace(const QString &fileID, const QString &name, const QString &mimeType, const QByteArray &data,
                                 const QString &accessToken, Handler<GoogleDriveUploadedFile> handler);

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
