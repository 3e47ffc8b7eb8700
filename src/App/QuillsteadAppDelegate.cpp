#include "QuillsteadAppDelegate.h"

#include "App/MainWindowCommandBridge.h"
#include "Platform/MainThread.h"
#include "Platform/Widgets/WindowOrdering.h"

#include <QWidget>

QuillsteadAppDelegate::QuillsteadAppDelegate(QObject *parent)
    : QuillsteadAppDelegate(MainWindowCommandBridge::shared(), parent)
{
}

QuillsteadAppDelegate::QuillsteadAppDelegate(MainWindowCommandBridge &bridge, QObject *parent)
    : QObject(parent), m_bridge(bridge)
{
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
