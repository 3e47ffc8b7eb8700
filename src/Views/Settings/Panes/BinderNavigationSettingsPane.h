#pragma once

class QWidget;
struct SettingsPaneStores;

// The "Binder & Navigation" page: the binder column's visibility and width
// lock, its note order and Tags section, the icons-and-titles entry and one
// reset of those four keys.
namespace BinderNavigationSettingsPane {

QWidget *build(const SettingsPaneStores &stores);
// Writes the four binder keys' defaults explicitly, in a fixed order; icons,
// titles and folder order are not touched.
void resetBinderNavigation();

} // namespace BinderNavigationSettingsPane
