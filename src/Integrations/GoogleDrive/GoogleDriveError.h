#pragma once

#include "Integrations/GoogleDrive/GoogleDriveAPIModels.h"
#include "Integrations/GoogleDrive/GoogleDriveIntegrationModels.h"
#include "Integrations/GoogleDrive/GoogleDriveOAuthModels.h"
#include "Integrations/KeychainError.h"
#include "Platform/Result.h"

#include <variant>

// The loopback listener could not be opened; the message is the socket layer's.
struct GoogleDriveListenerError {
    QString message;
};

// Any failure of the Drive integration. Callers word it for the user by its
// kind (std::get_if), and show errorDescription() where a kind has no wording.
using GoogleDriveError =
    std::variant<GoogleDriveOAuthError, GoogleDriveIntegrationError, KeychainError, GoogleDriveDecodingError,
                 GoogleDriveListenerError, GoogleDriveAPIError, GoogleDriveNetworkError, GoogleDriveFileError,
                 GoogleDriveDescribedError>;

QString errorDescription(const GoogleDriveError &error);

// The OAuth error it holds, or null when it holds another type.
const GoogleDriveOAuthError *oauthError(const GoogleDriveError &error);
// True for the user's own refusal or Cancel, which ends a workflow silently.
bool isCancellation(const GoogleDriveError &error);

// An OAuth failure of that kind with no detail of its own.
GoogleDriveError oauthFailure(GoogleDriveOAuthError::Kind kind);
// What a Drive or sign-in request that failed without a reason of its own says.
QString requestFailedText();

template <typename T>
using GoogleDriveResult = Result<T, GoogleDriveError>;
