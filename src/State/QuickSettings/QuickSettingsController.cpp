/*
 * Moves a project's look and layout between its workspace state file, the shared user defaults,
 * the preset collections held here and the split pane layout. loadProjectState spreads a stored or
 * default state over them, and captureCurrentState gathers them again for saveProjectState. The
 * appearance itself lives in the user defaults, which applying a preset also writes. The project
 * id and root remembered by a load decide whether a later load is skipped and whether a save may
 * write, so saves do nothing until a project has been loaded.
 */
#include "QuickSettingsController.h"

#include "State/Workspace/AppState.h"
#include "State/Panes/ProjectWorkspaceState.h"
#include "State/Panes/ProjectWorkspaceStateStore.h"
#include "QuickSettingsDefaults.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "State/Settings/SettingsKeyRegistry.h"

#include "Models/Store/Library/ProjectLibraryController.h"

#include "Platform/Diagnostics.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace {

// One switch shared by all panes, beside the separate key each pane has.
const QString glassEnabledKey = QStringLiteral("settings.appearance.quill.enabled");

QString glassKey(const QString &pane)
{
    return QStringLiteral("settings.appearance.quill.") + pane;
}

QString glassOpacityKey(const QString &pane)
{
    return QStringLiteral("settings.appearance.quill.opacity.") + pane;
}

// Pane "binder" with component "red" gives "settings.appearance.binder.background.red". Writing
// and reading both go through here, so the two cannot drift apart.
QString backgroundKey(const QString &pane, const QString &component)
{
    return QStringLiteral("settings.appearance.%1.background.%2").arg(pane, component);
}

QString lockKey(const QString &pane)
{
    return QStringLiteral("settings.layout.lock.") + pane;
}

// The colour is written even when the background is off, so it is still there when the background
// is turned on again.
void writeBackground(UserDefaults &defaults, const QString &pane, bool enabled, const CodableRGBAColor &color)
{
    defaults.setBool(backgroundKey(pane, QStringLiteral("enabled")), enabled);
    defaults.setDouble(backgroundKey(pane, QStringLiteral("red")), color.red);
    defaults.setDouble(backgroundKey(pane, QStringLiteral("green")), color.green);
    defaults.setDouble(backgroundKey(pane, QStringLiteral("blue")), color.blue);
    defaults.setDouble(backgroundKey(pane, QStringLiteral("alpha")), color.alpha);
}

// A stored number as it stands; the fallback when it is absent, not a
// number or not finite (a file cannot hold the latter).
double finiteDouble(const UserDefaults &defaults, const QString &key, double fallback)
{
    const std::optional<double> stored = defaults.doubleValue(key);
    return stored && std::isfinite(*stored) ? *stored : fallback;
}

// Each channel falls back on its own, and alpha falls back to 1.0 whatever the fallback colour
// holds. With only red stored as 0.2 and a black fallback the result is (0.2, 0, 0, 1).
CodableRGBAColor readBackground(const UserDefaults &defaults, const QString &pane, const CodableRGBAColor &fallback)
{
    return {finiteDouble(defaults, backgroundKey(pane, QStringLiteral("red")), fallback.red),
            finiteDouble(defaults, backgroundKey(pane, QStringLiteral("green")), fallback.green),
            finiteDouble(defaults, backgroundKey(pane, QStringLiteral("blue")), fallback.blue),
            finiteDouble(defaults, backgroundKey(pane, QStringLiteral("alpha")), 1.0)};
}

} // namespace

// The collections start as the defaults, so the getters have presets to return before any load.
// The user defaults are not touched here.
QuickSettingsController::QuickSettingsController(QObject *parent)
    : QObject(parent),
      m_binderPresets(QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::binder)),
      m_editorPresets(QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::editor)),
      m_inspectorPresets(QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::inspector))
{
}

std::optional<QuickSettingsPane> QuickSettingsController::openPane() const
{
    assertMainThread();
    return m_openPane;
}

// Signals even when the value is the same, so a load that closes an already closed pane still
// notifies.
void QuickSettingsController::setOpenPane(std::optional<QuickSettingsPane> pane)
{
    assertMainThread();
    m_openPane = pane;
    emit openPaneChanged();
}

const PanePresetCollection &QuickSettingsController::binderPresets() const
{
    assertMainThread();
    return m_binderPresets;
}

const PanePresetCollection &QuickSettingsController::editorPresets() const
{
    assertMainThread();
    return m_editorPresets;
}

const PanePresetCollection &QuickSettingsController::inspectorPresets() const
{
    assertMainThread();
    return m_inspectorPresets;
}

// The inspector shares the final return, which gives the function a result on every path without a
// default case.
const PanePresetCollection &QuickSettingsController::presetCollection(QuickSettingsPane pane) const
{
    switch (pane) {
    case QuickSettingsPane::binder:
        return binderPresets();
    case QuickSettingsPane::editor:
        return editorPresets();
    case QuickSettingsPane::inspector:
        break;
    }
    return inspectorPresets();
}

// Replaces the whole collection and then signals for that pane alone, so a slot already reads the
// new presets. Nothing is written to disk here.
void QuickSettingsController::updatePresetCollection(const PanePresetCollection &collection, QuickSettingsPane pane)
{
    assertMainThread();
    switch (pane) {
    case QuickSettingsPane::binder:
        m_binderPresets = collection;
        emit binderPresetsChanged();
        break;
    case QuickSettingsPane::editor:
        m_editorPresets = collection;
        emit editorPresetsChanged();
        break;
    case QuickSettingsPane::inspector:
        m_inspectorPresets = collection;
        emit inspectorPresetsChanged();
        break;
    }
}

void QuickSettingsController::togglePane(QuickSettingsPane pane)
{
    assertMainThread();
    // With the binder open, toggling the binder closes it, while toggling the editor opens the
    // editor in its place.
    setOpenPane(m_openPane == pane ? std::nullopt : std::optional<QuickSettingsPane>(pane));
}

double QuickSettingsController::appliedStrength(double strength)
{
    // NaN needs its own test because it would pass through both comparisons below unchanged.
    // Otherwise 1.4 becomes 1.0 and 0 becomes 0.1.
    if (std::isnan(strength))
        return 0.1;
    return std::max(std::min(strength, 1.0), 0.1);
}

void QuickSettingsController::apply(const PaneAppearancePreset &preset, QuickSettingsPane pane)
{
    UserDefaults &defaults = UserDefaults::standard();
    const QString name = QuickSettingsPanes::rawValue(pane);
    // The shared switch goes on even for a preset whose own glass is off; that choice is held by
    // the pane's key on the next line.
    defaults.setBool(glassEnabledKey, true);
    defaults.setBool(glassKey(name), preset.quillGlassEnabled);
    defaults.setDouble(glassOpacityKey(name), appliedStrength(preset.quillStrength));
    writeBackground(defaults, name, preset.backgroundEnabled, preset.backgroundColor);
}

void QuickSettingsController::applyPreset(qint64 index, QuickSettingsPane pane)
{
    assertMainThread();
    // A copy is edited and handed back through updatePresetCollection, which is what sends the
    // change signal.
    PanePresetCollection collection = presetCollection(pane);
    // An index outside the list leaves both the settings and the active preset as they were.
    if (index < 0 || index >= collection.presets.size())
        return;
    // The settings are written before the signal goes out, so a slot that reads them finds the new
    // look.
    apply(collection.presets.at(index), pane);
    collection.activeIndex = index;
    updatePresetCollection(collection, pane);
}

const std::optional<QString> &QuickSettingsController::currentProjectRootURL() const
{
    assertMainThread();
    return m_currentProjectRootURL;
}

double QuickSettingsController::normalizedWidth(double width, double standardWidth)
{
    // A width of 2 or less counts as no usable width and gives the standard one, unlike a merely
    // narrow pane, which is raised to 220. With a standard of 288, 0 gives 288 and 150 gives 220.
    if (!std::isfinite(width) || width <= 2)
        return standardWidth;
    return std::min(width <= 220 ? 220 : width, maximumPaneWidth);
}

void QuickSettingsController::loadProjectState(const std::optional<QuillProjectRecord> &project,
                                               SplitPaneLayoutModel *paneLayout, bool force)
{
    assertMainThread();
    // For the project already loaded only the root is refreshed, so presets, look and widths
    // changed since then are not overwritten from the file. Passing force reads it again. Without
    // a project this shortcut is not taken.
    if (!force && project && m_lastHydratedWorkspaceProjectID == project->id) {
        m_currentProjectRootURL = project->rootURL;
        return;
    }
    // Set before the file is read and kept even if that yields nothing, so a project running on
    // default state can still be saved.
    m_lastHydratedWorkspaceProjectID = project ? std::optional<QUuid>(project->id) : std::nullopt;
    m_currentProjectRootURL = project ? std::optional<QString>(project->rootURL) : std::nullopt;

    std::optional<ProjectWorkspaceState> stored;
    if (project)
        stored = ProjectWorkspaceState::read(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
    // The defaults stand in both when there is no project and when its state could not be read.
    const ProjectWorkspaceState state = stored ? *stored : QuickSettingsDefaults::defaultWorkspaceState();

    updatePresetCollection(state.binderPresets, QuickSettingsPane::binder);
    updatePresetCollection(state.editorPresets, QuickSettingsPane::editor);
    updatePresetCollection(state.inspectorPresets, QuickSettingsPane::inspector);
    setOpenPane(std::nullopt);
    // Comes after the preset and pane signals, so a slot run directly by those still reads the
    // previous look from the user defaults.
    applyWorkspaceAppearance(state);

    if (paneLayout) {
        // A hidden pane gets 0 whatever width is stored. A visible one without a stored width gets
        // 288, and a stored 100 is raised to 220.
        paneLayout->setBinderWidth(state.binderVisible ? normalizedWidth(state.binderWidth.value_or(288), 288) : 0);
        // The editor has no hidden state, so it always gets a normalized width.
        paneLayout->setEditorWidth(normalizedWidth(state.editorWidth.value_or(612), 612));
        paneLayout->setInspectorWidth(
            state.inspectorVisible ? normalizedWidth(state.inspectorWidth.value_or(288), 288) : 0);
    }
}

void QuickSettingsController::applyWorkspaceAppearance(const ProjectWorkspaceState &state)
{
    UserDefaults &defaults = UserDefaults::standard();
    const QString binder = QStringLiteral("binder");
    const QString editor = QStringLiteral("editor");
    const QString inspector = QStringLiteral("inspector");
    // These keys are not tied to a project: the values written here replace those of the project
    // shown before.
    defaults.setBool(glassEnabledKey, state.quillGlassEnabled);
    defaults.setBool(glassKey(binder), state.quillGlassBinder);
    defaults.setBool(glassKey(editor), state.quillGlassEditor);
    defaults.setBool(glassKey(inspector), state.quillGlassInspector);
    defaults.setDouble(glassOpacityKey(binder), state.quillGlassOpacityBinder);
    defaults.setDouble(glassOpacityKey(editor), state.quillGlassOpacityEditor);
    defaults.setDouble(glassOpacityKey(inspector), state.quillGlassOpacityInspector);
    writeBackground(defaults, binder, state.binderBackgroundEnabled, state.binderBackgroundColor);
    writeBackground(defaults, editor, state.editorBackgroundEnabled, state.editorBackgroundColor);
    writeBackground(defaults, inspector, state.inspectorBackgroundEnabled, state.inspectorBackgroundColor);
    defaults.setBool(SettingsKeyRegistry::binderVisible, state.binderVisible);
    defaults.setBool(SettingsKeyRegistry::inspectorVisible, state.inspectorVisible);
}

ProjectWorkspaceState QuickSettingsController::captureCurrentState(const AppState &appState, bool binderVisible,
                                                                   bool inspectorVisible,
                                                                   const SplitPaneLayoutModel &paneLayout) const
{
    assertMainThread();
    // The look is read back from the user defaults rather than from the active presets, so a
    // change made to these keys elsewhere is captured too.
    const UserDefaults &defaults = UserDefaults::standard();
    const QString binder = QStringLiteral("binder");
    const QString editor = QStringLiteral("editor");
    const QString inspector = QStringLiteral("inspector");
    const CodableRGBAColor neutral = QuickSettingsDefaults::neutralGray();

    ProjectWorkspaceState state;
    state.selectedFolderID = appState.selectedFolderID();
    state.selectedNoteID = appState.selectedNoteID();
    state.binderPaneNoteID = appState.binderPaneNoteID();
    state.inspectorPaneNoteID = appState.inspectorPaneNoteID();
    // The root counts as selected only when neither a note nor a folder is.
    state.selectedProjectRoot = !state.selectedNoteID && !state.selectedFolderID;
    state.binderVisible = binderVisible;
    state.inspectorVisible = inspectorVisible;
    state.binderLocked = defaults.boolValue(lockKey(binder), false);
    state.editorLocked = defaults.boolValue(lockKey(editor), false);
    state.inspectorLocked = defaults.boolValue(lockKey(inspector), false);
    state.quillGlassEnabled = defaults.boolValue(glassEnabledKey, true);
    state.quillGlassBinder = defaults.boolValue(glassKey(binder), true);
    state.quillGlassEditor = defaults.boolValue(glassKey(editor), true);
    state.quillGlassInspector = defaults.boolValue(glassKey(inspector), true);
    // An absent or non-finite opacity is saved as 0.65; a finite one is taken as it stands,
    // without clamping.
    state.quillGlassOpacityBinder = finiteDouble(defaults, glassOpacityKey(binder), 0.65);
    state.quillGlassOpacityEditor = finiteDouble(defaults, glassOpacityKey(editor), 0.65);
    state.quillGlassOpacityInspector = finiteDouble(defaults, glassOpacityKey(inspector), 0.65);
    state.binderBackgroundEnabled = defaults.boolValue(backgroundKey(binder, QStringLiteral("enabled")), true);
    state.binderBackgroundColor = readBackground(defaults, binder, neutral);
    // The editor differs from the side panes when nothing is stored: its background is off and
    // opaque black, while theirs are on and neutral gray.
    state.editorBackgroundEnabled = defaults.boolValue(backgroundKey(editor, QStringLiteral("enabled")), false);
    state.editorBackgroundColor = readBackground(defaults, editor, {0, 0, 0, 1});
    state.inspectorBackgroundEnabled = defaults.boolValue(backgroundKey(inspector, QStringLiteral("enabled")), true);
    state.inspectorBackgroundColor = readBackground(defaults, inspector, neutral);
    // A hidden pane is saved as 0, so its last width is not kept. If such a state is later loaded
    // as visible, normalizedWidth turns the 0 into 288.
    state.binderWidth = binderVisible ? normalizedWidth(paneLayout.binderWidth(), 288) : 0;
    state.editorWidth = normalizedWidth(paneLayout.editorWidth(), 612);
    state.inspectorWidth = inspectorVisible ? normalizedWidth(paneLayout.inspectorWidth(), 288) : 0;
    state.binderPresets = m_binderPresets;
    state.editorPresets = m_editorPresets;
    state.inspectorPresets = m_inspectorPresets;
    return state;
}

void QuickSettingsController::saveProjectState(const AppState &appState, bool binderVisible, bool inspectorVisible,
                                               const SplitPaneLayoutModel &paneLayout)
{
    assertMainThread();
    // No root means no project is loaded, so there is no folder to write to.
    if (!m_currentProjectRootURL)
        return;
    const std::optional<QuillProjectRecord> &current = appState.currentProject();
    // The app may already be on another project while presets, look and widths still belong to the
    // loaded one. Comparing ids keeps the two from being mixed in one file; with no loaded id the
    // comparison also fails and nothing is written.
    if (!current || current->id != m_lastHydratedWorkspaceProjectID)
        return;
    // The previous file stays; the next save writes again.
    if (const Status saved = ProjectWorkspaceStateStore::save(
            captureCurrentState(appState, binderVisible, inspectorVisible, paneLayout), *m_currentProjectRootURL);
        !saved)
        Diagnostics::printLine(QStringLiteral("[ProjectWorkspaceStateStore] Failed to save workspace state: ")
                               + saved.errorMessage());
}
