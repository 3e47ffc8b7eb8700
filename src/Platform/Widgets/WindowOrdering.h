#pragma once

#include <QList>

class QWidget;

// The application's top-level windows and bringing one of them forward.
// There is no application-wide hide or activation here: bringing a window
// forward shows, restores, raises and activates that window itself.
namespace WindowOrdering {

// Every top-level window in the order the toolkit lists them, hidden ones
// included; menus, tooltips and other popups are left out.
QList<QWidget *> applicationWindows();

// Visible on screen: shown and not minimised.
bool isOnScreen(const QWidget *window);

// Shows the window if hidden, restores it if minimised (keeping a maximised or
// full-screen state), raises it and asks for keyboard focus.
void makeKeyAndOrderFront(QWidget *window);

// The document window the user works in: the active window when it is an
// ordinary window, else the ordinary window that was active last (while a
// panel or dialog is active).
QWidget *mainWindow();
// Starts following window activations for mainWindow(); without it, tracking
// starts with the first call. Calling it again does nothing.
void trackMainWindow();
// The ordinary window active before `closing` takes the keyboard, when
// `closing` is the active window: without a window manager handing it on,
// no window had the focus once it closed.
void activateNextOnClosing(QWidget *closing);

} // namespace WindowOrdering
