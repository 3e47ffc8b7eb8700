#pragma once

#include "Views/Window/MainWindowStores.h"
#include "Views/Window/OpenWindowAction.h"

class AppState;
class MainToolbarStore;
class NetworkServices;
class QuickSettingsController;
class QuillsteadProjectSearchModel;
class SplitPaneLayoutModel;
class TeleprompterController;

// What the application object hands to every window it opens: the same
// long-lived stores for all of them, created once on the first window's
// request, and the action that opens or raises another window. The stores
// are owned by the application object.
struct AppEnvironment {
    OpenWindowAction openWindow;
    // The workspace store.
    AppState *appState = nullptr;
    QuillsteadProjectSearchModel *projectSearch = nullptr;
    SplitPaneLayoutModel *paneLayout = nullptr;
    QuickSettingsController *quickSettings = nullptr;
    TeleprompterController *teleprompter = nullptr;
    MainToolbarStore *toolbarStore = nullptr;
    // Handed to main windows only.
    NetworkServices *network = nullptr;

    MainWindowStores mainWindowStores() const
    {
        return {appState, projectSearch, paneLayout, quickSettings, openWindow, teleprompter, toolbarStore, network};
    }
};
