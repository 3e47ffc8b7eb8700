#pragma once

#include "Integrations/GoogleDrive/GoogleDriveError.h"
#include "Integrations/GoogleDrive/GoogleDriveOAuthModels.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What one browser pick gives: the ids in the callback's order, duplicates
// kept and never empty, and the access token issued with them.
struct GoogleDriveDesktopPickerResult {
    QString accessToken;
    QStringList fileIDs;
};

// The Drive sign-in the commands and settings use. The OAuth service behind
// it links the network library, which loads the first time Drive is used
// (NetworkServices). Every asynchronous call answers its handler exactly once
// (unless the account is destroyed first).
class GoogleDriveAccount : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString connectedAccountEmail READ connectedAccountEmail NOTIFY connectedAccountEmailChanged)
public:
    static constexpr const char *connectedAccountEmailKey = "settings.integrations.googleDrive.connectedAccountEmail";
    static constexpr const char *lastUsedFolderIDKey = "settings.integrations.googleDrive.lastUsedFolderID";
    static constexpr const char *lastUsedFolderNameKey = "settings.integrations.googleDrive.lastUsedFolderName";
    static constexpr const char *lastExportWebURLKey = "settings.integrations.googleDrive.lastExportWebURL";

    using QObject::QObject;

    // The connected account's e-mail, "Google Account" when Google gave none,
    // empty when not connected. Mirrors the preference; the stored token is
    // not consulted.
    virtual QString connectedAccountEmail() const = 0;
    virtual bool isConnected() const = 0;

    // The whole browser sign-in. Nothing is stored unless every step
    // succeeds; then the token is saved and the e-mail published.
    virtual void signIn(std::function<void(GoogleDriveResult<QString>)> handler) = 0;
    // Ends a sign-in or a pick that is waiting for the browser with authorizationCancelled.
    virtual void cancelAuthorization() = 0;
    // One browser authorization with the per-file Drive scope alone in which
    // Google's picker chooses the files. Stores nothing and publishes nothing:
    // the token lives only in the result.
    virtual void pickItemsInBrowser(bool allowMultiple, const std::optional<QString> &mimetypes,
                                    std::function<void(GoogleDriveResult<GoogleDriveDesktopPickerResult>)> handler) = 0;
    // The stored token: missingAccessToken when none; a decoding error leaves the item in place.
    virtual void loadToken(std::function<void(GoogleDriveResult<GoogleDriveOAuthToken>)> handler) = 0;
    // An access token valid for at least 60 more seconds, refreshed and saved first when needed.
    virtual void validAccessToken(std::function<void(GoogleDriveResult<QString>)> handler) = 0;
    // Cancels a waiting sign-in, optionally revokes the grant (its outcome
    // ignored), deletes the token and clears the Drive preferences.
    virtual void disconnect(bool revoke, std::function<void()> done) = 0;

signals:
    void connectedAccountEmailChanged(const QString &email);
};
