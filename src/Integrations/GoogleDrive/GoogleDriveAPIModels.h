#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct GoogleDriveDecodingError;

// One Drive file as the files endpoints describe it. "size" is a string of
// digits on the wire; a number there fails the whole record.
struct GoogleDriveFileMetadata {
    QString id;
    QString name;
    QString mimeType;
    std::optional<QString> webViewLink;
    std::optional<QString> size;

    bool operator==(const GoogleDriveFileMetadata &other) const = default;

    static Result<GoogleDriveFileMetadata, GoogleDriveDecodingError> decode(const QByteArray &data);
    // The reply's "files" list, which is required; a page token is ignored.
    static Result<QList<GoogleDriveFileMetadata>, GoogleDriveDecodingError> decodeList(const QByteArray &data);
};

// What an upload or a replacement gives back.
struct GoogleDriveUploadedFile {
    QString id;
    QString name;
    std::optional<QString> mimeType;
    std::optional<QString> webViewLink;

    bool operator==(const GoogleDriveUploadedFile &other) const = default;

    static Result<GoogleDriveUploadedFile, GoogleDriveDecodingError> decode(const QByteArray &data);
};

// The Drive server refused a request, or the reply carried no HTTP status.
struct GoogleDriveAPIError {
    enum class Kind { requestFailed, invalidResponse };

    Kind kind = Kind::requestFailed;
    int statusCode = 0;
    // The server's trimmed error message, or "Google Drive request failed.".
    QString message;

    static GoogleDriveAPIError requestFailed(int statusCode, const QString &message)
    {
        return {Kind::requestFailed, statusCode, message};
    }
    static GoogleDriveAPIError invalidResponse() { return {Kind::invalidResponse, 0, {}}; }

    QString errorDescription() const;
};

// A transfer that failed below HTTP. The codes are the URL-loading ones the
// user messages tell apart.
struct GoogleDriveNetworkError {
    enum class Code { notConnectedToInternet = -1009, networkConnectionLost = -1005, timedOut = -1001, other = -1 };

    Code code = Code::other;
    QString message;
};

// A local file could not be written or read during a Drive transfer. The
// message is for diagnostics; users see the operation's fallback sentence.
struct GoogleDriveFileError {
    QString message;
};

// A failure whose own sentence is what the user should read.
struct GoogleDriveDescribedError {
    QString description;
};
