#pragma once

#include "Views/Window/OpenWindowAction.h"

#include <QObject>

// Brings the settings window forward, or opens it with the given or the last
// handed-over window-opening action.
class SettingsWindowCommandBridge final : public QObject {
    Q_OBJECT
public:
    static SettingsWindowCommandBridge &shared();

    explicit SettingsWindowCommandBridge(QObject *parent = nullptr);

    // Without a settings window and without any action, does nothing.
    void openSettingsWindow(const OpenWindowAction &environmentOpen = {});
    void registerOpenWindowAction(const OpenWindowAction &action);

private:
    bool orderSettingsWindowFront();

    OpenWindowAction m_lastOpenWindow;
};
