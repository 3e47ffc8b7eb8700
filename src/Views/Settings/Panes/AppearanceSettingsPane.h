#pragma once

class QString;
class QWidget;
struct SettingsPaneStores;

// The "Appearance" page: the Theme Studio, then the look of the workspace in
// six sections, every control bound to its appearance preference.
namespace AppearanceSettingsPane {

QWidget *build(const SettingsPaneStores &stores);

// The Global Look caption for the master glass switch.
QString globalLookCaption(bool quillGlassEnabled);

// Each writes its keys' declared defaults, in a fixed order; nothing is removed.
void resetBackdrop();
void resetDocumentSurface();
void resetToolbarColors();

} // namespace AppearanceSettingsPane
