#include "StandardCommands.h"

#include "App/AppUndoRedoRouter.h"
#include "App/CommandRegistry.h"
#include "App/SettingsWindowCommandBridge.h"
#include "Platform/ApplicationTermination.h"
#include "Platform/MainThread.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/ResponderChain.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

namespace StandardCommands {

namespace {

QString title(const char *text)
{
    return QCoreApplication::translate("StandardCommands", text);
}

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
    const auto add = [&registry](const char *id, const char *text, const QKeySequence &key, std::function<void()> perform) {
        registry.add({QString::fromLatin1(id), title(text), key, std::move(perform)});
    };

    add("settings", "Settings…", Qt::CTRL | Qt::Key_Comma,
        [openWindow] { SettingsWindowCommandBridge::shared().openSettingsWindow(openWindow); });
    add("quit", "Quit Quillstead", Qt::CTRL | Qt::Key_Q, quitApplication);
    add("closeWindow", "Close Window", Qt::CTRL | Qt::Key_W, closeKeyWindow);

    add("undo", "Undo", Qt::CTRL | Qt::Key_Z, undoAction(false));
    add("redo", "Redo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, undoAction(true));
    add("cut", "Cut", Qt::CTRL | Qt::Key_X, editAction("cut"));
    add("copy", "Copy", Qt::CTRL | Qt::Key_C, editAction("copy"));
    add("paste", "Paste", Qt::CTRL | Qt::Key_V, editAction("paste"));
    add("selectAll", "Select All", Qt::CTRL | Qt::Key_A, editAction("selectAll"));

    // Without a target note the editor applies these to the active text view.
    registry.add(AppCommand::posting(QStringLiteral("bold"), title("Bold"), Qt::CTRL | Qt::Key_B,
                                     EditorFormatNotifications::bold));
    registry.add(AppCommand::posting(QStringLiteral("italic"), title("Italic"), Qt::CTRL | Qt::Key_I,
                                     EditorFormatNotifications::italic));
    registry.add(AppCommand::posting(QStringLiteral("underline"), title("Underline"), Qt::CTRL | Qt::Key_U,
                                     EditorFormatNotifications::underline));
}

} // namespace StandardCommands
