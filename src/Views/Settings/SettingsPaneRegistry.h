#pragma once

#include "SettingsPane.h"

#include <functional>
#include <map>

class AppState;
class MainToolbarStore;
class QWidget;
class TeleprompterController;

// The long-lived stores a settings page may need, handed to its builder.
struct SettingsPaneStores {
    AppState *appState = nullptr;
    TeleprompterController *teleprompter = nullptr;
    MainToolbarStore *toolbarStore = nullptr;
};

// Which page each settings pane shows. The window asks it once per pane, the
// first time the pane is shown; a pane without a builder gets an empty page.
class SettingsPaneRegistry {
public:
    using Builder = std::function<QWidget *(const SettingsPaneStores &)>;

    // Every page the application has, registered in one place.
    static const SettingsPaneRegistry &standard();

    void registerPane(SettingsPane pane, Builder builder);
    // Empty when the pane has none.
    Builder builder(SettingsPane pane) const;

private:
    std::map<SettingsPane, Builder> m_builders;
};
