#pragma once

#include "State/Appearance/CodableRGBAColor.h"
#include "State/Appearance/PanePresetCollection.h"
#include "State/QuickSettings/QuickSettingsPane.h"

#include "Platform/Result.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// How a project's main window looked when it was last used: the binder
// selection, the notes in the side panes, pane visibility, locks, glass and
// backgrounds, widths and presets. Kept as "workspace-state.json" in the
// project's data folder; quick settings write it, and the workspace store
// reads the selection back when it opens the project.
struct ProjectWorkspaceState {
    std::optional<QUuid> selectedFolderID;
    std::optional<QUuid> selectedNoteID;
    std::optional<QUuid> binderPaneNoteID;
    std::optional<QUuid> inspectorPaneNoteID;
    // No note and no folder is selected.
    bool selectedProjectRoot = true;
    bool binderVisible = true;
    bool inspectorVisible = true;
    bool binderLocked = false;
    bool editorLocked = false;
    bool inspectorLocked = false;
    bool quillGlassEnabled = true;
    bool quillGlassBinder = true;
    bool quillGlassEditor = true;
    bool quillGlassInspector = true;
    double quillGlassOpacityBinder = 0.65;
    double quillGlassOpacityEditor = 0.65;
    double quillGlassOpacityInspector = 0.65;
    bool binderBackgroundEnabled = true;
    CodableRGBAColor binderBackgroundColor;
    bool editorBackgroundEnabled = true;
    CodableRGBAColor editorBackgroundColor;
    bool inspectorBackgroundEnabled = true;
    CodableRGBAColor inspectorBackgroundColor;
    std::optional<QuickSettingsPane> openQuickSettingsPane;
    // 0 for a hidden side pane.
    std::optional<double> binderWidth;
    std::optional<double> editorWidth;
    std::optional<double> inspectorWidth;
    PanePresetCollection binderPresets;
    PanePresetCollection editorPresets;
    PanePresetCollection inspectorPresets;

    static constexpr auto fileName = "workspace-state.json";
    // Presets with their colours and pane sizes: a few kilobytes. Anything
    // this large is not one of ours and is not read.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    bool operator==(const ProjectWorkspaceState &other) const = default;

    // Absent optionals write no key.
    QJsonObject toJson() const;
    // Unknown keys are ignored; a missing or null optional is absent. A
    // missing required key, a value of the wrong type or an unknown pane name
    // fails the whole state.
    static Result<ProjectWorkspaceState> fromJson(const QJsonObject &object);
    // The state in a project's data folder; absent when the file is missing,
    // unreadable or does not decode.
    static std::optional<ProjectWorkspaceState> read(const QString &projectDataDirectory);
};
