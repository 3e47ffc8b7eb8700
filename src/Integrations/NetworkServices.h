#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class AppModuleLibrary;
class GoogleDriveAccount;
class GoogleDriveFiles;
class QuillsteadUpdateChecker;
class SecretStore;

// Google Drive and the update check. Their code links Qt Network (and with it
// Kerberos, libproxy and TLS), so it is a library of its own beside the app
// ("../lib/quillstead/libquillstead_network.so" from the executable's folder),
// loaded the first time one of them is asked for, never at launch; a program
// that links that code uses it instead. Each is made once, on the first
// request, and owned by this object. Main thread.
class NetworkServices final : public QObject {
public:
    struct Dependencies {
        // Where the Drive sign-in keeps its token; outlives this object.
        SecretStore *secretStore = nullptr;
        // The update feed; empty: the one the app is configured with.
        QUrl manifestURL;
        // Where the services' code comes from; outlives this object. Null:
        // the code the program links, else the app's own library.
        AppModuleLibrary *module = nullptr;
    };

    explicit NetworkServices(Dependencies dependencies, QObject *parent = nullptr);

    // Each null when the library is missing or does not load.
    GoogleDriveAccount *googleDrive();
    GoogleDriveFiles *googleDriveClient();
    QuillsteadUpdateChecker *updateChecker();
    // Why the library is unavailable, as one sentence for the user.
    QString unavailableMessage() const;

private:
    Dependencies m_dependencies;
    GoogleDriveAccount *m_googleDrive = nullptr;
    GoogleDriveFiles *m_googleDriveClient = nullptr;
    QuillsteadUpdateChecker *m_updateChecker = nullptr;
};
