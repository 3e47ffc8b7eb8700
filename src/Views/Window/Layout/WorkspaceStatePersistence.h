#pragma once

#include "State/Appearance/PanePresetCollection.h"
#include "State/QuickSettings/QuickSettingsPane.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>

class AppState;
class QuickSettingsController;
class SplitPaneLayoutModel;
class TeleprompterController;

// Keeps the open project's "workspace-state.json" in step with the main
// window. When the scene comes on screen and after every project switch it
// loads the project's look, widths and teleprompter library, copies the pane locks into the layout
// model and suspends saving for one second, or until the split view reports
// its layout restored. While saving is allowed it writes a fresh snapshot on
// every change of selection, pane notes, pane visibility, open quick-settings
// pane, presets or pane widths, and once more when the application quits; a
// selection made while suspended is written when saving resumes or at the quit.
class WorkspaceStatePersistence final : public QObject {
    Q_OBJECT
public:
    static constexpr int persistenceUnlockDelayMs = 1000;

    WorkspaceStatePersistence(AppState *appState, SplitPaneLayoutModel *paneLayout,
                              QuickSettingsController *quickSettings, QObject *parent = nullptr,
                              TeleprompterController *teleprompter = nullptr);

    // The scene came on screen: loads without force and starts observing.
    // Later calls do nothing.
    void sceneShown();

    bool canPersistWorkspaceState() const { return m_canPersistWorkspaceState; }

private:
    void observe();
    void loadStep(bool force);
    void syncPaneLockStateIntoLayoutModel();
    void schedulePersistenceUnlock();
    void allowPersisting();
    void persistQuickSettingsState();
    void persistWhenChanged(std::optional<QUuid> &last, const std::optional<QUuid> &current);

    QPointer<AppState> m_appState;
    QPointer<SplitPaneLayoutModel> m_paneLayout;
    QPointer<QuickSettingsController> m_quickSettings;
    QPointer<TeleprompterController> m_teleprompter;
    bool m_shown = false;
    bool m_canPersistWorkspaceState = false;
    // The selection or a pane's note changed while saving was suspended.
    bool m_changedWhileSuspended = false;
    qint64 m_persistenceUnlockGeneration = 0;

    // The values the change observers last saw.
    std::optional<QUuid> m_projectID;
    std::optional<QUuid> m_selectedNoteID;
    std::optional<QUuid> m_selectedFolderID;
    std::optional<QUuid> m_binderPaneNoteID;
    std::optional<QUuid> m_inspectorPaneNoteID;
    bool m_binderVisible = true;
    bool m_inspectorVisible = true;
    std::optional<QuickSettingsPane> m_openPane;
    PanePresetCollection m_binderPresets;
    PanePresetCollection m_editorPresets;
    PanePresetCollection m_inspectorPresets;
    double m_binderWidth = 0;
    double m_editorWidth = 0;
    double m_inspectorWidth = 0;
};
