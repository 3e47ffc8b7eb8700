#pragma once

#include "Views/Window/OpenWindowAction.h"

class AppState;
class MainToolbarStore;
class NetworkServices;
class QuickSettingsController;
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
    // The update check and the Drive commands' sign-in and client; absent in
    // views built without them.
    NetworkServices *network = nullptr;
};
