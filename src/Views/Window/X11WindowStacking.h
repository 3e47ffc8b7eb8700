#pragma once

class QWindow;

// The few EWMH requests the Desktop Shield needs on an X11 session. Every
// function does nothing (or answers false) on any other platform.
namespace X11WindowStacking {

// The session is X11 (Qt's xcb platform).
bool isX11Session();
// A compositing manager owns the "_NET_WM_CM_S0" selection, so window
// opacity turns into real translucency.
bool compositorRunning();
// Marks a window not yet mapped as present on every workspace and kept out of
// the taskbar and the pager. Call before each show: a window manager drops
// these states when the window is withdrawn.
void keepOnAllDesktopsOutsideTaskbar(QWindow *window);
// Asks the window manager to stack `window` directly below `sibling`. False
// when the window manager does not offer "_NET_RESTACK_WINDOW".
bool restackBelow(QWindow *window, QWindow *sibling);

} // namespace X11WindowStacking
