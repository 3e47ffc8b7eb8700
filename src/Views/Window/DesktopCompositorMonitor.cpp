/*
 * Holds a cached answer to whether a compositor runs and corrects it when the X server reports a
 * change. The constructor subscribes to changes of the compositor selection's owner, installs a
 * native event filter and then takes the first reading. A matching event only queues refresh(),
 * which reads the state again and emits runningChanged() if it differs. Without a connection, a
 * selection atom or a usable XFixes, the first reading stands for good.
 */
#include "DesktopCompositorMonitor.h"

#include "Platform/MainThread.h"
#include "Views/Window/X11WindowStacking.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

// The pointer turns null when the application deletes the monitor, so a call under a later
// application object makes a new one instead of returning a dangling reference.
DesktopCompositorMonitor &DesktopCompositorMonitor::shared()
{
    assertMainThread();
    // Belongs to the application, so it goes before the X connection does.
    static QPointer<DesktopCompositorMonitor> instance;
    if (!instance)
        instance = new DesktopCompositorMonitor(QCoreApplication::instance());
    return *instance;
}

DesktopCompositorMonitor::DesktopCompositorMonitor(QObject *parent) : QObject(parent)
{
    xcb_connection_t *c = X11WindowStacking::connection();
    m_selection = X11WindowStacking::compositorSelection();
    if (c && m_selection != XCB_ATOM_NONE) {
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (extension && extension->present) {
            // The extension answers only once a client has told it its version.
            std::unique_ptr<xcb_xfixes_query_version_reply_t, decltype(&std::free)> version(
                xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION,
                                                                            XCB_XFIXES_MINOR_VERSION),
                                               nullptr),
                &std::free);
            if (version) {
                m_xfixesFirstEvent = extension->first_event;
                const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
                // A compositor that starts or takes over sets the owner; one that quits or crashes
                // shows up as its selection window being destroyed or its client closing. All
                // three are needed to see both directions.
                xcb_xfixes_select_selection_input(c, root, m_selection,
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                                      | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                                      | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
                // xcb buffers requests, so without a flush the subscription could wait unsent
                // while the application is idle.
                xcb_flush(c);
                QCoreApplication::instance()->installNativeEventFilter(this);
                m_watching = true;
            }
        }
    }
    // Read after subscribing: a compositor that starts in between is either seen here or announced
    // by an event, so it cannot be missed.
    m_running = X11WindowStacking::compositorRunning();
}

DesktopCompositorMonitor::~DesktopCompositorMonitor()
{
    // Torn down with the application's children, once the application no
    // longer counts as the instance: the filter is taken off its dispatcher.
    if (m_watching) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->removeNativeEventFilter(this);
    }
}

bool DesktopCompositorMonitor::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_watching || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks an event sent by another client, so it is masked off. With a first
    // event code of 87, a type of 215 (87 + 128) still matches.
    if ((event->response_type & 0x7f) != m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
    if (notify->selection == m_selection)
        QMetaObject::invokeMethod(this, &DesktopCompositorMonitor::refresh, Qt::QueuedConnection);
    // Qt follows the same selection for its own use.
    return false;
}

void DesktopCompositorMonitor::refresh()
{
    const bool running = X11WindowStacking::compositorRunning();
    if (running == m_running)
        return;
    // Stored before the signal, because listeners such as DeskMatConfigurator ask isRunning()
    // again from their slot. Several events that leave the state as it was, as when one compositor
    // replaces another, emit nothing.
    m_running = running;
    emit runningChanged(running);
}
