/*
 * Turns events on a widget, and screen changes of its window, into queued calls of one callback.
 * The event filter and the screenChanged connection both lead to update(), which defers to
 * report(); that first moves the screen connection to the current window and then passes the
 * window on.
 */
#include "HostingWindowReader.h"

#include "Platform/MainThread.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Queues a first report, so the caller hears of the present window even if no event follows.
HostingWindowReader::HostingWindowReader(QWidget *widget, Callback onChange)
    : QObject(widget), m_widget(widget), m_onChange(std::move(onChange))
{
    widget->installEventFilter(this);
    update();
}

HostingWindowReader *HostingWindowReader::placeBehind(QWidget *content, Callback onChange)
{
    auto *behind = new QWidget(content);
    behind->setAttribute(Qt::WA_TransparentForMouseEvents);
    behind->setFocusPolicy(Qt::NoFocus);
    behind->setGeometry(0, 0, 0, 0);
    behind->lower();
    // Shown with its parent, so each showing of the content reports.
    behind->show();
    return new HostingWindowReader(behind, std::move(onChange));
}

void HostingWindowReader::setOnChange(Callback onChange)
{
    m_onChange = std::move(onChange);
}

// Requests are not merged: two calls in one turn give two reports.
void HostingWindowReader::update()
{
    // Owned by the widget: a report pending when it goes away never runs.
    QTimer::singleShot(0, this, &HostingWindowReader::report);
}

QWidget *HostingWindowReader::hostingWindow(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    return window == widget ? nullptr : window;
}

void HostingWindowReader::report()
{
    assertMainThread();
    followScreenChanges();
    if (m_onChange)
        m_onChange(hostingWindow(m_widget));
}

// Runs at each report because reparenting can change the window, and a window may gain its native
// handle late. An unchanged handle is left alone, since connecting again would double every later
// report.
void HostingWindowReader::followScreenChanges()
{
    QWidget *window = hostingWindow(m_widget);
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (handle == m_followedWindow)
        return;
    // Null if the old window was destroyed, and its connection went with it.
    if (m_followedWindow)
        disconnect(m_followedWindow, &QWindow::screenChanged, this, &HostingWindowReader::update);
    m_followedWindow = handle;
    if (handle)
        connect(handle, &QWindow::screenChanged, this, &HostingWindowReader::update);
}

bool HostingWindowReader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        update();
    return QObject::eventFilter(watched, event);
}
