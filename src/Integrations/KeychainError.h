#pragma once

#include <QString>

// A failed keyring call. status is the keyring library's error code
// (QKeychain::Error), or -1 when that library could not be loaded; message
// is the library's own text for it, if any.
struct KeychainError {
    int status = 0;
    QString message;

    // The library's message, or "Keyring operation failed with status N.".
    QString errorDescription() const;
};
