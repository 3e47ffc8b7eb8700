#pragma once

#include "Views/Window/OpenWindowAction.h"

#include <QObject>
#include <QPointer>


class AppState;
class NoteOutputActions;
class QTimer;

// Turns the command bus into actions on the open project while the
// workspace scene is on screen: note and folder creation, binder navigation
// and focus, pane toggles, editor history, the secondary windows, and the
// "Saved" toast after a manual save; the templates sheet and the note output
// commands through NoteOutputActions. Lives as long as the scene; with the
// projects browser on screen there is none, and these commands do nothing.
class MainWindowCommandDispatcher final : public QObject {
    Q_OBJECT
public:
    // How long the "Saved" toast stays after the latest manual save.
    static constexpr int savedToastDurationMs = 1600;

    MainWindowCommandDispatcher(AppState *appState, OpenWindowAction openWindow, QObject *parent = nullptr);

    bool showSavedToast() const { return m_showSavedToast; }
    // Performs the sharing, export, print, template and folder commands;
    // without one they do nothing.
    void setNoteOutputActions(NoteOutputActions *actions);

    // Shows or hides a pane after a toggle: a locked pane that is visible
    // only beeps; a locked hidden pane may still be shown.
    static void togglePane(const QString &visibilityKey, const QString &lockKey);

signals:
    void savedToastChanged(bool shown);

private:
    void focusBinder();
    void showBinder();
    void toggleBinder();
    void toggleInspector();
    void restoreThreePaneLayout();
    void presentSavedToast();
    void openBrainMapNote(const QVariantMap &userInfo);
    void saveSelectionToNewNote(const QVariantMap &userInfo);
    void openSettingsFromDriveCommand();
    void setShowSavedToast(bool shown);

    QPointer<AppState> m_appState;
    OpenWindowAction m_openWindow;
    QPointer<NoteOutputActions> m_outputActions;
    bool m_showSavedToast = false;
    QTimer *m_savedToastTimer = nullptr;
};
