/*
 * Turns a failure and the operation it interrupted into one sentence for the user.
 * googleDriveUserMessage finds which error type the variant holds and passes API, OAuth and
 * network errors to their own function, which picks by status, kind or code. API and network
 * errors that match nothing end in the operation's fallback sentence, while most OAuth kinds
 * without a case use the error's own description. An API error's message is only searched for
 * words, not returned.
 */
#include "GoogleDriveUserMessages.h"

namespace {

QString offline() { return QStringLiteral("You appear to be offline. Try again when connected."); }
QString sessionExpired() { return QStringLiteral("Google Drive session expired. Please sign in again."); }

// Matches inside longer words and in either case, so "rate" is found in "userRateLimitExceeded".
bool mentions(const QString &text, const char *word)
{
    return text.contains(QLatin1String(word), Qt::CaseInsensitive);
}

} // namespace

QString GoogleDriveUserMessages::accessSentence()
{
    return QStringLiteral("Quillstead only accesses Google Drive when you explicitly import or export. It does not "
                          "sync, scan, monitor, or automatically upload Drive files.");
}

QString GoogleDriveUserMessages::fallbackSentence(GoogleDriveOperation operation)
{
    switch (operation) {
    case GoogleDriveOperation::signIn: return QStringLiteral("Google Drive sign-in failed. Please try again.");
    case GoogleDriveOperation::importFiles: return QStringLiteral("Import failed. No binder item was created.");
    case GoogleDriveOperation::exportFile: return QStringLiteral("Export failed. Your local file was not changed.");
    case GoogleDriveOperation::folderList: return QStringLiteral("Folder choices are unavailable right now.");
    }
    // Reached only by a value outside the enumerators. With no default above, a compiler can warn
    // when a new operation has no sentence.
    return {};
}

QString googleDriveAPIMessage(const GoogleDriveAPIError &error, GoogleDriveOperation operation)
{
    // This kind settles the sentence alone, so the status code is not looked at.
    if (error.kind == GoogleDriveAPIError::Kind::invalidResponse)
        return QStringLiteral("Google Drive returned an unexpected response. Try again.");
    const int status = error.statusCode;
    if (status == 401)
        return sessionExpired();
    if (status == 403) {
        // A 403 stands for two situations that only the message tells apart: "Rate Limit Exceeded"
        // gives the quota sentence, and a text with neither word, even an empty one, gives the
        // permission sentence.
        if (mentions(error.message, "quota") || mentions(error.message, "rate"))
            return QStringLiteral("Google Drive is temporarily quota-limited. Try again later.");
        return QStringLiteral("Quillstead does not have permission to access that Drive item.");
    }
    if (status == 404)
        return QStringLiteral("Google Drive could not find the selected file or folder.");
    if (status == 408 || status == 429)
        return QStringLiteral("Google Drive is temporarily busy. Try again later.");
    if (status >= 500 && status <= 599)
        return QStringLiteral("Google Drive is temporarily unavailable. Try again later.");
    // Statuses without a sentence of their own end here, such as 400; 503 was caught by the range
    // above.
    return GoogleDriveUserMessages::fallbackSentence(operation);
}

QString googleDriveOAuthMessage(const GoogleDriveOAuthError &error, GoogleDriveOperation operation)
{
    using Kind = GoogleDriveOAuthError::Kind;
    switch (error.kind) {
    case Kind::networkFailure:
        // Being offline is recognised by wording alone here. A message with none of these words,
        // such as "timed out", gets the operation's fallback instead.
        if (mentions(error.message, "offline") || mentions(error.message, "internet") || mentions(error.message, "network"))
            return offline();
        return GoogleDriveUserMessages::fallbackSentence(operation);
    case Kind::unableToOpenBrowser: return QStringLiteral("Quillstead could not open the Google sign-in page.");
    case Kind::authorizationCancelled: return QStringLiteral("Google Drive sign-in was cancelled.");
    // A lost token of either sort calls for a new sign-in, so both read the same as a 401.
    case Kind::missingRefreshToken:
    case Kind::missingAccessToken: return sessionExpired();
    // The error's own description is shown and the operation is ignored. A kind added later also
    // lands here until it gets a case.
    default: return error.errorDescription();
    }
}

QString googleDriveNetworkMessage(const GoogleDriveNetworkError &error, GoogleDriveOperation operation)
{
    using Code = GoogleDriveNetworkError::Code;
    switch (error.code) {
    case Code::notConnectedToInternet:
    case Code::networkConnectionLost: return offline();
    case Code::timedOut: return QStringLiteral("Google Drive took too long to respond. Try again.");
    case Code::other: break;
    }
    return GoogleDriveUserMessages::fallbackSentence(operation);
}

QString googleDriveUserMessage(const GoogleDriveError &error, GoogleDriveOperation operation)
{
    // The variant holds one type at a time, so at most one of these tests succeeds and their order
    // does not affect the result.
    if (const auto *api = std::get_if<GoogleDriveAPIError>(&error))
        return googleDriveAPIMessage(*api, operation);
    if (const auto *oauth = std::get_if<GoogleDriveOAuthError>(&error))
        return googleDriveOAuthMessage(*oauth, operation);
    // This type and the next bring finished text, so the operation plays no part.
    if (const auto *integration = std::get_if<GoogleDriveIntegrationError>(&error))
        return integration->errorDescription();
    if (const auto *described = std::get_if<GoogleDriveDescribedError>(&error))
        return described->description;
    if (const auto *network = std::get_if<GoogleDriveNetworkError>(&error))
        return googleDriveNetworkMessage(*network, operation);
    // File-system, decoding, keyring and listener failures.
    return GoogleDriveUserMessages::fallbackSentence(operation);
}
