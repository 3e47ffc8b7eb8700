#pragma once

#include <QList>
#include <QString>

#include <optional>

// The panes of the settings window, in declaration order. A pane's raw value
// is its title, shown in the sidebar and above its page.
enum class SettingsPane { general, editor, binder, integrations, toolbar, appearance, tags, shortcuts, teleprompter };

namespace SettingsPanes {

QString rawValue(SettingsPane pane);
// The pane titled exactly so (case and spaces count); none for any other text.
std::optional<SettingsPane> fromRawValue(const QString &title);
// The sidebar's symbol name.
QString iconName(SettingsPane pane);
// "settings-pane-" and the title, spaces and "&" as they are.
QString topAnchor(SettingsPane pane);

// The nine panes in declaration order.
const QList<SettingsPane> &allCases();
// The sidebar's eight panes: Integrations is never listed, searched or restored.
QList<SettingsPane> orderedCases();
bool isListed(SettingsPane pane);

} // namespace SettingsPanes
