#pragma once

#include "State/Appearance/PanePresetCollection.h"
#include "QuickSettingsPane.h"

#include "Models/Store/Library/QuillProjectRecord.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class AppState;
class SplitPaneLayoutModel;
struct ProjectWorkspaceState;

// The live quick-settings state of the main window: the open pane panel and
// the three preset collections. It carries a project's stored look into the
// preferences and the pane widths when the main window loads the project, and
// captures the live state into the project's workspace-state file when the
// main window asks. It observes nothing and never saves by itself.
class QuickSettingsController final : public QObject {
    Q_OBJECT
public:
    explicit QuickSettingsController(QObject *parent = nullptr);

    std::optional<QuickSettingsPane> openPane() const;
    void setOpenPane(std::optional<QuickSettingsPane> pane);
    const PanePresetCollection &binderPresets() const;
    const PanePresetCollection &editorPresets() const;
    const PanePresetCollection &inspectorPresets() const;
    const PanePresetCollection &presetCollection(QuickSettingsPane pane) const;
    void updatePresetCollection(const PanePresetCollection &collection, QuickSettingsPane pane);
    // Opens the pane's panel, or closes it when it is the one open.
    void togglePane(QuickSettingsPane pane);
    // Writes the preset at `index` of the pane's collection into the pane's
    // preferences and makes it the active one; an index out of range does
    // nothing.
    void applyPreset(qint64 index, QuickSettingsPane pane);

    // The root of the project whose state was loaded last; saves go there.
    const std::optional<QString> &currentProjectRootURL() const;

    // Applies the project's stored look (the defaults when it has no readable
    // state, or for no project) to the controller, the preferences and, when
    // given, the pane widths. Without `force`, loading the project loaded last
    // again only refreshes the root.
    void loadProjectState(const std::optional<QuillProjectRecord> &project, SplitPaneLayoutModel *paneLayout, bool force);
    // The live state as it would be saved; the open panel is never stored.
    ProjectWorkspaceState captureCurrentState(const AppState &appState, bool binderVisible, bool inspectorVisible,
                                              const SplitPaneLayoutModel &paneLayout) const;
    // Captures and writes the state of the project loaded last; nothing
    // without one, or while `appState` already shows another project (a save
    // that slips in between a project switch and its load).
    void saveProjectState(const AppState &appState, bool binderVisible, bool inspectorVisible,
                          const SplitPaneLayoutModel &paneLayout);

    // A pane width as stored and loaded: at most 2 (or not a number) stands
    // for the standard width, anything else is held to 220…10,000.
    static double normalizedWidth(double width, double standardWidth);
    static constexpr double maximumPaneWidth = 10000;
    // A preset's glass strength as applied: at most 1, at least 0.1.
    static double appliedStrength(double strength);

signals:
    void openPaneChanged();
    void binderPresetsChanged();
    void editorPresetsChanged();
    void inspectorPresetsChanged();

private:
    void applyWorkspaceAppearance(const ProjectWorkspaceState &state);
    static void apply(const PaneAppearancePreset &preset, QuickSettingsPane pane);

    std::optional<QuickSettingsPane> m_openPane;
    PanePresetCollection m_binderPresets;
    PanePresetCollection m_editorPresets;
    PanePresetCollection m_inspectorPresets;
    std::optional<QString> m_currentProjectRootURL;
    std::optional<QUuid> m_lastHydratedWorkspaceProjectID;
};
