/*
 * Loads a project's saved workspace state into the window and saves it again as the user works.
 * sceneShown() runs loadStep() and then observe(), which records current values and connects the
 * change signals. Each handler compares the new value with the recorded one, so a signal without a
 * real change writes nothing. Saves go through persistQuickSettingsState(), which
 * m_canPersistWorkspaceState holds shut from the start of a load until allowPersisting() or the
 * quit opens it.
 */
#include "WorkspaceStatePersistence.h"

#include "Platform/ApplicationTermination.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "State/Teleprompter/TeleprompterController.h"

#include <QTimer>

namespace {

// No open project maps to nullopt, so opening the first project and closing the last one both
// compare as a change of project.
std::optional<QUuid> projectID(const AppState &appState)
{
    return appState.currentProject() ? std::optional<QUuid>(appState.currentProject()->id) : std::nullopt;
}

} // namespace

WorkspaceStatePersistence::WorkspaceStatePersistence(AppState *appState, SplitPaneLayoutModel *paneLayout,
                                                     QuickSettingsController *quickSettings, QObject *parent,
                                                     TeleprompterController *teleprompter)
    : QObject(parent), m_appState(appState), m_paneLayout(paneLayout), m_quickSettings(quickSettings),
      m_teleprompter(teleprompter)
{
}

void WorkspaceStatePersistence::sceneShown()
{
    // A call that comes before the three needed objects exist returns without setting m_shown, so
    // a later call can still do the load.
    assertMainThread();
    if (m_shown || !m_appState || !m_paneLayout || !m_quickSettings)
        return;
    m_shown = true;
    // The load comes before observe(), so the values it puts in place become the recorded baseline
    // and are not taken for changes by the user.
    loadStep(false);
    observe();
}

void WorkspaceStatePersistence::observe()
{
    AppState *appState = m_appState;
    SplitPaneLayoutModel *layout = m_paneLayout;
    QuickSettingsController *quickSettings = m_quickSettings;

    // Change observers only act on a real change, never on the first value.
    m_projectID = projectID(*appState);
    m_selectedNoteID = appState->selectedNoteID();
    m_selectedFolderID = appState->selectedFolderID();
    m_binderPaneNoteID = appState->binderPaneNoteID();
    m_inspectorPaneNoteID = appState->inspectorPaneNoteID();
    m_binderVisible = SettingsKeyRegistry::boolValue(SettingsKeyRegistry::binderVisible);
    m_inspectorVisible = SettingsKeyRegistry::boolValue(SettingsKeyRegistry::inspectorVisible);
    m_openPane = quickSettings->openPane();
    m_binderPresets = quickSettings->binderPresets();
    m_editorPresets = quickSettings->editorPresets();
    m_inspectorPresets = quickSettings->inspectorPresets();
    m_binderWidth = layout->binderWidth();
    m_editorWidth = layout->editorWidth();
    m_inspectorWidth = layout->inspectorWidth();

    connect(appState, &AppState::currentProjectChanged, this, [this] {
        const std::optional<QUuid> current = projectID(*m_appState);
        // The signal can arrive while the same project stays open. Reloading then would suspend
        // saving and replace the current state for nothing, so only a different id goes on.
        if (current == m_projectID)
            return;
        m_projectID = current;
        loadStep(true);
    });
    connect(appState, &AppState::selectedNoteIDChanged, this,
            [this] { persistWhenChanged(m_selectedNoteID, m_appState->selectedNoteID()); });
    connect(appState, &AppState::selectedFolderIDChanged, this,
            [this] { persistWhenChanged(m_selectedFolderID, m_appState->selectedFolderID()); });
    connect(appState, &AppState::binderPaneNoteIDChanged, this,
            [this] { persistWhenChanged(m_binderPaneNoteID, m_appState->binderPaneNoteID()); });
    connect(appState, &AppState::inspectorPaneNoteIDChanged, this,
            [this] { persistWhenChanged(m_inspectorPaneNoteID, m_appState->inspectorPaneNoteID()); });

    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        // Compares with the last seen value and takes the member by reference, so one helper
        // serves both panes and updates the right record.
        const auto visibilityChanged = [this](const QString &visibilityKey, bool &last) {
            const bool current = SettingsKeyRegistry::boolValue(visibilityKey);
            if (current == last)
                return;
            last = current;
            persistQuickSettingsState();
        };
        if (key == SettingsKeyRegistry::binderVisible)
            visibilityChanged(SettingsKeyRegistry::binderVisible, m_binderVisible);
        else if (key == SettingsKeyRegistry::inspectorVisible)
            visibilityChanged(SettingsKeyRegistry::inspectorVisible, m_inspectorVisible);
        else if (key.startsWith(QLatin1String("settings.layout.lock.")))
            syncPaneLockStateIntoLayoutModel();
    });

    connect(quickSettings, &QuickSettingsController::openPaneChanged, this, [this] {
        if (m_quickSettings->openPane() == m_openPane)
            return;
        m_openPane = m_quickSettings->openPane();
        persistQuickSettingsState();
    });
    // Builds one handler per pane. The inner lambda captures `last` by reference, which stays
    // valid after this factory returns because it refers to a member of this object, and the
    // connections end with this object.
    const auto presetsChanged = [this](PanePresetCollection &last, QuickSettingsPane pane) {
        return [this, &last, pane] {
            const PanePresetCollection &current = m_quickSettings->presetCollection(pane);
            if (current == last)
                return;
            last = current;
            persistQuickSettingsState();
        };
    };
    connect(quickSettings, &QuickSettingsController::binderPresetsChanged, this,
            presetsChanged(m_binderPresets, QuickSettingsPane::binder));
    connect(quickSettings, &QuickSettingsController::editorPresetsChanged, this,
            presetsChanged(m_editorPresets, QuickSettingsPane::editor));
    connect(quickSettings, &QuickSettingsController::inspectorPresetsChanged, this,
            presetsChanged(m_inspectorPresets, QuickSettingsPane::inspector));

    // The same pattern for widths, with a pointer to the getter, so the handler reads the model at
    // the time of the signal. The comparison is exact: even a fraction of a pixel counts as a
    // change.
    const auto widthChanged = [this](double &last, double (SplitPaneLayoutModel::*read)() const) {
        return [this, &last, read] {
            const double current = (m_paneLayout->*read)();
            if (current == last)
                return;
            last = current;
            persistQuickSettingsState();
        };
    };
    connect(layout, &SplitPaneLayoutModel::binderWidthChanged, this,
            widthChanged(m_binderWidth, &SplitPaneLayoutModel::binderWidth));
    connect(layout, &SplitPaneLayoutModel::editorWidthChanged, this,
            widthChanged(m_editorWidth, &SplitPaneLayoutModel::editorWidth));
    connect(layout, &SplitPaneLayoutModel::inspectorWidthChanged, this,
            widthChanged(m_inspectorWidth, &SplitPaneLayoutModel::inspectorWidth));

    // The quit's will-terminate step runs while this window is still open.
    // A selection made before saving was allowed (a note clicked as the
    // window came up, then quit) is written then rather than lost.
    connect(&ApplicationTermination::shared(), &ApplicationTermination::willTerminate, this, [this] {
        // Opens the gate only for a pending selection change. If just widths or visibility moved
        // during the suspension, the gate stays shut and the save below returns without writing.
        if (m_changedWhileSuspended)
            m_canPersistWorkspaceState = true;
        persistQuickSettingsState();
    });
    NotificationCenter::defaultCenter().addObserver(AppCommandEvents::splitLayoutRestored, this,
                                                    [this](const Notification &) { allowPersisting(); });
}

void WorkspaceStatePersistence::persistWhenChanged(std::optional<QUuid> &last, const std::optional<QUuid> &current)
{
    // The signal may repeat a value already recorded; two empty ids also compare equal.
    if (last == current)
        return;
    // Recorded even while saving is suspended, so the same selection is not counted again
    // afterwards. The save below then does nothing, and the flag makes allowPersisting() catch up.
    last = current;
    // Widths and visibility settle while saving is suspended; a selection is the user's.
    if (!m_canPersistWorkspaceState)
        m_changedWhileSuspended = true;
    persistQuickSettingsState();
}

void WorkspaceStatePersistence::loadStep(bool force)
{
    // Saving is shut off before anything loads, because loading changes presets and widths whose
    // signals would otherwise write a half-loaded state back. Clearing the flag drops a pending
    // change that belonged to the project before the switch.
    m_canPersistWorkspaceState = false;
    m_changedWhileSuspended = false;
    m_quickSettings->loadProjectState(m_appState->currentProject(), m_paneLayout, force);
    if (m_teleprompter)
        m_teleprompter->loadLibrary(m_appState->currentProjectRootURL());
    // Done after the project state has loaded, so the lock settings have the last word on the
    // layout model.
    syncPaneLockStateIntoLayoutModel();
    schedulePersistenceUnlock();
}

void WorkspaceStatePersistence::syncPaneLockStateIntoLayoutModel()
{
    if (!m_paneLayout)
        return;
    m_paneLayout->setBinderLocked(SettingsKeyRegistry::boolValue(SettingsKeyRegistry::binderLocked));
    m_paneLayout->setEditorLocked(SettingsKeyRegistry::boolValue(SettingsKeyRegistry::editorLocked));
    m_paneLayout->setInspectorLocked(SettingsKeyRegistry::boolValue(SettingsKeyRegistry::inspectorLocked));
}

void WorkspaceStatePersistence::schedulePersistenceUnlock()
{
    // Each load takes a new number, and a timer acts only if its number is still the latest. With
    // loads at 0 ms and 600 ms, the first timer fires at 1000 ms, finds 2 instead of 1 and does
    // nothing; saving resumes at 1600 ms.
    const qint64 generation = ++m_persistenceUnlockGeneration;
    QTimer::singleShot(persistenceUnlockDelayMs, this, [this, generation] {
        // The second test covers a restored split layout having already opened the gate before the
        // delay ran out.
        if (m_persistenceUnlockGeneration == generation && !m_canPersistWorkspaceState)
            allowPersisting();
    });
}

void WorkspaceStatePersistence::allowPersisting()
{
    // Both the timer and the layout notification lead here, and whichever comes second finds
    // nothing left to do.
    if (m_canPersistWorkspaceState)
        return;
    m_canPersistWorkspaceState = true;
    // The flag is cleared as it is read, so a selection held back during the suspension is written
    // once. The gate must be open by now or the save would return early.
    if (std::exchange(m_changedWhileSuspended, false))
        persistQuickSettingsState();
}

void WorkspaceStatePersistence::persistQuickSettingsState()
{
    // The pointers are QPointers that turn null when their object is destroyed, so a late signal,
    // as during shutdown, ends here instead of reaching a dead object.
    if (!m_canPersistWorkspaceState || !m_appState || !m_paneLayout || !m_quickSettings)
        return;
    m_quickSettings->saveProjectState(*m_appState, SettingsKeyRegistry::boolValue(SettingsKeyRegistry::binderVisible),
                                      SettingsKeyRegistry::boolValue(SettingsKeyRegistry::inspectorVisible),
                                      *m_paneLayout);
}
