#pragma once

#include "Integrations/GoogleDrive/GoogleDriveOAuthModels.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Proof Key for Code Exchange (S256) and the state value of one authorization.
namespace GoogleDrivePKCE {

// Fills the buffer with secure random bytes; false when the source failed.
using RandomSource = std::function<bool(QByteArray &buffer)>;

// The system's secure generator.
bool systemRandomBytes(QByteArray &buffer);

// 43 base64url characters from 32 random bytes; authorizationFailed when the
// random source fails.
Result<QString, GoogleDriveOAuthError> verifier(const RandomSource &random = systemRandomBytes);

// base64url SHA-256 of the verifier's UTF-8 bytes.
QString challenge(const QString &verifier);

// 32 upper-case hex digits of a fresh random UUID.
QString state();

} // namespace GoogleDrivePKCE
