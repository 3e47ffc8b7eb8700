/*
 * Keeps a table from settings pane to the function that builds its page. The shared table is
 * filled on the first call to standard and handed out as const, so its users can look builders up
 * but not add any.
 */
#include "SettingsPaneRegistry.h"

#include "Views/Settings/Panes/AppearanceSettingsPane.h"
#include "Views/Settings/Panes/BinderNavigationSettingsPane.h"
#include "Views/Settings/Panes/EditorSettingsPane.h"
#include "Views/Settings/Panes/GeneralSettingsPane.h"
#include "Views/Settings/Panes/MainToolbarSettingsView.h"
#include "Views/Settings/Panes/ShortcutsSettingsPane.h"
#include "Views/Settings/Panes/TagsSettingsPane.h"
#include "Views/Settings/Panes/TeleprompterSettingsView.h"

const SettingsPaneRegistry &SettingsPaneRegistry::standard()
{
    // Integrations is not registered, so asking for its builder gives an empty function.
    static const SettingsPaneRegistry registry = [] {
        SettingsPaneRegistry panes;
        panes.registerPane(SettingsPane::appearance, &AppearanceSettingsPane::build);
        panes.registerPane(SettingsPane::general, &GeneralSettingsPane::build);
        panes.registerPane(SettingsPane::editor, &EditorSettingsPane::build);
        panes.registerPane(SettingsPane::binder, &BinderNavigationSettingsPane::build);
        panes.registerPane(SettingsPane::tags, &TagsSettingsPane::build);
        panes.registerPane(SettingsPane::shortcuts, &ShortcutsSettingsPane::build);
        panes.registerPane(SettingsPane::toolbar, &MainToolbarSettingsView::build);
        panes.registerPane(SettingsPane::teleprompter, &TeleprompterSettingsView::build);
        return panes;
    }();
    return registry;
}

void SettingsPaneRegistry::registerPane(SettingsPane pane, Builder builder)
{
    // Registering a pane a second time replaces its earlier builder.
    m_builders[pane] = std::move(builder);
}

SettingsPaneRegistry::Builder SettingsPaneRegistry::builder(SettingsPane pane) const
{
    // Callers must test the result before calling it, since calling an empty std::function throws.
    const auto found = m_builders.find(pane);
    return found == m_builders.end() ? Builder() : found->second;
}
