#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Every failure of the OAuth flows, each with a sentence the user may see.
struct GoogleDriveOAuthError {
    enum class Kind {
        authorizationFailed,
        networkFailure,
        missingClientID,
        unableToOpenBrowser,
        authorizationCancelled,
        invalidCallback,
        callbackStateMismatch,
        missingAuthorizationCode,
        missingPickedFiles,
        tokenStorageFailed,
        missingRefreshToken,
        missingAccessToken,
    };

    Kind kind;
    // Only authorizationFailed and networkFailure carry one; it is then their whole description.
    QString message;

    static GoogleDriveOAuthError authorizationFailed(const QString &message) { return {Kind::authorizationFailed, message}; }
    static GoogleDriveOAuthError networkFailure(const QString &message) { return {Kind::networkFailure, message}; }

    QString errorDescription() const;
};

// A stored token or a reply that does not decode. The message is for
// diagnostics and for networkFailure; it never holds the bytes read.
struct GoogleDriveDecodingError {
    QString message;
};

// The OAuth client of this installation, read anew on every use.
struct GoogleDriveOAuthConfiguration {
    // Google's suffix of an installed-app client id; nothing else is accepted.
    static constexpr const char *clientIDSuffix = ".apps.googleusercontent.com";
    static constexpr const char *driveFileScope = "https://www.googleapis.com/auth/drive.file";
    static constexpr const char *clientIDEnvironmentVariable = "GOOGLE_DRIVE_OAUTH_CLIENT_ID";
    static constexpr const char *clientSecretEnvironmentVariable = "GOOGLE_DRIVE_OAUTH_CLIENT_SECRET";

    QString clientID;
    std::optional<QString> clientSecret;
    QStringList scopes;

    // The bundle value unless empty or an unexpanded "$(" variable, else the
    // environment variable, trimmed. missingClientID unless the chosen id ends
    // with Google's client-id suffix.
    static Result<GoogleDriveOAuthConfiguration, GoogleDriveOAuthError> load();
};

// The sign-in kept between launches, as compact JSON in one keyring item.
struct GoogleDriveOAuthToken {
    QString accessToken;
    std::optional<QString> refreshToken;
    QString tokenType;
    std::optional<QString> scope;
    std::optional<QString> idToken;
    QDateTime expiresAt;

    // True when one space-separated piece of scope is exactly the Drive per-file scope.
    bool hasRequiredDriveFileScope() const;

    // Absent optionals are left out; expiresAt in seconds since 2001.
    QByteArray encoded() const;
    // Strict: a missing required key, a value of another type or bytes that
    // are not a JSON object fail. A null optional counts as absent.
    static Result<GoogleDriveOAuthToken, GoogleDriveDecodingError> decode(const QByteArray &data);
};

// The one field used of the OpenID Connect user-info reply.
struct GoogleDriveUserInfo {
    std::optional<QString> email;

    static Result<GoogleDriveUserInfo, GoogleDriveDecodingError> decode(const QByteArray &data);
};
