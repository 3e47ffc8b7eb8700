#pragma once

#include "State/Appearance/CodableRGBAColor.h"
#include "State/Appearance/PaneAppearancePreset.h"
#include "State/Appearance/PanePresetCollection.h"
#include "QuickSettingsPane.h"

struct ProjectWorkspaceState;

// The built-in colours, presets and workspace state of quick settings.
namespace QuickSettingsDefaults {

// The application's window colour now, which follows the applied theme.
CodableRGBAColor neutralGray();
CodableRGBAColor warmTan();
CodableRGBAColor amber();
CodableRGBAColor coolBlue();
CodableRGBAColor pitchBlack();
CodableRGBAColor paperWhite();

// The default preset at an index, with a fresh id: "Glass 10%", "Glass 65%",
// "Glass 100%", "Black Tint", and "Classic" for every other index.
PaneAppearancePreset defaultPreset(QuickSettingsPane pane, int index);
// The five default presets with "Glass 65%" active.
PanePresetCollection defaultPresetCollection(QuickSettingsPane pane);
// What a project without a readable state file gets; fresh preset ids each call.
ProjectWorkspaceState defaultWorkspaceState();

} // namespace QuickSettingsDefaults
