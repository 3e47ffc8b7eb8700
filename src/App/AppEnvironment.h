#pragma once

#include "Views/Window/OpenWindowAction.h"

class AppState;

// What the application object hands to every window it opens: the same
// long-lived stores for all of them, created once on the first window's
// request, and the action that opens or raises another window.
struct AppEnvironment {
    OpenWindowAction openWindow;
    // The workspace store; owned by the application object.
    AppState *appState = nullptr;
};
