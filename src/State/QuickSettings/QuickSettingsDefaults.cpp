/*
 * Builds the fallback look of the quick settings from small parts. Base colours feed the presets,
 * five presets make up a pane's collection, and the workspace state takes one collection per pane
 * together with background colours and widths. Nothing is cached, so two results differ in their
 * preset ids even when their looks agree.
 */
#include "QuickSettingsDefaults.h"

#include "State/Panes/ProjectWorkspaceState.h"

#include <QGuiApplication>
#include <QPalette>

namespace QuickSettingsDefaults {

CodableRGBAColor neutralGray()
{
    // Asked afresh: the application's window colour follows the applied theme,
    // and a project opened after a change of theme takes the new one. Without
    // a GUI application (headless tools) there is no palette to ask.
    return CodableRGBAColor::fromColor(qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                           ? QGuiApplication::palette().color(QPalette::Window)
                                           : QColor(Qt::lightGray));
}

CodableRGBAColor warmTan()
{
    return {0.78, 0.69, 0.56, 1.0};
}

CodableRGBAColor amber()
{
    return {0.74, 0.56, 0.18, 1.0};
}

CodableRGBAColor coolBlue()
{
    return {0.34, 0.52, 0.86, 1.0};
}

CodableRGBAColor pitchBlack()
{
    return {0, 0, 0, 1};
}

CodableRGBAColor paperWhite()
{
    return {1, 1, 1, 1};
}

PaneAppearancePreset defaultPreset(QuickSettingsPane pane, int index)
{
    PaneAppearancePreset preset;
    // Made before the switch because each case assigns a whole new preset; passing preset.id back
    // in carries the id through that assignment.
    preset.id = QUuid::createUuid();
    switch (index) {
    case 0:
        preset = {preset.id, QStringLiteral("Glass 10%"), coolBlue(), true, 0.1, false, neutralGray()};
        break;
    case 1:
        preset = {preset.id, QStringLiteral("Glass 65%"), warmTan(), true, 0.65, false, neutralGray()};
        break;
    case 2:
        preset = {preset.id, QStringLiteral("Glass 100%"), paperWhite(), true, 1.0, false, neutralGray()};
        break;
    case 3:
        preset = {preset.id, QStringLiteral("Black Tint"), pitchBlack(), false, 1.0, true, {0, 0, 0, 0.4}};
        break;
    // Takes index 4 as well as negative and larger ones, so every index yields a preset. This is
    // the one case that depends on the pane.
    default: {
        const bool editor = pane == QuickSettingsPane::editor;
        CodableRGBAColor background = editor ? paperWhite() : neutralGray();
        // The window colour comes from the palette and may carry its own alpha; the background is
        // made opaque whatever the theme supplies.
        background.alpha = 1.0;
        preset = {preset.id, QStringLiteral("Classic"), editor ? paperWhite() : amber(), false, 1.0, true, background};
        break;
    }
    }
    return preset;
}

PanePresetCollection defaultPresetCollection(QuickSettingsPane pane)
{
    PanePresetCollection collection;
    for (int index = 0; index < 5; ++index)
        collection.presets.append(defaultPreset(pane, index));
    // Refers to the order of the loop above: position 1 holds the preset built by case 1.
    collection.activeIndex = 1;
    return collection;
}

ProjectWorkspaceState defaultWorkspaceState()
{
    ProjectWorkspaceState state;
    state.binderBackgroundColor = neutralGray();
    state.editorBackgroundColor = paperWhite();
    state.inspectorBackgroundColor = neutralGray();
    state.binderWidth = 288;
    state.editorWidth = 612;
    state.inspectorWidth = 288;
    // Each pane gets its own call, so no two panes share a preset id.
    state.binderPresets = defaultPresetCollection(QuickSettingsPane::binder);
    state.editorPresets = defaultPresetCollection(QuickSettingsPane::editor);
    state.inspectorPresets = defaultPresetCollection(QuickSettingsPane::inspector);
    return state;
}

} // namespace QuickSettingsDefaults
