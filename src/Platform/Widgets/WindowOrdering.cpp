#include "WindowOrdering.h"

#include <QApplication>
#include <QWidget>

namespace WindowOrdering {

QList<QWidget *> applicationWindows()
{
    QList<QWidget *> windows;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *widget : topLevels) {
        const Qt::WindowType type = widget->windowType();
        if (!widget->isWindow() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        windows.append(widget);
    }
    return windows;
}

bool isOnScreen(const QWidget *window)
{
    return window->isVisible() && !window->isMinimized();
}

void makeKeyAndOrderFront(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace WindowOrdering
