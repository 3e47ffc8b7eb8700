// Google Drive and the update check, built as a library of their own with Qt
// Network (NetworkServices loads it on first use).
#include "Integrations/GoogleDrive/GoogleDriveAPIClient.h"
#include "Integrations/GoogleDrive/GoogleDriveOAuthService.h"
#include "State/Updates/QuillsteadUpdateManager.h"
#include "State/Updates/QuillsteadUpdateService.h"

extern "C" Q_DECL_EXPORT GoogleDriveAccount *quillsteadGoogleDriveAccount(SecretStore *secretStore, QObject *parent)
{
    GoogleDriveOAuthService::Dependencies dependencies;
    dependencies.secretStore = secretStore;
    return new GoogleDriveOAuthService(dependencies, parent);
}

extern "C" Q_DECL_EXPORT GoogleDriveFiles *quillsteadGoogleDriveFiles(QObject *parent)
{
    return new GoogleDriveAPIClient({}, parent);
}

extern "C" Q_DECL_EXPORT QuillsteadUpdateChecker *quillsteadUpdateChecker(const QUrl &manifestURL, QObject *parent)
{
    const QUrl feed = manifestURL.isEmpty() ? QuillsteadUpdateService::defaultManifestURL() : manifestURL;
    return new QuillsteadUpdateManager(feed, parent);
}
