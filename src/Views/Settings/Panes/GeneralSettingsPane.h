#pragma once

class QString;
class QWidget;
struct SettingsPaneStores;

// The "Workspace & Windows" page: what opens at launch, and autosave.
namespace GeneralSettingsPane {

QWidget *build(const SettingsPaneStores &stores);
// "Auto-save delay": a slider over 0.5…10 s in steps of 0.1, disabled while
// autosave is off, and the stored value as "%.1fs".
QWidget *autosaveDelayRow();
// The delay label of a stored value; "—" when it is not a number or infinite.
QString delayLabel(double seconds);

} // namespace GeneralSettingsPane
