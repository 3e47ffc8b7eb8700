/*
 * Raises the settings windows already present and, when there are none, runs a remembered
 * window-opening action. An action reaches that memory by registration or with an open request,
 * the latest one replacing the former. Both entry points assert the main thread.
 */
#include "SettingsWindowCommandBridge.h"

#include "Platform/MainThread.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QTimer>
#include <QWidget>

namespace {
bool isSettingsWindow(const QWidget *window)
{
    return window->objectName() == WindowIdentifiers::settingsWindow;
}
} // namespace

SettingsWindowCommandBridge &SettingsWindowCommandBridge::shared()
{
    static SettingsWindowCommandBridge bridge;
    return bridge;
}

SettingsWindowCommandBridge::SettingsWindowCommandBridge(QObject *parent) : QObject(parent) {}

void SettingsWindowCommandBridge::registerOpenWindowAction(const OpenWindowAction &action)
{
    assertMainThread();
    m_lastOpenWindow = action;
}

bool SettingsWindowCommandBridge::orderSettingsWindowFront()
{
    bool found = false;
    const QList<QWidget *> windows = WindowOrdering::applicationWindows();
    for (QWidget *window : windows) {
        if (!isSettingsWindow(window))
            continue;
        WindowOrdering::makeKeyAndOrderFront(window);
        // No break here: each matching window is raised, not just the first.
        found = true;
    }
    return found;
}

void SettingsWindowCommandBridge::openSettingsWindow(const OpenWindowAction &environmentOpen)
{
    assertMainThread();
    // An empty argument leaves the remembered action in place.
    if (environmentOpen)
        m_lastOpenWindow = environmentOpen;
    if (orderSettingsWindowFront() || !m_lastOpenWindow)
        return;
    m_lastOpenWindow(SceneIdentifiers::settings, std::nullopt);
    // Runs once control is back in the event loop, after the opening action has returned.
    QTimer::singleShot(0, this, [this] {
        assertMainThread();
        orderSettingsWindowFront();
    });
}
