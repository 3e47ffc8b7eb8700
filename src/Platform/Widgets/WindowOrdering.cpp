#include "WindowOrdering.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace WindowOrdering {

namespace {

bool isOrdinaryWindow(const QWidget *widget)
{
    return widget && widget->isWindow() && widget->windowType() == Qt::Window;
}

// Remembers the last ordinary window that became active.
class MainWindowTracker final : public QObject {
public:
    MainWindowTracker()
        : QObject(qApp)
    {
        m_last = QApplication::activeWindow();
        if (!isOrdinaryWindow(m_last))
            m_last = nullptr;
        qApp->installEventFilter(this);
    }

    QWidget *lastMainWindow() const { return m_last; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (isOrdinaryWindow(widget))
                m_last = widget;
        }
        return false;
    }

private:
    QPointer<QWidget> m_last;
};

MainWindowTracker *tracker()
{
    static QPointer<MainWindowTracker> instance;
    if (!instance)
        instance = new MainWindowTracker;
    return instance;
}

} // namespace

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

void trackMainWindow()
{
    tracker();
}

QWidget *mainWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (isOrdinaryWindow(active))
        return active;
    QWidget *last = tracker()->lastMainWindow();
    return last && last->isVisible() ? last : nullptr;
}

} // namespace WindowOrdering
