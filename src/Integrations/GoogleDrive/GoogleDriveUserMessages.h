#pragma once

#include "Integrations/GoogleDrive/GoogleDriveError.h"

// What a Drive message is about; each has the sentence used when nothing
// more specific is known of an error.
enum class GoogleDriveOperation { signIn, importFiles, exportFile, folderList };

// The one short sentence a Drive workflow shows for a failure. Pure: they
// read only their arguments, and never show a server's own message.
namespace GoogleDriveUserMessages {

// Ends every information alert of the Drive workflows.
QString accessSentence();
QString fallbackSentence(GoogleDriveOperation operation);

} // namespace GoogleDriveUserMessages

QString googleDriveUserMessage(const GoogleDriveError &error, GoogleDriveOperation operation);
QString googleDriveAPIMessage(const GoogleDriveAPIError &error, GoogleDriveOperation operation);
QString googleDriveOAuthMessage(const GoogleDriveOAuthError &error, GoogleDriveOperation operation);
QString googleDriveNetworkMessage(const GoogleDriveNetworkError &error, GoogleDriveOperation operation);
