#include "StandardCommands.h"

#include "App/AppUndoRedoRouter.h"
#include "App/CommandRegistry.h"
#include "App/SettingsWindowCommandBridge.h"
#include "Platform/ApplicationTermination.h"
#include "Platform/MainThread.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/ResponderChain.h"
#include "Platform/Widgets/WindowOrdering.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace StandardCommands {

namespace {

void quitApplication()
{
    // Everything saves while every window is still in place; windows closed
    // by the quit then count as open for the next launch.
    ApplicationTermination::shared().run();
    // Windows may still refuse to close (and keep their work); quit only when
    // every one of them has gone.
    QApplication::closeAllWindows();
    const QList<QWidget *> windows = WindowOrdering::applicationWindows();
    if (std::none_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); }))
        QCoreApplication::quit();
    else
        ApplicationTermination::shared().abandon();
}

void closeKeyWindow()
{
    if (QWidget *window = QApplication::activeWindow())
        window->close();
}

// Undo and Redo with nothing to act on sound the beep. Their titles never
// name the step.
std::function<void()> undoAction(bool isRedo)
{
    return [isRedo] {
        assertMainThread();
        if (!AppUndoRedoRouter::perform(isRedo))
            UserInteraction::current().beep();
    };
}

std::function<void()> editAction(const char *action)
{
    return [action] {
        assertMainThread();
        ResponderChain::send(action);
    };
}

} // namespace

void registerCommands(CommandRegistry &registry, const OpenWindowAction &openWindow)
{
    registry.add(QStringLiteral("settings"),
                 [openWindow] { SettingsWindowCommandBridge::shared().openSettingsWindow(openWindow); });
    registry.add(QStringLiteral("quit"), quitApplication);
    registry.add(QStringLiteral("closeWindow"), closeKeyWindow);

    registry.add(QStringLiteral("undo"), undoAction(false));
    registry.add(QStringLiteral("redo"), undoAction(true));
    registry.add(QStringLiteral("cut"), editAction("cut"));
    registry.add(QStringLiteral("copy"), editAction("copy"));
    registry.add(QStringLiteral("paste"), editAction("paste"));
    registry.add(QStringLiteral("selectAll"), editAction("selectAll"));
}

} // namespace StandardCommands
