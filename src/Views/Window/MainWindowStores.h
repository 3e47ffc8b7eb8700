#pragma once

#include "Views/Window/OpenWindowAction.h"

class AppState;
class GoogleDriveAPIClient;
class GoogleDriveOAuthService;
class MainToolbarStore;
class QuickSettingsController;
class QuillsteadUpdateManager;
class QuillsteadProjectSearchModel;
class SplitPaneLayoutModel;
class TeleprompterController;

// The long-lived stores a main document window shows, shared by every main
// window, and the action that opens the other windows.
struct MainWindowStores {
    AppState *appState = nullptr;
    QuillsteadProjectSearchModel *projectSearch = nullptr;
    SplitPaneLayoutModel *paneLayout = nullptr;
    QuickSettingsController *quickSettings = nullptr;
    OpenWindowAction openWindow;
    TeleprompterController *teleprompter = nullptr;
    MainToolbarStore *toolbarStore = nullptr;
    // Absent in views built without one.
    QuillsteadUpdateManager *updateManager = nullptr;
    // The Drive sign-in and REST client the Drive commands use.
    GoogleDriveOAuthService *googleDrive = nullptr;
    GoogleDriveAPIClient *googleDriveClient = nullptr;
};
