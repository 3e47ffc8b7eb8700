/*
 * Reads the variant that carries a Drive failure: a visitor gives its text, and two lookups tell
 * callers whether it holds a given alternative. Each function works on its arguments alone and
 * keeps no state.
 */
#include "GoogleDriveError.h"

namespace {

// std::visit needs a match for each alternative of GoogleDriveError, so a type added to the
// variant needs an overload here too.
struct Describe {
    QString operator()(const GoogleDriveOAuthError &e) const { return e.errorDescription(); }
    QString operator()(const GoogleDriveIntegrationError &e) const { return e.errorDescription(); }
    QString operator()(const KeychainError &e) const { return e.errorDescription(); }
    QString operator()(const GoogleDriveDecodingError &e) const { return e.message; }
    QString operator()(const GoogleDriveListenerError &e) const { return e.message; }
    QString operator()(const GoogleDriveAPIError &e) const { return e.errorDescription(); }
    QString operator()(const GoogleDriveNetworkError &e) const { return e.message; }
    QString operator()(const GoogleDriveFileError &e) const { return e.message; }
    QString operator()(const GoogleDriveDescribedError &e) const { return e.description; }
};

} // namespace

QString errorDescription(const GoogleDriveError &error) { return std::visit(Describe{}, error); }

const GoogleDriveOAuthError *oauthError(const GoogleDriveError &error) { return std::get_if<GoogleDriveOAuthError>(&error); }

bool isCancellation(const GoogleDriveError &error)
{
    // An OAuth error of kind authorizationCancelled is another alternative, so it gives null here
    // and does not count as a cancellation.
    const auto *integration = std::get_if<GoogleDriveIntegrationError>(&error);
    return integration && integration->kind == GoogleDriveIntegrationError::Kind::cancelled;
}

// The message stays empty, so authorizationFailed and networkFailure, whose description is the
// message itself, would show no text.
GoogleDriveError oauthFailure(GoogleDriveOAuthError::Kind kind) { return GoogleDriveOAuthError{kind, {}}; }

QString requestFailedText() { return QStringLiteral("Google Drive request failed."); }
