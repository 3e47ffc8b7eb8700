/*
 * Raises the main document windows that exist, or asks the last known open action for one when
 * none is found. That action comes from registerOpenWindowAction() or from the latest request that
 * carried one. A flag holds back further openings until a window is found or both delayed looks
 * have run.
 */
#include "MainWindowCommandBridge.h"

#include "Platform/MainThread.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QTimer>
#include <QWidget>

MainWindowCommandBridge &MainWindowCommandBridge::shared()
{
    static MainWindowCommandBridge bridge;
    return bridge;
}

MainWindowCommandBridge::MainWindowCommandBridge(QObject *parent) : QObject(parent) {}

// Either the object name or the exact title is enough.
bool MainWindowCommandBridge::isMainDocumentWindow(const QWidget *window)
{
    if (window->objectName() == WindowIdentifiers::mainDocumentWindow)
        return true;
    return window->windowTitle() == QStringLiteral("Quillstead");
}

void MainWindowCommandBridge::registerOpenWindowAction(const OpenWindowAction &action)
{
    assertMainThread();
    m_lastOpenWindow = action;
}

bool MainWindowCommandBridge::orderMainDocumentWindowsFront()
{
    bool found = false;
    const QList<QWidget *> windows = WindowOrdering::applicationWindows();
    // The loop does not stop at the first match, so each main document window is raised.
    for (QWidget *window : windows) {
        if (!isMainDocumentWindow(window))
            continue;
        WindowOrdering::makeKeyAndOrderFront(window);
        found = true;
    }
    return found;
}

void MainWindowCommandBridge::openMainDocumentWindow(const OpenWindowAction &environmentOpen)
{
    assertMainThread();
    // An empty action does not overwrite the one kept earlier.
    if (environmentOpen)
        m_lastOpenWindow = environmentOpen;
    if (orderMainDocumentWindowsFront()) {
        m_isOpeningMainWindow = false;
        return;
    }
    if (m_isOpeningMainWindow || !m_lastOpenWindow)
        return;

    // Set before the action runs, so a request made from inside it does not open a second window.
    m_isOpeningMainWindow = true;
    m_lastOpenWindow(SceneIdentifiers::mainDocument, AppCommandEvents::mainDocumentWindowDefaultInstanceID);

    // The window may only appear after the current event; look again then, and
    // once more a little later, so that a held shortcut opens one window.
    QTimer::singleShot(0, this, [this] {
        assertMainThread();
        if (orderMainDocumentWindowsFront()) {
            m_isOpeningMainWindow = false;
            return;
        }
        QTimer::singleShot(retryDelayMs, this, [this] {
            assertMainThread();
            orderMainDocumentWindowsFront();
            // Cleared even if no window has appeared, so that a later request can try again.
            m_isOpeningMainWindow = false;
        });
    });
}
