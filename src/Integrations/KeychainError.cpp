/*
 * Gives a failed keyring call its text, falling back to the numbered status when the message is
 * empty.
 */
#include "KeychainError.h"

QString KeychainError::errorDescription() const
{
    if (!message.isEmpty())
        return message;
    return QStringLiteral("Keyring operation failed with status %1.").arg(status);
}
