#pragma once

#include "Integrations/GoogleDrive/GoogleDriveAccount.h"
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
class QNetworkAccessManager;
class QNetworkRequest;
class SecretStore;

// The application's one OAuth client for Google Drive: browser sign-in with
// PKCE, state and a loopback redirect; the token in the secret store; refresh
// and disconnect. Main thread only. Every asynchronous call answers its
// handler exactly once (unless the service is destroyed first). Tokens, codes,
// the verifier, the state and reply bodies are never logged.
class GoogleDriveOAuthService final : public GoogleDriveAccount {
    Q_OBJECT
public:
    static constexpr const char *keychainService = "com.quillstead.mac.google-drive";
    static constexpr const char *keychainAccount = "oauth-token";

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

    QString connectedAccountEmail() const override { return m_connectedAccountEmail; }
    bool isConnected() const override;
    void signIn(std::function<void(GoogleDriveResult<QString>)> handler) override;
    void cancelAuthorization() override;
    void pickItemsInBrowser(bool allowMultiple, const std::optional<QString> &mimetypes,
                            std::function<void(GoogleDriveResult<GoogleDriveDesktopPickerResult>)> handler) override;
    // "trigger_onepick", "allow_multiple", and "mimetypes" only when given and not empty.
    static FormFields pickerQueryItems(bool allowMultiple, const std::optional<QString> &mimetypes);
    // The trimmed, non-blank pieces of "picked_file_ids"; missingPickedFiles when none.
    static Result<QStringList, GoogleDriveOAuthError> pickedFileIDs(const QUrl &callback);

    void loadToken(std::function<void(GoogleDriveResult<GoogleDriveOAuthToken>)> handler) override;
    void validAccessToken(std::function<void(GoogleDriveResult<QString>)> handler) override;
    void disconnect(bool revoke, std::function<void()> done) override;

    // "name=value&…" with every byte but letters, digits and "-._~/?" as upper-case %XX.
    static QByteArray formBody(const FormFields &fields);
    // The code of a loopback callback. The state is checked first, so a callback
    // without the expected state fails with callbackStateMismatch whatever else
    // it holds; then an "error" item; then the code. The first item of a name counts.
    static Result<QString, GoogleDriveOAuthError> authorizationCode(const QUrl &callback, const QString &expectedState);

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
