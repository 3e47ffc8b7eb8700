#include "MainDocumentWindow.h"

#include "App/CommandRegistry.h"
#include "App/MainMenuBar.h"
#include "App/MainWindowCommandBridge.h"
#include "App/SettingsWindowCommandBridge.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Window/SceneIdentifiers.h"
#include "Views/Window/WindowFrameAutosave.h"

#include "Platform/ApplicationTermination.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/Alerts/StoreSaveFailureAlert.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QDialog>
#include <QMenuBar>

#include <algorithm>

MainDocumentWindow::MainDocumentWindow(const AppEnvironment &environment, const CommandRegistry &commands,
                                       const QString &value, QWidget *parent)
    : SceneWindow(SceneIdentifiers::mainDocument, value, parent), m_environment(environment), m_commands(commands)
{
    MainMenuBar::populate(menuBar(), commands);
    setCentralWidget(new RootContentView(environment.mainWindowStores()));

    // Performed after the posting event, as the requests may come from a menu
    // that is still closing.
    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(AppCommandEvents::openMainDocumentWindow, this, [this](const Notification &) {
        QMetaObject::invokeMethod(this, [this] {
            MainWindowCommandBridge::shared().openMainDocumentWindow(m_environment.openWindow);
        }, Qt::QueuedConnection);
    });
    center.addObserver(AppCommandEvents::openSettingsWindow, this, [this](const Notification &) {
        QMetaObject::invokeMethod(this, [this] {
            SettingsWindowCommandBridge::shared().openSettingsWindow(m_environment.openWindow);
        }, Qt::QueuedConnection);
    });
}

void MainDocumentWindow::childEvent(QChildEvent *event)
{
    SceneWindow::childEvent(event);
    // A sheet blocks the menu bar of its window; its own Quit key stands in.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *sheet = qobject_cast<QDialog *>(event->child()); sheet && !sheet->findChild<QAction *>(QStringLiteral("quit")))
            sheet->addAction(m_commands.createAction(QStringLiteral("quit"), sheet));
    }
}

void MainDocumentWindow::showEvent(QShowEvent *event)
{
    // Claimed on the first show, after the scene's first size: a restored
    // frame replaces it before the window reaches the screen.
    if (!m_shownBefore) {
        m_shownBefore = true;
        m_frameAutosave = WindowFrameAutosave::claim(this, frameAutosaveName);
        if (m_frameAutosave)
            m_frameAutosave->restore(WindowFrameAutosave::OffScreen::moveOntoPrimaryScreen);
    }
    SceneWindow::showEvent(event);
    MainWindowCommandBridge::shared().registerOpenWindowAction(m_environment.openWindow);
    SettingsWindowCommandBridge::shared().registerOpenWindowAction(m_environment.openWindow);
}

void MainDocumentWindow::closeEvent(QCloseEvent *event)
{
    ApplicationTermination &termination = ApplicationTermination::shared();
    bool startedTermination = false;
    if (!termination.isTerminating()) {
        // Closing the last window ends the run as Quit does; with saves
        // failing, the drafts are handed over first, as Quit would.
        const QList<QWidget *> windows = WindowOrdering::applicationWindows();
        const bool lastWindow = std::none_of(windows.begin(), windows.end(),
                                             [this](const QWidget *w) { return w != this && w->isVisible(); });
        if (!lastWindow || !m_environment.appState || !m_environment.appState->unsavedChangesError()) {
            SceneWindow::closeEvent(event);
            return;
        }
        termination.run();
        startedTermination = true;
    }
    if (!mayEndWithUnsavedChanges()) {
        if (startedTermination)
            termination.abandon();
        event->ignore();
        return;
    }
    SceneWindow::closeEvent(event);
}

bool MainDocumentWindow::mayEndWithUnsavedChanges()
{
    AppState *appState = m_environment.appState;
    if (!appState)
        return true;
    while (const std::optional<QString> error = appState->unsavedChangesError()) {
        // This question says all the alert would have.
        appState->setStoreSaveFailureAlert(std::nullopt);
        const QString project = appState->currentProject() ? appState->currentProject()->titleForDisplay() : QString();
        // A damaged store fails every save again until it is repaired.
        const bool damaged = appState->unsavedChangesFromDamage();
        UserInteraction::Question question;
        question.title = QString::fromLatin1(StoreSaveFailureAlert::title);
        question.message = (damaged ? QStringLiteral("Your latest changes to “%1” couldn't be saved: its notebook store is "
                                                     "damaged. Repair rebuilds what can be rebuilt, then saves them. If "
                                                     "you quit now, they are lost.\n\nError:\n%2")
                                    : QStringLiteral("Your latest changes to “%1” couldn't be saved. If you quit now, they "
                                                     "are lost.\n\nError:\n%2"))
                               .arg(project, *error);
        question.style = UserInteraction::AlertStyle::Warning;
        question.buttons = {damaged ? QString::fromLatin1(StoreSaveFailureAlert::repairButton) : QStringLiteral("Save Again"),
                            QStringLiteral("Quit and Lose Changes"), QStringLiteral("Cancel")};
        switch (UserInteraction::current().ask(question).button) {
        case 0:
            // The repair runs beside the window, which stays open meanwhile;
            // once the changes are saved, the quit that asked goes on, and
            // otherwise the window says how it went.
            if (damaged) {
                appState->repairDamagedStore([quit = m_commands.command(QStringLiteral("quit"))] {
                    QMetaObject::invokeMethod(qApp, quit->perform, Qt::QueuedConnection);
                });
                return false;
            }
            appState->retryFailedSaves();
            break;
        case 1:
            return true;
        default:
            return false;
        }
    }
    return true;
}
