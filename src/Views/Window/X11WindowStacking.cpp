#include "X11WindowStacking.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// The child of the root window that holds `window`: its window manager's
// frame, or the window itself when it is not reparented.
xcb_window_t topLevelAncestor(xcb_connection_t *c, xcb_window_t window)
{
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
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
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
    const int screen = dot > colon ? display.mid(dot + 1).toInt(&ok) : 0;
    return atom(c, QByteArray("_NET_WM_CM_S" + QByteArray::number(ok ? screen : 0)).constData());
}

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
    const xcb_window_t frame = topLevelAncestor(c, xcb_window_t(sibling->winId()));
    if (frame == XCB_WINDOW_NONE)
        return false;
    const uint32_t values[] = {frame, XCB_STACK_MODE_BELOW};
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_configure_window_checked(c, xcb_window_t(window->winId()),
                                                          XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                                                          values)),
        &std::free);
    return !error;
}

} // namespace X11WindowStacking
