/*
 * Talks to the X server about things Qt does not offer: stacking one window under another, asking
 * for blur behind a window, finding a compositor and recognising a close request. All of it uses
 * the application's own connection, and without one the functions report failure or none. Most
 * calls wait for a server reply, so they cost a round trip each.
 */
#include "X11WindowStacking.h"

#include "Platform/X11Connection.h"

#include <QByteArray>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// xcb allocates replies and errors with malloc and leaves freeing them to the caller.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The child of the root window that holds `window`: its window manager's
// frame, or the window itself when it is not reparented.
xcb_window_t topLevelAncestor(xcb_connection_t *c, xcb_window_t window)
{
    // Climbs one parent per query: a client inside a frame takes two, the second finding the root
    // above the frame. The limit keeps the climb finite; nesting deeper than 16 gives none, as
    // does a failed query.
    for (int depth = 0; depth < 16; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

namespace X11WindowStacking {

xcb_connection_t *connection()
{
    return X11Connection::app();
}

bool isX11Session()
{
    return connection() != nullptr;
}

uint32_t compositorSelection()
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    // The default screen is the one DISPLAY names after its dot (":0.1"), else 0.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    const qsizetype colon = display.lastIndexOf(':');
    bool ok = false;
    // A dot counts only after the colon, since host names contain dots too: "a.b:0" gives screen
    // 0, ":0.1" gives screen 1. Text that is no number also falls back to 0.
    const int screen = dot > colon ? display.mid(dot + 1).toInt(&ok) : 0;
    return X11Connection::atom(c, QByteArray("_NET_WM_CM_S" + QByteArray::number(ok ? screen : 0)).constData());
}

// By convention a compositing manager owns this selection for as long as it runs, so having an
// owner is the sign.
bool compositorRunning()
{
    xcb_connection_t *c = connection();
    const xcb_atom_t selection = compositorSelection();
    if (!c || selection == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool restackBelow(QWindow *window, QWindow *sibling)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !sibling)
        return false;
    // X takes as sibling only a window with the same parent, so a reparented sibling must be named
    // by its frame.
    const xcb_window_t frame = topLevelAncestor(c, xcb_window_t(sibling->winId()));
    if (frame == XCB_WINDOW_NONE)
        return false;
    // Values must follow the order of the mask bits, sibling before stack mode.
    const uint32_t values[] = {frame, XCB_STACK_MODE_BELOW};
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_configure_window_checked(c, xcb_window_t(window->winId()),
                                                          XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                                                          values)),
        &std::free);
    // The checked request waits for the server's verdict; no error means it was accepted.
    return !error;
}

// True means that support is advertised and the request was sent, not that blur is visible.
bool requestBlurBehind(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return false;
    const xcb_atom_t blur = X11Connection::atom(c, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    const xcb_atom_t supported = X11Connection::atom(c, "_NET_SUPPORTED");
    if (blur == XCB_ATOM_NONE || supported == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Reply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr), &std::free);
    // A property that is absent comes back with format 0 and is refused here too.
    if (!list || list->format != 32)
        return false;
    // Points into the reply's memory, so it is valid only while `list` lives.
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_atom_t));
    if (std::find(atoms, atoms + count, blur) == atoms + count)
        return false;
    // No rectangles: the whole window.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), blur, XCB_ATOM_CARDINAL, 32, 0,
                        nullptr);
    // xcb buffers requests; without a flush this one could wait until something else is sent.
    xcb_flush(c);
    return true;
}

bool isCloseRequest(const QByteArray &eventType, const void *message, const QWindow *window)
{
    if (eventType != "xcb_generic_event_t" || !message || !window)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client, as close requests are, and is masked off
    // before comparing the type.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *request = static_cast<const xcb_client_message_event_t *>(message);
    if (request->format != 32 || request->window != xcb_window_t(window->winId()))
        return false;
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    // Looked up once and kept. This comes after the connection test, so a missing connection is
    // never what gets remembered.
    static const xcb_atom_t protocols = X11Connection::atom(c, "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = X11Connection::atom(c, "WM_DELETE_WINDOW");
    return protocols != XCB_ATOM_NONE && request->type == protocols && request->data.data32[0] == deleteWindow;
}

} // namespace X11WindowStacking
