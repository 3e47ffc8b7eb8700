#pragma once

#include <QSize>

class QWidget;

// Window sizes are logical pixels; at a large scale factor a size meant for
// a desktop at 100 % can exceed the whole screen, leaving parts of the window
// out of reach. These hold a size to the room the window's screen offers.
namespace ScreenFit {

// `wanted` no larger than the available area of the window's screen (the
// primary screen while it has none), less the window's decoration once the
// window manager has framed it.
QSize withinAvailableScreen(const QWidget *window, QSize wanted);
// Sets the window's minimum size to `wanted`, held to its screen.
void setMinimumSize(QWidget *window, QSize wanted);

} // namespace ScreenFit
