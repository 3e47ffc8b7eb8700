/*
 * Words the sign-in failures, loads the OAuth client settings, and converts the token and user
 * info from JSON. Settings come from the bundle first and the environment second, and load() fails
 * only over the client ID. A token makes a round trip through encoded() and decode(), which must
 * use the same keys: if a required key is renamed, data written before no longer decodes. The
 * decoders read their fields first and then ask the reader for an error, so a result is returned
 * only when the reader reports none.
 */
#include "GoogleDriveOAuthModels.h"

#include "Integrations/GoogleDrive/GoogleDriveStrictJson.h"
#include "Platform/BundleInfo.h"
#include "Platform/JsonCodec.h"

#include <QJsonObject>

QString GoogleDriveOAuthError::errorDescription() const
{
    // Only the first two kinds show their message; for the other named kinds, a message that was
    // set is not shown.
    switch (kind) {
    case Kind::authorizationFailed:
    case Kind::networkFailure:
        return message;
    case Kind::missingClientID:
        return QStringLiteral("Google Drive OAuth is not configured. Add a desktop OAuth client ID to "
                              "Config/GoogleDriveOAuth.local.env, then rebuild and relaunch Quillstead.");
    case Kind::unableToOpenBrowser:
        return QStringLiteral("Quillstead could not open the Google sign-in page.");
    case Kind::authorizationCancelled:
        return QStringLiteral("Google Drive sign-in was cancelled.");
    case Kind::invalidCallback:
        return QStringLiteral("Google Drive returned an invalid sign-in response.");
    case Kind::callbackStateMismatch:
        return QStringLiteral("Google Drive sign-in failed because the authorization state did not match.");
    case Kind::missingAuthorizationCode:
        return QStringLiteral("Google Drive did not return an authorization code.");
    case Kind::missingPickedFiles:
        return QStringLiteral("No Google Drive files were selected.");
    case Kind::tokenStorageFailed:
        return QStringLiteral("Quillstead could not store the Google Drive session in the desktop keyring.");
    case Kind::missingRefreshToken:
        return QStringLiteral("Google Drive did not issue a refresh token. Disconnect and sign in again.");
    case Kind::missingAccessToken:
        return QStringLiteral("Google Drive session is missing an access token.");
    }
    return message;
}

namespace {

// A build setting that was not filled in stays as literal text such as "$(NAME)", which must not
// pass for a value.
bool isUnexpandedVariable(const QString &text) { return text.startsWith(QLatin1String("$(")); }

// The bundle value wins unless it is empty or an unexpanded build variable.
QString chosenValue(const char *bundleKey, const char *environmentVariable)
{
    const QString bundled = BundleInfo::value(bundleKey).trimmed();
    if (!bundled.isEmpty() && !isUnexpandedVariable(bundled))
        return bundled;
    // Empty when the variable is unset. An unexpanded text is returned as it stands, so load()
    // tests for it again.
    return qEnvironmentVariable(environmentVariable).trimmed();
}

} // namespace

Result<GoogleDriveOAuthConfiguration, GoogleDriveOAuthError> GoogleDriveOAuthConfiguration::load()
{
    const QString clientID = chosenValue(BundleInfo::GoogleDriveClientIDKey, clientIDEnvironmentVariable);
    const QString secret = chosenValue(BundleInfo::GoogleDriveClientSecretKey, clientSecretEnvironmentVariable);
    // The suffix is tested on whichever source won, so a bundled ID with another ending fails here
    // even if the environment holds a fitting one.
    if (clientID.isEmpty() || isUnexpandedVariable(clientID) || !clientID.endsWith(QLatin1String(clientIDSuffix)))
        return GoogleDriveOAuthError{GoogleDriveOAuthError::Kind::missingClientID, {}};

    GoogleDriveOAuthConfiguration configuration;
    configuration.clientID = clientID;
    // The secret is optional: a blank or unexpanded one is not copied, and loading still succeeds.
    if (!secret.isEmpty() && !isUnexpandedVariable(secret))
        configuration.clientSecret = secret;
    configuration.scopes = {QStringLiteral("openid"), QStringLiteral("email"), QLatin1String(driveFileScope)};
    return configuration;
}

bool GoogleDriveOAuthToken::hasRequiredDriveFileScope() const
{
    // A token that does not state its scope counts as lacking the Drive one.
    if (!scope)
        return false;
    // Whole pieces are compared, so the order of scopes and doubled spaces do not matter, and a
    // longer scope that merely begins with the wanted one does not count.
    const QStringList pieces = scope->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return pieces.contains(QLatin1String(GoogleDriveOAuthConfiguration::driveFileScope), Qt::CaseSensitive);
}

QByteArray GoogleDriveOAuthToken::encoded() const
{
    QJsonObject object;
    object.insert(QStringLiteral("accessToken"), accessToken);
    // An absent optional leaves its key out instead of writing an empty string, which keeps absent
    // and empty apart for decode().
    if (refreshToken)
        object.insert(QStringLiteral("refreshToken"), *refreshToken);
    object.insert(QStringLiteral("tokenType"), tokenType);
    if (scope)
        object.insert(QStringLiteral("scope"), *scope);
    if (idToken)
        object.insert(QStringLiteral("idToken"), *idToken);
    // Written as a number that decode() turns back with the matching JsonCodec call; the two calls
    // must stay a pair.
    object.insert(QStringLiteral("expiresAt"), JsonCodec::referenceSeconds(expiresAt));
    return JsonCodec::compactBytes(object);
}

Result<GoogleDriveOAuthToken, GoogleDriveDecodingError> GoogleDriveOAuthToken::decode(const QByteArray &data)
{
    GoogleDriveDecodingError error;
    const std::optional<QJsonObject> object = GoogleDriveStrictJson::parseObject(data, error);
    if (!object)
        return error;
    GoogleDriveStrictJson json(*object);
    GoogleDriveOAuthToken token;
    token.accessToken = json.requiredString(QStringLiteral("accessToken"));
    token.refreshToken = json.optionalString(QStringLiteral("refreshToken"));
    token.tokenType = json.requiredString(QStringLiteral("tokenType"));
    token.scope = json.optionalString(QStringLiteral("scope"));
    token.idToken = json.optionalString(QStringLiteral("idToken"));
    // The number is converted before the error check, so a date made from a missing or wrong value
    // is dropped with the token below.
    token.expiresAt = JsonCodec::dateFromReferenceSeconds(json.requiredNumber(QStringLiteral("expiresAt")));
    if (json.error())
        return *json.error();
    return token;
}

Result<GoogleDriveUserInfo, GoogleDriveDecodingError> GoogleDriveUserInfo::decode(const QByteArray &data)
{
    GoogleDriveDecodingError error;
    const std::optional<QJsonObject> object = GoogleDriveStrictJson::parseObject(data, error);
    if (!object)
        return error;
    GoogleDriveStrictJson json(*object);
    GoogleDriveUserInfo info;
    // The only key read: a reply without an email still decodes, with info.email absent.
    info.email = json.optionalString(QStringLiteral("email"));
    if (json.error())
        return *json.error();
    return info;
}
