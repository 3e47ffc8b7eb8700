#pragma once

#include "Views/GoogleDrive/GoogleDriveProgressWindow.h"
#include "Views/GoogleDrive/GoogleDriveRun.h"

#include <QObject>

class NetworkServices;

// Performs the Drive commands of the command bus while the workspace is on
// screen: sign-in, disconnect, import, the two exports and opening the last export. Each starts its own run; nothing cancels a run but its own Cancel.
// (The Drive settings command belongs to the main window's dispatcher.)
class GoogleDriveCommands final : public QObject {
    Q_OBJECT
public:
    GoogleDriveCommands(GoogleDriveServices services, QObject *parent = nullptr);
    // The sign-in and client asked for at the first command, which loads the network library.
    GoogleDriveCommands(AppState *appState, NetworkServices *network, QObject *parent = nullptr);

    // The progress window of the run that showed one last, if it is still there.
    GoogleDriveProgressWindow *latestProgressWindow() const { return m_latestProgress; }

    void signInToGoogleDrive();
    void disconnectGoogleDrive();
    void prepareGoogleDriveImport();
    void prepareGoogleDriveExport(bool pdfOnly);
    // Opens the stored link of the last export when it is an https link; beeps otherwise.
    void openLastGoogleDriveExport();

private:
    void adopt(GoogleDriveRun *run);
    // False, after telling the user why, when the network library does not load.
    bool hasServices();

    GoogleDriveServices m_services;
    QPointer<NetworkServices> m_network;
    QPointer<GoogleDriveProgressWindow> m_latestProgress;
};
