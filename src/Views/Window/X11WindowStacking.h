#pragma once

#include <cstdint>

class QByteArray;
class QWindow;
struct xcb_connection_t;

// The few X11 requests the Desktop Shield and the translucent windows need,
// and the window manager's close request read from Qt's events. Every
// function does nothing (or answers false) on any other platform.
namespace X11WindowStacking {

// The session is X11 (Qt's xcb platform).
bool isX11Session();
// Qt's connection to the X server; null outside X11.
xcb_connection_t *connection();
// The selection a compositing manager of the default screen owns,
// "_NET_WM_CM_S<n>"; XCB_ATOM_NONE outside X11.
uint32_t compositorSelection();
// A compositing manager owns that selection, so window opacity turns into
// real translucency.
bool compositorRunning();
// Stacks `window`, a window the window manager does not manage (override
// redirect), directly below the top-level frame that holds `sibling`, whether
// the window manager reparents `sibling` into a frame or not. False when the
// server refuses or either window is unknown.
bool restackBelow(QWindow *window, QWindow *sibling);
// Asks a window manager that blurs what lies behind translucent windows (one
// that lists "_KDE_NET_WM_BLUR_BEHIND_REGION" among what it supports) to blur
// behind the whole of `window`. False where none does.
bool requestBlurBehind(QWindow *window);
// Whether `message`, an event of Qt's connection as a native event filter
// gets it (`eventType` "xcb_generic_event_t"), is the window manager asking
// `window` to close: its close button, which Qt drops while a modal window
// blocks `window`.
bool isCloseRequest(const QByteArray &eventType, const void *message, const QWindow *window);

} // namespace X11WindowStacking
