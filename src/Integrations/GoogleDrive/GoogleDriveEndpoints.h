#pragma once

#include <QUrl>

// Where the OAuth and Drive clients talk to Google. The defaults are Google's
// hosts; tests point every endpoint at a local server or a fake transport.
struct GoogleDriveEndpoints {
    QUrl authorization = QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    QUrl token = QUrl(QStringLiteral("https://oauth2.googleapis.com/token"));
    QUrl revocation = QUrl(QStringLiteral("https://oauth2.googleapis.com/revoke"));
    QUrl userInfo = QUrl(QStringLiteral("https://openidconnect.googleapis.com/v1/userinfo"));
    QUrl driveBase = QUrl(QStringLiteral("https://www.googleapis.com/drive/v3"));
    QUrl uploadBase = QUrl(QStringLiteral("https://www.googleapis.com/upload/drive/v3"));

    // Tokens travel only over HTTPS, or to this machine's loopback address.
    static bool isSecure(const QUrl &url);
};
