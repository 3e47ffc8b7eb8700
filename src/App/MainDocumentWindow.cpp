#include "MainDocumentWindow.h"

#include "App/CommandRegistry.h"
#include "App/MainMenuBar.h"
#include "App/MainWindowCommandBridge.h"
#include "App/SettingsWindowCommandBridge.h"
#include "Platform/NotificationCenter.h"
#include "State/AppCommandEvents.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Window/SceneIdentifiers.h"
#include "Views/Window/WindowFrameAutosave.h"

#include <QMenuBar>

MainDocumentWindow::MainDocumentWindow(const AppEnvironment &environment, const CommandRegistry &commands,
                                       const QString &value, QWidget *parent)
    : SceneWindow(SceneIdentifiers::mainDocument, value, parent), m_environment(environment)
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
