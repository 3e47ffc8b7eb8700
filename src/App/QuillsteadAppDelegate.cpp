#include "QuillsteadAppDelegate.h"

#include "App/MainWindowCommandBridge.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "State/Workspace/AppCommandEvents.h"

#include <QWidget>

QuillsteadAppDelegate::QuillsteadAppDelegate(QObject *parent)
    : QuillsteadAppDelegate(MainWindowCommandBridge::shared(), parent)
{
}

QuillsteadAppDelegate::QuillsteadAppDelegate(MainWindowCommandBridge &bridge, QObject *parent)
    : QObject(parent), m_bridge(bridge)
{
    // The main window answers New Window while it exists; once it is closed,
    // the command from another window must still bring it back. Performed
    // after the posting event, as the request may come from a closing menu.
    NotificationCenter::defaultCenter().addObserver(AppCommandEvents::openMainDocumentWindow, this, [this](const Notification &) {
        QMetaObject::invokeMethod(this, [this] {
            for (QWidget *window : WindowOrdering::applicationWindows()) {
                if (MainWindowCommandBridge::isMainDocumentWindow(window))
                    return;
            }
            m_bridge.openMainDocumentWindow();
        }, Qt::QueuedConnection);
    });
}

bool QuillsteadAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    assertMainThread();
    Q_UNUSED(hasVisibleWindows) // any other window on screen makes no difference
    const QList<QWidget *> windows = WindowOrdering::applicationWindows();
    QWidget *target = nullptr;
    for (QWidget *window : windows) {
        if (WindowOrdering::isOnScreen(window) && MainWindowCommandBridge::isMainDocumentWindow(window)) {
            target = window;
            break;
        }
    }
    if (!target) {
        for (QWidget *window : windows) {
            if (MainWindowCommandBridge::isMainDocumentWindow(window)) {
                target = window;
                break;
            }
        }
    }
    if (target)
        WindowOrdering::makeKeyAndOrderFront(target);
    else
        m_bridge.openMainDocumentWindow();
    return true;
}
