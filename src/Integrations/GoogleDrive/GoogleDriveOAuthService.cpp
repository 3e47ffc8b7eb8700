/*
 * Takes a Google Drive account from browser consent to a stored token, and later hands out access
 * tokens from it. Sign-in and the file picker share authorizeInBrowser, which passes the redirect,
 * together with the values made for that attempt, to a callback that checks it and exchanges the
 * code. Code exchange and refresh meet in exchange, and HTTP requests go through perform, which
 * applies the limits on time and size. Sign-in saves the token to the secret store before it
 * publishes the account email; validAccessToken reads that token back and renews it when it is
 * nearly due. The email in the preferences is what marks the account as connected, so
 * disconnecting deletes the token first and the email last.
 */
#include "GoogleDriveOAuthService.h"

#include "Integrations/GoogleDrive/GoogleDriveError.h"
#include "Integrations/GoogleDrive/GoogleDriveLoopbackReceiver.h"
#include "Integrations/GoogleDrive/GoogleDrivePKCE.h"
#include "Integrations/GoogleDrive/GoogleDriveStrictJson.h"
#include "Integrations/SecretStore.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace {

using Kind = GoogleDriveOAuthError::Kind;

// Given to setTransferTimeout, so it bounds a stretch in which no bytes move, not the whole
// request; a slow but steady reply may take longer than a minute.
constexpr int requestTimeLimitMs = 60 * 1000;
// The comparisons are strict: a reply of exactly 1,048,576 bytes still passes.
constexpr qint64 maximumReplyBytes = 1024 * 1024;
// Stands in when the token reply has no expires_in.
constexpr qint64 defaultExpirySeconds = 3600;
// An expiry beyond a year is not believed; a negative one means "already due".
constexpr qint64 longestExpirySeconds = 365LL * 24 * 3600;
// A token with 60 seconds or more left is used as it is; with 59 left it is refreshed, so that it
// does not run out on the way to the server.
constexpr qint64 refreshMarginMs = 60 * 1000;

// The wording the user messages recognise: "offline" and "timed out".
QString transportFailureText(const QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("The Internet connection appears to be offline.");
    case QNetworkReply::TimeoutError:
    // The transfer timeout aborts the reply, which can surface as a cancellation rather than a
    // timeout. The abort for an oversized reply looks the same here, but perform answers that case
    // before it asks for this text.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The request timed out.");
    default:
        return reply->errorString();
    }
}

} // namespace

// The token endpoint's reply.
struct GoogleDriveOAuthService::TokenReply {
    QString accessToken;
    // Seconds counted from the reply; exchange turns them into a point in time.
    std::optional<qint64> expiresIn;
    std::optional<QString> refreshToken;
    std::optional<QString> scope;
    QString tokenType;
    std::optional<QString> idToken;

    static Result<TokenReply, GoogleDriveDecodingError> decode(const QByteArray &data)
    {
        GoogleDriveDecodingError error;
        const std::optional<QJsonObject> object = GoogleDriveStrictJson::parseObject(data, error);
        if (!object)
            return error;
        GoogleDriveStrictJson json(*object);
        TokenReply reply;
        reply.accessToken = json.requiredString(QStringLiteral("access_token"));
        reply.expiresIn = json.optionalInteger(QStringLiteral("expires_in"));
        reply.refreshToken = json.optionalString(QStringLiteral("refresh_token"));
        reply.scope = json.optionalString(QStringLiteral("scope"));
        reply.tokenType = json.requiredString(QStringLiteral("token_type"));
        reply.idToken = json.optionalString(QStringLiteral("id_token"));
        // The fields are read without a check after each one. The reader holds the error, and this
        // single look at the end keeps a partly filled reply from getting out.
        if (json.error())
            return *json.error();
        return reply;
    }
};

GoogleDriveOAuthService::GoogleDriveOAuthService(Dependencies dependencies, QObject *parent)
    : GoogleDriveAccount(parent)
    , m_dependencies(std::move(dependencies))
    , m_network(new QNetworkAccessManager(this))
{
    Q_ASSERT(m_dependencies.secretStore);
    // Both fallbacks are filled in here, so the rest of the class calls openUrl and now without
    // testing them for being empty.
    if (!m_dependencies.openUrl)
        m_dependencies.openUrl = [](const QUrl &url) { return UserInteraction::current().openUrl(url); };
    if (!m_dependencies.now)
        m_dependencies.now = [] { return QDateTime::currentDateTimeUtc(); };
    // The account shows as connected from the start without a read of the secret store. A missing
    // or unreadable token comes to light only when loadToken runs.
    m_connectedAccountEmail = UserDefaults::standard().stringValue(QLatin1String(connectedAccountEmailKey), QString());
}

GoogleDriveOAuthService::~GoogleDriveOAuthService() = default;

QDateTime GoogleDriveOAuthService::now() const { return m_dependencies.now(); }

// Looks at the email alone, not at the token. This is why fetchConnectedEmail supplies a
// placeholder name when Google sends no address: a blank one would read as disconnected.
bool GoogleDriveOAuthService::isConnected() const { return !m_connectedAccountEmail.trimmed().isEmpty(); }

// An empty email means disconnected and removes the preference. The preference is written even
// when the member already holds the same value, but the signal goes out only on a change.
void GoogleDriveOAuthService::setConnectedEmail(const QString &email)
{
    UserDefaults &defaults = UserDefaults::standard();
    if (email.isEmpty())
        defaults.removeObject(QLatin1String(connectedAccountEmailKey));
    else
        defaults.setString(QLatin1String(connectedAccountEmailKey), email);
    if (m_connectedAccountEmail == email)
        return;
    // The preference and the member are both up to date before the signal, so a slot that reads
    // either one sees the new value.
    m_connectedAccountEmail = email;
    emit connectedAccountEmailChanged(email);
}

QByteArray GoogleDriveOAuthService::formBody(const FormFields &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        // Every pair adds at least its "=", so an empty body reliably means that no pair has been
        // written yet, even if the first name and value are empty.
        if (!body.isEmpty())
            body += '&';
        // A space becomes %20 and a plus sign %2B; a bare plus would be read as a space by a form
        // decoder. The value "4/a b+c" is sent as "4/a%20b%2Bc".
        body += QUrl::toPercentEncoding(field.first, "/?") + '=' + QUrl::toPercentEncoding(field.second, "/?");
    }
    return body;
}

Result<QString, GoogleDriveOAuthError> GoogleDriveOAuthService::authorizationCode(const QUrl &callback,
                                                                                   const QString &expectedState)
{
    if (!callback.isValid())
        return GoogleDriveOAuthError{Kind::invalidCallback, {}};
    // An empty expected state is refused as well; otherwise a callback with a bare "state=" would
    // match it.
    const QUrlQuery query(callback);
    // The state proves the callback answers our request; nothing else in it
    // is believed before that.
    if (!query.hasQueryItem(QStringLiteral("state"))
        || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != expectedState || expectedState.isEmpty())
        return GoogleDriveOAuthError{Kind::callbackStateMismatch, {}};
    // An error wins over a code: with the right state, "error=access_denied&code=x" gives
    // authorizationFailed with the text "access_denied".
    const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (!error.isEmpty())
        return GoogleDriveOAuthError::authorizationFailed(error);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        return GoogleDriveOAuthError{Kind::missingAuthorizationCode, {}};
    return code;
}

// The steps up to opening the browser run at once, so a failure among them reaches onCallback
// before this method returns, with an empty BrowserAuthorization. The callback must therefore look
// at the result before it uses the authorization.
void GoogleDriveOAuthService::authorizeInBrowser(const QStringList &scopes, const FormFields &extraItems,
                                                  const QString &unbuildableURLText, CallbackHandler onCallback)
{
    assertMainThread();
    auto configuration = GoogleDriveOAuthConfiguration::load();
    if (!configuration)
        return onCallback(GoogleDriveError(configuration.error()), {});
    auto verifier = GoogleDrivePKCE::verifier();
    if (!verifier)
        return onCallback(GoogleDriveError(verifier.error()), {});
    // Collects what the later exchange must repeat or compare. The verifier stays in here; the URL
    // carries only the challenge derived from it.
    BrowserAuthorization authorization;
    authorization.configuration = *configuration;
    authorization.verifier = *verifier;
    const QString challenge = GoogleDrivePKCE::challenge(*verifier);
    authorization.state = GoogleDrivePKCE::state();

    // An earlier authorization still waiting keeps its own receiver.
    auto *receiver = new GoogleDriveLoopbackReceiver(this);
    // From here on cancelAuthorization reaches this newest attempt only.
    m_activeReceiver = receiver;
    // The receiver has to listen before the URL is built, because the redirect address contains
    // the port that start returns.
    const GoogleDriveResult<quint16> port = receiver->start();
    if (!port) {
        receiver->deleteLater();
        return onCallback(port.error(), {});
    }
    authorization.redirectURI = QStringLiteral("http://127.0.0.1:%1%2").arg(QString::number(*port), QLatin1String(GoogleDriveLoopbackReceiver::path));

    QUrl authorizationURL = m_dependencies.endpoints.authorization;
    QUrlQuery query;
    // Offline access together with the consent prompt makes Google issue a refresh token even to a
    // user who has agreed before. Without one, validAccessToken could not renew the sign-in.
    query.setQueryItems({
        {QStringLiteral("client_id"), configuration->clientID},
        {QStringLiteral("redirect_uri"), authorization.redirectURI},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), (scopes.isEmpty() ? configuration->scopes : scopes).join(QLatin1Char(' '))},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("consent")},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), authorization.state},
    });
    // These are added, not merged: an extra item with a name already in the list would appear
    // twice in the URL.
    for (const auto &item : extraItems)
        query.addQueryItem(item.first, item.second);
    authorizationURL.setQuery(query);
    // The receiver is already listening, so this exit and the next one cancel and delete it.
    // m_activeReceiver needs no reset in either, as a QPointer turns null once its object is gone.
    if (!GoogleDriveEndpoints::isSecure(authorizationURL)) {
        receiver->cancel();
        receiver->deleteLater();
        return onCallback(GoogleDriveError(GoogleDriveOAuthError::authorizationFailed(unbuildableURLText)), {});
    }
    if (!m_dependencies.openUrl(authorizationURL)) {
        receiver->cancel();
        receiver->deleteLater();
        return onCallback(oauthFailure(Kind::unableToOpenBrowser), {});
    }

    // The page the browser shows says whether the redirect answered this
    // sign-in; Google's own words in it are never echoed.
    receiver->setCallbackCheck([state = authorization.state](const QUrl &callback) -> std::optional<QString> {
        // Uses the same check that signIn and pickItemsInBrowser apply to the redirect afterwards,
        // so the page and the outcome agree on the state, the error and the code. Returning
        // nullopt accepts the callback.
        const auto code = authorizationCode(callback, state);
        if (code)
            return std::nullopt;
        switch (code.error().kind) {
        case Kind::callbackStateMismatch:
            return QStringLiteral("The response did not answer Quillstead's sign-in request, so it was not used.");
        case Kind::authorizationFailed:
            return QStringLiteral("Google did not grant Quillstead access to Google Drive.");
        case Kind::missingAuthorizationCode:
            return QStringLiteral("The response held no authorization code.");
        default:
            return GoogleDriveLoopbackReceiver::unreadableResponse();
        }
    });
    receiver->waitForCallback(m_dependencies.callbackTimeLimit,
                              [this, receiver, authorization, onCallback](GoogleDriveResult<QUrl> callback) {
                                  // Deleted later rather than at once, because the receiver may
                                  // still be on the call stack while it runs this handler.
                                  receiver->deleteLater();
                                  // A newer attempt may have taken the member over in the
                                  // meantime. Clearing it without this comparison would put that
                                  // attempt out of reach of cancelAuthorization.
                                  if (m_activeReceiver == receiver)
                                      m_activeReceiver = nullptr;
                                  onCallback(std::move(callback), authorization);
                              });
}

// The verifier lets the token endpoint recompute the challenge from the authorization URL, which
// ties the code to this attempt. The configuration is the one the attempt began with, so the
// client id cannot change between the two requests.
void GoogleDriveOAuthService::exchangeCode(const BrowserAuthorization &authorization, const QString &code, TokenHandler handler)
{
    FormFields fields{
        {QStringLiteral("client_id"), authorization.configuration.clientID},
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), authorization.verifier},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("redirect_uri"), authorization.redirectURI},
    };
    if (authorization.configuration.clientSecret)
        fields.append({QStringLiteral("client_secret"), *authorization.configuration.clientSecret});
    // There is no earlier token to inherit from: what this reply leaves out stays absent.
    exchange(m_dependencies.endpoints.token, fields, std::nullopt, std::move(handler));
}

// A chain in which each step starts only after the one before it succeeded: browser, code, token,
// email, save, publish. A failure at any step goes to the handler and leaves the published email
// as it was.
void GoogleDriveOAuthService::signIn(std::function<void(GoogleDriveResult<QString>)> handler)
{
    authorizeInBrowser({}, {}, QStringLiteral("Quillstead could not build the Google sign-in URL."),
                       [this, handler](GoogleDriveResult<QUrl> callback, const BrowserAuthorization &authorization) {
        if (!callback)
            return handler(callback.error());
        const auto code = authorizationCode(*callback, authorization.state);
        if (!code)
            return handler(GoogleDriveError(code.error()));
        exchangeCode(authorization, *code, [this, handler](GoogleDriveResult<GoogleDriveOAuthToken> token) {
            if (!token)
                return handler(token.error());
            // Copied because the handler's argument is gone by the time the email arrives and the
            // token is encoded.
            const GoogleDriveOAuthToken issued = *token;
            fetchConnectedEmail(issued.accessToken, [this, handler, issued](GoogleDriveResult<QString> email) {
                if (!email)
                    return handler(email.error());
                const QString connectedEmail = *email;
                // The token is saved only once the email is known, so a failed lookup does not
                // replace a token stored earlier. The email follows only after a successful save,
                // so a sign-in that could not be stored is not shown as connected.
                m_dependencies.secretStore->save(issued.encoded(), QLatin1String(keychainService),
                                                 QLatin1String(keychainAccount), this,
                                                 [this, handler, connectedEmail](SecretStore::SaveResult saved) {
                                                     if (!saved)
                                                         return handler(GoogleDriveError(saved.error()));
                                                     setConnectedEmail(connectedEmail);
                                                     handler(connectedEmail);
                                                 });
            });
        });
    });
}

GoogleDriveOAuthService::FormFields GoogleDriveOAuthService::pickerQueryItems(bool allowMultiple,
                                                                               const std::optional<QString> &mimetypes)
{
    FormFields items{
        {QStringLiteral("trigger_onepick"), QStringLiteral("true")},
        {QStringLiteral("allow_multiple"), allowMultiple ? QStringLiteral("true") : QStringLiteral("false")},
    };
    if (mimetypes && !mimetypes->isEmpty())
        items.append({QStringLiteral("mimetypes"), *mimetypes});
    return items;
}

Result<QStringList, GoogleDriveOAuthError> GoogleDriveOAuthService::pickedFileIDs(const QUrl &callback)
{
    if (!callback.isValid())
        return GoogleDriveOAuthError{Kind::invalidCallback, {}};
    // The value is decoded before it is split, so an encoded comma separates too: "a1%2C%20b2,,"
    // gives "a1" and "b2".
    const QString value = QUrlQuery(callback).queryItemValue(QStringLiteral("picked_file_ids"), QUrl::FullyDecoded);
    QStringList ids;
    for (const QString &piece : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString id = piece.trimmed();
        if (!id.isEmpty())
            ids.append(id);
    }
    if (ids.isEmpty())
        return GoogleDriveOAuthError{Kind::missingPickedFiles, {}};
    return ids;
}

void GoogleDriveOAuthService::pickItemsInBrowser(bool allowMultiple, const std::optional<QString> &mimetypes,
                                                 std::function<void(GoogleDriveResult<GoogleDriveDesktopPickerResult>)> handler)
{
    // The picker asks for the per-file scope alone, whatever scopes the configuration lists.
    const QStringList scopes{QLatin1String(GoogleDriveOAuthConfiguration::driveFileScope)};
    authorizeInBrowser(scopes, pickerQueryItems(allowMultiple, mimetypes),
                       QStringLiteral("Quillstead could not build the Google Drive picker URL."),
                       [this, handler](GoogleDriveResult<QUrl> callback, const BrowserAuthorization &authorization) {
        if (!callback)
            return handler(callback.error());
        // The state is checked before the picked ids are read, so ids from a redirect that does
        // not belong to this attempt are not used.
        const auto code = authorizationCode(*callback, authorization.state);
        if (!code)
            return handler(GoogleDriveError(code.error()));
        // No ids, no token request.
        const auto ids = pickedFileIDs(*callback);
        if (!ids)
            return handler(GoogleDriveError(ids.error()));
        const QStringList fileIDs = *ids;
        // The token serves this import only: it is neither stored nor published.
        exchangeCode(authorization, *code, [handler, fileIDs](GoogleDriveResult<GoogleDriveOAuthToken> token) {
            if (!token)
                return handler(token.error());
            handler(GoogleDriveDesktopPickerResult{token->accessToken, fileIDs});
        });
    });
}

// Does nothing when no attempt is waiting.
void GoogleDriveOAuthService::cancelAuthorization()
{
    assertMainThread();
    if (GoogleDriveLoopbackReceiver *receiver = m_activeReceiver) {
        // Cleared before cancel, which may run the waiting handler at once. If that handler starts
        // another attempt, clearing afterwards would wipe out the new receiver.
        m_activeReceiver = nullptr;
        receiver->cancel();
    }
}

void GoogleDriveOAuthService::postForm(const QUrl &url, const FormFields &fields, BodyHandler handler)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = formBody(fields);
    // The pointer to the local body is good only for this call, which is enough: perform hands the
    // bytes to the network manager before it returns.
    perform(request, &body, std::move(handler));
}

// A null postBody means GET; any other pointer, even to an empty array, means POST. The checks on
// the finished reply run in a fixed order: size, HTTP status, transport error, then the body.
void GoogleDriveOAuthService::perform(QNetworkRequest request, const QByteArray *postBody, BodyHandler handler)
{
    // Refused before anything is sent, and the handler is answered before this method returns.
    if (!GoogleDriveEndpoints::isSecure(request.url()))
        return handler(GoogleDriveOAuthError::networkFailure(requestFailedText()));
    request.setTransferTimeout(requestTimeLimitMs);
    QNetworkReply *reply = postBody ? m_network->post(request, *postBody) : m_network->get(request);
    // Shared because both lambdas need it and outlive this call: the first sets it, the second
    // reads it.
    auto oversized = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, oversized](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown, so the bytes received are counted as well.
        // When the length is announced, an oversized reply stops at the first progress report.
        if (received > maximumReplyBytes || total > maximumReplyBytes) {
            *oversized = true;
            // Aborting emits finished, so the flag has to be set by now; otherwise the handler
            // would report a timeout.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, oversized, handler = std::move(handler)] {
        reply->deleteLater();
        if (*oversized)
            return handler(GoogleDriveOAuthError::networkFailure(requestFailedText()));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Tested before the reply's own error, because Qt also reports an error for a status such
        // as 400, and its generic text would then replace the server's. The status is absent when
        // the connection failed before an HTTP answer came.
        if (status.isValid()) {
            const int code = status.toInt();
            if (code < 200 || code > 299) {
                // The body is the message, as the server wrote it; a body that
                // is not text gives the plain sentence.
                QStringDecoder decoder(QStringDecoder::Utf8);
                const QString text = decoder.decode(reply->read(maximumReplyBytes));
                return handler(GoogleDriveOAuthError::networkFailure(decoder.hasError() ? requestFailedText() : text));
            }
        }
        // Reached with no status or with a 2xx one, so it also catches a connection that broke off
        // halfway through a good reply.
        if (reply->error() != QNetworkReply::NoError)
            return handler(GoogleDriveOAuthError::networkFailure(transportFailureText(reply)));
        handler(reply->read(maximumReplyBytes + 1));
    });
}

// The common end of the code exchange and the refresh. It builds the token but does not store it;
// that is left to the callers, since the picker's token must not be kept.
void GoogleDriveOAuthService::exchange(const QUrl &url, const FormFields &fields,
                                       const std::optional<GoogleDriveOAuthToken> &previous, TokenHandler handler)
{
    postForm(url, fields, [this, previous, handler](Result<QByteArray, GoogleDriveOAuthError> body) {
        if (!body)
            return handler(GoogleDriveError(body.error()));
        const auto reply = TokenReply::decode(*body);
        if (!reply)
            return handler(GoogleDriveError(GoogleDriveOAuthError::networkFailure(reply.error().message)));
        GoogleDriveOAuthToken token;
        token.accessToken = reply->accessToken;
        token.tokenType = reply->tokenType;
        token.refreshToken = reply->refreshToken;
        token.scope = reply->scope;
        token.idToken = reply->idToken;
        // A refresh reply usually leaves out the refresh token. Without carrying the old one over,
        // the saved token would lack it and the next refresh would end in missingRefreshToken.
        // Values the reply does hold take precedence.
        if (previous) {
            if (!token.refreshToken)
                token.refreshToken = previous->refreshToken;
            if (!token.scope)
                token.scope = previous->scope;
            if (!token.idToken)
                token.idToken = previous->idToken;
        }
        // No value gives 3600 seconds, -5 gives 0 and ten years are cut to 31,536,000. A lifetime
        // of 0 makes the next validAccessToken refresh at once.
        const qint64 lifetime = std::clamp(reply->expiresIn.value_or(defaultExpirySeconds), qint64(0), longestExpirySeconds);
        // Counted from the arrival of the reply, slightly later than the server's own start; the
        // refresh margin makes up for a small difference.
        token.expiresAt = now().addSecs(lifetime);
        handler(token);
    });
}

void GoogleDriveOAuthService::fetchConnectedEmail(const QString &accessToken,
                                                  std::function<void(GoogleDriveResult<QString>)> handler)
{
    QNetworkRequest request(m_dependencies.endpoints.userInfo);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    perform(request, nullptr, [handler](Result<QByteArray, GoogleDriveOAuthError> body) {
        if (!body)
            return handler(GoogleDriveError(body.error()));
        const auto info = GoogleDriveUserInfo::decode(*body);
        if (!info)
            return handler(GoogleDriveError(GoogleDriveOAuthError::networkFailure(info.error().message)));
        // Trimming serves the test only; the address is passed on as Google sent it.
        if (info->email && !info->email->trimmed().isEmpty())
            return handler(*info->email);
        handler(QStringLiteral("Google Account"));
    });
}

void GoogleDriveOAuthService::loadToken(std::function<void(GoogleDriveResult<GoogleDriveOAuthToken>)> handler)
{
    assertMainThread();
    m_dependencies.secretStore->load(QLatin1String(keychainService), QLatin1String(keychainAccount), this,
                                     [handler](SecretStore::LoadResult stored) {
                                         if (!stored)
                                             return handler(GoogleDriveError(stored.error()));
                                         // The store answers with a result around an optional: a
                                         // failed read is one case, a successful read that found
                                         // no item another. The second counts as
                                         // missingAccessToken.
                                         if (!stored->has_value())
                                             return handler(oauthFailure(Kind::missingAccessToken));
                                         auto token = GoogleDriveOAuthToken::decode(**stored);
                                         if (!token)
                                             return handler(GoogleDriveError(token.error()));
                                         handler(*token);
                                     });
}

// Answers from the stored token while it is fresh enough, else refreshes, saves and then answers.
// The connected email is not touched, so a failed refresh does not sign the account out.
void GoogleDriveOAuthService::validAccessToken(std::function<void(GoogleDriveResult<QString>)> handler)
{
    loadToken([this, handler](GoogleDriveResult<GoogleDriveOAuthToken> stored) {
        if (!stored)
            return handler(stored.error());
        // For an expiry at 12:10:00, a call at 12:09:00 still uses the token and one a second
        // later refreshes it. An invalid date gives a difference of 0 and so leads to a refresh.
        if (now().msecsTo(stored->expiresAt) >= refreshMarginMs) {
            if (stored->accessToken.isEmpty())
                return handler(oauthFailure(Kind::missingAccessToken));
            return handler(stored->accessToken);
        }
        refreshToken(*stored, [this, handler](GoogleDriveResult<GoogleDriveOAuthToken> refreshed) {
            if (!refreshed)
                return handler(refreshed.error());
            const QString accessToken = refreshed->accessToken;
            // Saved before it is handed out, because the reply may have brought a new refresh
            // token that later launches depend on. If the save fails, the call fails, even though
            // an access token was issued.
            m_dependencies.secretStore->save(refreshed->encoded(), QLatin1String(keychainService),
                                             QLatin1String(keychainAccount), this,
                                             [handler, accessToken](SecretStore::SaveResult saved) {
                                                 if (!saved)
                                                     return handler(GoogleDriveError(saved.error()));
                                                 // Checked only after the save, so that a refresh
                                                 // token in the same reply is kept.
                                                 if (accessToken.isEmpty())
                                                     return handler(oauthFailure(Kind::missingAccessToken));
                                                 handler(accessToken);
                                             });
        });
    });
}

// Loads the configuration again instead of using the one from sign-in, so a client id changed
// since then takes effect here. The result is not stored; validAccessToken does that.
void GoogleDriveOAuthService::refreshToken(const GoogleDriveOAuthToken &token, TokenHandler handler)
{
    if (!token.refreshToken || token.refreshToken->isEmpty())
        return handler(oauthFailure(Kind::missingRefreshToken));
    const auto configuration = GoogleDriveOAuthConfiguration::load();
    if (!configuration)
        return handler(GoogleDriveError(configuration.error()));
    FormFields fields{
        {QStringLiteral("client_id"), configuration->clientID},
        {QStringLiteral("refresh_token"), *token.refreshToken},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
    };
    if (configuration->clientSecret)
        fields.append({QStringLiteral("client_secret"), *configuration->clientSecret});
    // The old token goes along so that exchange can fill in what the reply leaves out.
    exchange(m_dependencies.endpoints.token, fields, token, std::move(handler));
}

// Cancels the newest waiting authorization first, so that its redirect cannot bring the account
// back. The local connection is cleared even when the token cannot be loaded or revoked; done is
// called without a test, so it must not be empty.
void GoogleDriveOAuthService::disconnect(bool revoke, std::function<void()> done)
{
    assertMainThread();
    cancelAuthorization();
    if (!revoke)
        return clearLocalConnection(std::move(done));
    loadToken([this, done](GoogleDriveResult<GoogleDriveOAuthToken> stored) {
        if (!stored)
            return clearLocalConnection(done);
        // The refresh token is preferred because it outlives the access token and could be used to
        // obtain new ones.
        const QString revoked = stored->refreshToken ? *stored->refreshToken : stored->accessToken;
        revokeToken(revoked, [this, done] { clearLocalConnection(done); });
    });
}

// Calls done in every case, at once for an empty token and otherwise when the request ends, so
// clearing the local connection may have to wait for the network.
void GoogleDriveOAuthService::revokeToken(const QString &token, std::function<void()> done)
{
    if (token.isEmpty())
        return done();
    // The outcome is ignored: the local connection ends either way.
    postForm(m_dependencies.endpoints.revocation, {{QStringLiteral("token"), token}},
             [done](const Result<QByteArray, GoogleDriveOAuthError> &) { done(); });
}

void GoogleDriveOAuthService::clearLocalConnection(std::function<void()> done)
{
    // The callback takes no result, so the preferences are cleared whether or not an item was
    // there to delete.
    m_dependencies.secretStore->deleteItem(QLatin1String(keychainService), QLatin1String(keychainAccount), this,
                                           [this, done] {
                                               UserDefaults &defaults = UserDefaults::standard();
                                               defaults.removeObject(QLatin1String(lastUsedFolderNameKey));
                                               defaults.removeObject(QLatin1String(lastUsedFolderIDKey));
                                               defaults.removeObject(QLatin1String(lastExportWebURLKey));
                                               // Comes after the other preferences, so that a slot
                                               // on connectedAccountEmailChanged finds the last
                                               // folder and export already forgotten.
                                               setConnectedEmail(QString());
                                               done();
                                           });
}
