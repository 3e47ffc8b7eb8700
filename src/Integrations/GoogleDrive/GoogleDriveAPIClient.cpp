#include "GoogleDriveAPIClient.h"

#include "Integrations/GoogleDrive/GoogleDriveError.h"
#include "Integrations/GoogleDrive/GoogleDriveStrictJson.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include <memory>

namespace {

const QString metadataFields = QStringLiteral("id,name,mimeType,webViewLink,size");
const QString listFields = QStringLiteral("files(id,name,mimeType,webViewLink,size)");
const QString uploadFields = QStringLiteral("id,name,mimeType,webViewLink");

GoogleDriveNetworkError networkError(const QNetworkReply *reply)
{
    using Code = GoogleDriveNetworkError::Code;
    switch (reply->error()) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return {Code::notConnectedToInternet, reply->errorString()};
    case QNetworkReply::RemoteHostClosedError:
        return {Code::networkConnectionLost, reply->errorString()};
    // The transfer time limit aborts the reply; the user's cancel is told apart before this.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return {Code::timedOut, reply->errorString()};
    default:
        return {Code::other, reply->errorString()};
    }
}

template <typename T>
GoogleDriveResult<T> decoded(Result<T, GoogleDriveDecodingError> result)
{
    if (!result)
        return GoogleDriveError(result.error());
    return std::move(result).value();
}

} // namespace

GoogleDriveAPIClient::GoogleDriveAPIClient(Dependencies dependencies, QObject *parent)
    : GoogleDriveFiles(parent), m_dependencies(std::move(dependencies))
{
    if (!m_dependencies.network)
        m_dependencies.network = new QNetworkAccessManager(this);
}

GoogleDriveAPIClient::~GoogleDriveAPIClient() = default;

QString GoogleDriveAPIClient::escapedQueryValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return escaped;
}

QString GoogleDriveAPIClient::sameNameQuery(const QString &name, const QString &folderID)
{
    return QLatin1Char('\'') + escapedQueryValue(folderID) + QStringLiteral("' in parents and name = '")
        + escapedQueryValue(name) + QStringLiteral("' and trashed = false");
}

QString GoogleDriveAPIClient::rootFolderQuery()
{
    return QStringLiteral("'root' in parents and mimeType = '") + QLatin1String(folderMimeType)
        + QStringLiteral("' and trashed = false");
}

QString GoogleDriveAPIClient::newBoundary()
{
    return QStringLiteral("QuillsteadDriveBoundary-") + JsonCodec::uuidString(QUuid::createUuid());
}

QByteArray GoogleDriveAPIClient::multipartBody(const QString &boundary, const QJsonObject &metadata,
                                               const QString &mimeType, const QByteArray &data)
{
    const QByteArray delimiter = "--" + boundary.toUtf8();
    QByteArray body;
    body.reserve(data.size() + 512);
    body += delimiter + "\r\n";
    body += "Content-Type: application/json; charset=UTF-8\r\n\r\n";
    body += QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    body += "\r\n" + delimiter + "\r\n";
    body += "Content-Type: " + mimeType.toUtf8() + "\r\n\r\n";
    body += data;
    body += "\r\n" + delimiter + "--\r\n";
    return body;
}

std::optional<QString> GoogleDriveAPIClient::driveErrorMessage(const QByteArray &body)
{
    GoogleDriveDecodingError ignored;
    const std::optional<QJsonObject> object = GoogleDriveStrictJson::parseObject(body, ignored);
    if (!object)
        return std::nullopt;
    const QJsonValue error = object->value(QStringLiteral("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue message = error.toObject().value(QStringLiteral("message"));
    if (!message.isString())
        return std::nullopt;
    const QString trimmed = message.toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QUrl GoogleDriveAPIClient::filesURL(const QUrl &base, const std::optional<QString> &fileID,
                                    const QList<QPair<QString, QString>> &query) const
{
    QUrl url = base;
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("files");
    // The id is one path segment whatever it holds.
    if (fileID)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(*fileID));
    url.setPath(path, QUrl::StrictMode);
    // Every byte but the unreserved ones escaped, so the server reads each value unaltered.
    QByteArray encoded;
    for (const auto &item : query) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

QNetworkRequest GoogleDriveAPIClient::request(const QUrl &url, const QString &accessToken) const
{
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeLimitMs);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    return request;
}

GoogleDriveTransfer *GoogleDriveAPIClient::send(const QNetworkRequest &request, const QByteArray &method,
                                                const QByteArray &body, QIODevice *sink, BodyHandler handler)
{
    assertMainThread();
    auto *transfer = new GoogleDriveTransfer(this);
    // The token never leaves for a host that is neither HTTPS nor this machine.
    if (!GoogleDriveEndpoints::isSecure(request.url())) {
        QMetaObject::invokeMethod(transfer, [transfer, handler] {
            transfer->deleteLater();
            handler(GoogleDriveError(GoogleDriveAPIError::invalidResponse()));
        }, Qt::QueuedConnection);
        return transfer;
    }

    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = m_dependencies.network->get(request);
    else if (method == "POST")
        reply = m_dependencies.network->post(request, body);
    else
        reply = m_dependencies.network->sendCustomRequest(request, method, body);
    transfer->setAbort([reply = QPointer<QNetworkReply>(reply)] {
        if (reply)
            reply->abort();
    });

    struct State {
        QByteArray buffer;
        qint64 written = 0;
        bool oversized = false;
        std::optional<QString> writeFailure;
    };
    auto state = std::make_shared<State>();
    const auto successful = [reply] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
    };
    // The sink may go away with its owner while the reply is still running.
    const QPointer<QIODevice> output = sink;
    connect(reply, &QNetworkReply::readyRead, transfer, [reply, sink, output, state, successful] {
        if (sink && successful()) {
            const QByteArray chunk = reply->readAll();
            if (!output || output->write(chunk) != chunk.size()) {
                state->writeFailure = output ? output->errorString() : QStringLiteral("The download has no file.");
                reply->abort();
                return;
            }
            state->written += chunk.size();
            return;
        }
        state->buffer += reply->read(maximumReplyBytes + 1 - state->buffer.size());
        if (state->buffer.size() > maximumReplyBytes) {
            state->oversized = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, transfer, &GoogleDriveTransfer::progress);
    if (!body.isEmpty())
        connect(reply, &QNetworkReply::uploadProgress, transfer, &GoogleDriveTransfer::progress);
    connect(reply, &QNetworkReply::finished, transfer, [transfer, reply, sink, state, handler] {
        reply->deleteLater();
        transfer->deleteLater();
        if (transfer->isCancelled())
            return handler(GoogleDriveError(GoogleDriveIntegrationError{GoogleDriveIntegrationError::Kind::cancelled, {}}));
        if (state->writeFailure)
            return handler(GoogleDriveError(GoogleDriveFileError{*state->writeFailure}));
        if (state->oversized)
            return handler(GoogleDriveError(GoogleDriveDecodingError{requestFailedText()}));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
            return handler(GoogleDriveError(GoogleDriveAPIError::requestFailed(
                status.toInt(), driveErrorMessage(state->buffer).value_or(requestFailedText()))));
        if (reply->error() != QNetworkReply::NoError)
            return handler(GoogleDriveError(networkError(reply)));
        if (!status.isValid())
            return handler(GoogleDriveError(GoogleDriveAPIError::invalidResponse()));
        if (sink)
            return handler(QByteArray::number(state->written));
        handler(state->buffer);
    });
    return transfer;
}

GoogleDriveTransfer *GoogleDriveAPIClient::metadata(const QString &fileID, const QString &accessToken,
                                                    Handler<GoogleDriveFileMetadata> handler)
{
    const QUrl url = filesURL(m_dependencies.endpoints.driveBase, fileID, {{QStringLiteral("fields"), metadataFields}});
    return send(request(url, accessToken), "GET", {}, nullptr, [handler](GoogleDriveResult<QByteArray> body) {
        if (!body)
            return handler(body.error());
        handler(decoded(GoogleDriveFileMetadata::decode(*body)));
    });
}

GoogleDriveTransfer *GoogleDriveAPIClient::download(const QString &fileID, const QString &accessToken, QIODevice *sink,
                                                    Handler<qint64> handler)
{
    Q_ASSERT(sink);
    const QUrl url = filesURL(m_dependencies.endpoints.driveBase, fileID, {{QStringLiteral("alt"), QStringLiteral("media")}});
    return send(request(url, accessToken), "GET", {}, sink, [handler](GoogleDriveResult<QByteArray> written) {
        if (!written)
            return handler(written.error());
        handler(written->toLongLong());
    });
}

GoogleDriveTransfer *GoogleDriveAPIClient::findExistingFile(const QString &name, const QString &folderID,
                                                            const QString &accessToken,
                                                            Handler<std::optional<GoogleDriveFileMetadata>> handler)
{
    const QUrl url = filesURL(m_dependencies.endpoints.driveBase, std::nullopt,
                              {{QStringLiteral("q"), sameNameQuery(name, folderID)},
                               {QStringLiteral("fields"), listFields},
                               {QStringLiteral("pageSize"), QStringLiteral("1")}});
    return send(request(url, accessToken), "GET", {}, nullptr, [handler](GoogleDriveResult<QByteArray> body) {
        if (!body)
            return handler(body.error());
        auto files = GoogleDriveFileMetadata::decodeList(*body);
        if (!files)
            return handler(GoogleDriveError(files.error()));
        if (files->isEmpty())
            return handler(std::optional<GoogleDriveFileMetadata>());
        handler(std::optional<GoogleDriveFileMetadata>(files->first()));
    });
}

GoogleDriveTransfer *GoogleDriveAPIClient::listRootFolders(const QString &accessToken,
                                                           Handler<QList<GoogleDriveFileMetadata>> handler)
{
    const QUrl url = filesURL(m_dependencies.endpoints.driveBase, std::nullopt,
                              {{QStringLiteral("q"), rootFolderQuery()},
                               {QStringLiteral("fields"), listFields},
                               {QStringLiteral("pageSize"), QStringLiteral("100")},
                               {QStringLiteral("orderBy"), QStringLiteral("name")},
                               {QStringLiteral("spaces"), QStringLiteral("drive")}});
    return send(request(url, accessToken), "GET", {}, nullptr, [handler](GoogleDriveResult<QByteArray> body) {
        if (!body)
            return handler(body.error());
        handler(decoded(GoogleDriveFileMetadata::decodeList(*body)));
    });
}

GoogleDriveTransfer *GoogleDriveAPIClient::upload(const QString &name, const QString &mimeType, const QByteArray &data,
                                                  const std::optional<QString> &parentFolderID,
                                                  const QString &accessToken, Handler<GoogleDriveUploadedFile> handler)
{
    QJsonObject metadata{{QStringLiteral("name"), name}};
    if (parentFolderID && !parentFolderID->isEmpty())
        metadata.insert(QStringLiteral("parents"), QJsonArray{*parentFolderID});
    const QUrl url = filesURL(m_dependencies.endpoints.uploadBase, std::nullopt,
                              {{QStringLiteral("uploadType"), QStringLiteral("multipart")},
                               {QStringLiteral("fields"), uploadFields}});
    return sendMultipart(url, "POST", metadata, mimeType, data, accessToken, std::move(handler));
}

GoogleDriveTransfer *GoogleDriveAPIClient::replace(const QString &fileID, const QString &name, const QString &mimeType,
                                                   const QByteArray &data, const QString &accessToken,
                                                   Handler<GoogleDriveUploadedFile> handler)
{
    const QUrl url = filesURL(m_dependencies.endpoints.uploadBase, fileID,
                              {{QStringLiteral("uploadType"), QStringLiteral("multipart")},
                               {QStringLiteral("fields"), uploadFields}});
    return sendMultipart(url, "PATCH", QJsonObject{{QStringLiteral("name"), name}}, mimeType, data, accessToken,
                         std::move(handler));
}

GoogleDriveTransfer *GoogleDriveAPIClient::sendMultipart(const QUrl &url, const QByteArray &method,
                                                         const QJsonObject &metadata, const QString &mimeType,
                                                         const QByteArray &data, const QString &accessToken,
                                                         Handler<GoogleDriveUploadedFile> handler)
{
    const QString boundary = newBoundary();
    QNetworkRequest multipart = request(url, accessToken);
    multipart.setRawHeader("Content-Type", "multipart/related; boundary=" + boundary.toUtf8());
    return send(multipart, method, multipartBody(boundary, metadata, mimeType, data), nullptr,
                [handler](GoogleDriveResult<QByteArray> body) {
                    if (!body)
                        return handler(body.error());
                    handler(decoded(GoogleDriveUploadedFile::decode(*body)));
                });
}
