#pragma once

#include <QString>

// A failed keyring call. status is the keyring library's error code
// (QKeychain::Error); message is the library's own text for it, if any.
struct KeychainError {
    int status = 0;
    QString message;

    // The library's message, or "Keyring operation failed with status N.".
    QString errorDescription() const;
};
