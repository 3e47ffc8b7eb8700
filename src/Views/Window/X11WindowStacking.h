#pragma once

class QWindow;

// The few X11 requests the Desktop Shield needs. Every function does nothing
// (or answers false) on any other platform.
namespace X11WindowStacking {

// The session is X11 (Qt's xcb platform).
bool isX11Session();
// A compositing manager owns the "_NET_WM_CM_S0" selection, so window
// opacity turns into real translucency.
bool compositorRunning();
// Stacks `window`, a window the window manager does not manage (override
// redirect), directly below the top-level frame that holds `sibling`, whether
// the window manager reparents `sibling` into a frame or not. False when the
// server refuses or either window is unknown.
bool restackBelow(QWindow *window, QWindow *sibling);

} // namespace X11WindowStacking
