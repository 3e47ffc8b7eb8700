/*
 * Keeps a list of ordinary windows by last activation, fed by an event filter on the whole
 * application, and picks from it the window to bring forward. One tracker, made on first use, owns
 * the list; mainWindow() asks it only when the active window is no ordinary one,
 * activateNextOnClosing() only when the closing window is active. Activations before the tracker
 * exists are missed, except for the window active at its creation.
 */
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

// Remembers the ordinary windows in the order they were last active.
class MainWindowTracker final : public QObject {
public:
    MainWindowTracker()
        : QObject(qApp)
    {
        if (QWidget *active = QApplication::activeWindow(); isOrdinaryWindow(active))
            m_recent.append(active);
        qApp->installEventFilter(this);
    }

    QWidget *lastMainWindow() const { return lastOnScreenBut(nullptr, false); }

    // The window active last before the others, shown or not.
    QWidget *lastOnScreenBut(const QWidget *excluded, bool onScreen) const
    {
        // The newest is at the end: for [A, B, C] with C excluded and B minimised, A is returned
        // if `onScreen` is set, else B. Destroyed windows read as null and are skipped.
        for (qsizetype i = m_recent.size() - 1; i >= 0; --i) {
            QWidget *window = m_recent.at(i);
            if (window && window != excluded && (!onScreen || isOnScreen(window)))
                return window;
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (isOrdinaryWindow(widget)) {
                // Removed before it is appended, so a window is listed once: [A, B] becomes [B, A]
                // when A is activated.
                m_recent.removeAll(widget);
                m_recent.removeAll(nullptr);
                m_recent.append(widget);
            }
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> m_recent;
};

MainWindowTracker *tracker()
{
    // The tracker is a child of qApp and dies with it; the QPointer then reads null instead of
    // dangling.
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

void activateNextOnClosing(QWidget *closing)
{
    if (!closing->isActiveWindow())
        return;
    if (QWidget *next = tracker()->lastOnScreenBut(closing, true))
        makeKeyAndOrderFront(next);
}

QWidget *mainWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (isOrdinaryWindow(active))
        return active;
    QWidget *last = tracker()->lastMainWindow();
    // A hidden last window gives null, not an older window that is still visible.
    return last && last->isVisible() ? last : nullptr;
}

} // namespace WindowOrdering
