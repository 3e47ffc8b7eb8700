#pragma once

#include "Integrations/GoogleDrive/GoogleDriveEndpoints.h"
#include "Integrations/GoogleDrive/GoogleDriveError.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class GoogleDriveLoopbackReceiver;

// What one browser pick gives: the ids in the callback's order, duplicates
// kept and never empty, and the access token issued with them.
struct GoogleDriveDesktopPickerResult {
    QString accessToken;
    QStringList fileIDs;
};
class QNetworkAccessManager;
class QNetworkRequest;
class SecretStore;

// The application's one OAuth client for Google Drive: browser sign-in with
// PKCE, state and a loopback redirect; the token in the secret store; refresh
// and disconnect. Main thread only. Every asynchronous call answers its
// handler exactly once (unless the service is destroyed first). Tokens, codes,
// the verifier, the state and reply bodies are never logged.
class GoogleDriveOAuthService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString connectedAccountEmail READ connectedAccountEmail NOTIFY connectedAccountEmailChanged)
public:
    static constexpr const char *keychainService = "com.quillstead.mac.google-drive";
    static constexpr const char *keychainAccount = "oauth-token";
    static constexpr const char *connectedAccountEmailKey = "settings.integrations.googleDrive.connectedAccountEmail";
    static constexpr const char *lastUsedFolderIDKey = "settings.integrations.googleDrive.lastUsedFolderID";
    static constexpr const char *lastUsedFolderNameKey = "settings.integrations.googleDrive.lastUsedFolderName";
    static constexpr const char *lastExportWebURLKey = "settings.integrations.googleDrive.lastExportWebURL";

    using FormFields = QList<QPair<QString, QString>>;

    struct Dependencies {
        GoogleDriveEndpoints endpoints;
        // Required; outlives the service.
        SecretStore *secretStore = nullptr;
        // Opens the system browser; false when nothing took the URL.
        // Empty: UserInteraction::current().openUrl.
        std::function<bool(const QUrl &)> openUrl;
        // Empty: the current UTC time.
        std::function<QDateTime()> now;
        std::chrono::milliseconds callbackTimeLimit = std::chrono::seconds(300);
    };

    explicit GoogleDriveOAuthService(Dependencies dependencies, QObject *parent = nullptr);
    ~GoogleDriveOAuthService() override;

    // The connected account's e-mail, "Google Account" when Google gave none,
    // empty when not connected. Mirrors the preference; the stored token is
    // not consulted.
    QString connectedAccountEmail() const { return m_connectedAccountEmail; }
    bool isConnected() const;

    // The whole browser sign-in. Nothing is stored unless every step
    // succeeds; then the token is saved and the e-mail published.
    void signIn(std::function<void(GoogleDriveResult<QString>)> handler);
    // Ends a sign-in or a pick that is waiting for the browser with authorizationCancelled.
    void cancelAuthorization();

    // One browser authorization with the per-file Drive scope alone in which
    // Google's picker chooses the files. Stores nothing and publishes nothing:
    // the token lives only in the result.
    void pickItemsInBrowser(bool allowMultiple, const std::optional<QString> &mimetypes,
                            std::function<void(GoogleDriveResult<GoogleDriveDesktopPickerResult>)> handler);
    // "trigger_onepick", "allow_multiple", and "mimetypes" only when given and not empty.
    static FormFields pickerQueryItems(bool allowMultiple, const std::optional<QString> &mimetypes);
    // The trimmed, non-blank pieces of "picked_file_ids"; missingPickedFiles when none.
    static Result<QStringList, GoogleDriveOAuthError> pickedFileIDs(const QUrl &callback);

    // The stored token: missingAccessToken when none; a decoding error leaves the item in place.
    void loadToken(std::function<void(GoogleDriveResult<GoogleDriveOAuthToken>)> handler);
    // An access token valid for at least 60 more seconds, refreshed and saved first when needed.
    void validAccessToken(std::function<void(GoogleDriveResult<QString>)> handler);
    // Cancels a waiting sign-in, optionally revokes the grant (its outcome
    // ignored), deletes the token and clears the Drive preferences.
    void disconnect(bool revoke, std::function<void()> done);

    // "name=value&…" with every byte but letters, digits and "-._~/?" as upper-case %XX.
    static QByteArray formBody(const FormFields &fields);
    // The code of a loopback callback. The state is checked first, so a callback
    // without the expected state fails with callbackStateMismatch whatever else
    // it holds; then an "error" item; then the code. The first item of a name counts.
    static Result<QString, GoogleDriveOAuthError> authorizationCode(const QUrl &callback, const QString &expectedState);

signals:
    void connectedAccountEmailChanged(const QString &email);

private:
    struct TokenReply;
    // What a browser authorization keeps until its code is exchanged.
    struct BrowserAuthorization {
        GoogleDriveOAuthConfiguration configuration;
        QString verifier;
        QString state;
        QString redirectURI;
    };
    using CallbackHandler = std::function<void(GoogleDriveResult<QUrl>, const BrowserAuthorization &)>;
    using BodyHandler = std::function<void(Result<QByteArray, GoogleDriveOAuthError>)>;
    using TokenHandler = std::function<void(GoogleDriveResult<GoogleDriveOAuthToken>)>;

    void setConnectedEmail(const QString &email);
    // Configuration, PKCE, a loopback receiver and the browser, asking for the
    // configuration's scopes unless `scopes` names others; the callback
    // (or the failure of any of these) goes to `onCallback`.
    void authorizeInBrowser(const QStringList &scopes, const FormFields &extraItems, const QString &unbuildableURLText,
                            CallbackHandler onCallback);
    void exchangeCode(const BrowserAuthorization &authorization, const QString &code,
                      std::function<void(GoogleDriveResult<GoogleDriveOAuthToken>)> handler);
    void postForm(const QUrl &url, const FormFields &fields, BodyHandler handler);
    void perform(QNetworkRequest request, const QByteArray *postBody, BodyHandler handler);
    void exchange(const QUrl &url, const FormFields &fields, const std::optional<GoogleDriveOAuthToken> &previous,
                  TokenHandler handler);
    void fetchConnectedEmail(const QString &accessToken, std::function<void(GoogleDriveResult<QString>)> handler);
    void refreshToken(const GoogleDriveOAuthToken &token, TokenHandler handler);
    void revokeToken(const QString &token, std::function<void()> done);
    void clearLocalConnection(std::function<void()> done);
    QDateTime now() const;

    Dependencies m_dependencies;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<GoogleDriveLoopbackReceiver> m_activeReceiver;
    QString m_connectedAccountEmail;
};
