#include "SettingsPaneRegistry.h"

#include "GeneralSettingsPane.h"

const SettingsPaneRegistry &SettingsPaneRegistry::standard()
{
    static const SettingsPaneRegistry registry = [] {
        SettingsPaneRegistry panes;
        panes.registerPane(SettingsPane::general, &GeneralSettingsPane::build);
        return panes;
    }();
    return registry;
}

void SettingsPaneRegistry::registerPane(SettingsPane pane, Builder builder)
{
    m_builders[pane] = std::move(builder);
}

SettingsPaneRegistry::Builder SettingsPaneRegistry::builder(SettingsPane pane) const
{
    const auto found = m_builders.find(pane);
    return found == m_builders.end() ? Builder() : found->second;
}
