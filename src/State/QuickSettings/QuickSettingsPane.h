#pragma once

#include <QString>

#include <array>
#include <optional>

// One of the main window's three panes, as quick settings and the workspace
// state name them. Stored as its raw value.
enum class QuickSettingsPane { binder, editor, inspector };

namespace QuickSettingsPanes {

inline constexpr std::array<QuickSettingsPane, 3> allCases{QuickSettingsPane::binder, QuickSettingsPane::editor,
                                                           QuickSettingsPane::inspector};

QString rawValue(QuickSettingsPane pane);
// Exact, case-sensitive match of a raw value.
std::optional<QuickSettingsPane> fromRawValue(const QString &text);

} // namespace QuickSettingsPanes
