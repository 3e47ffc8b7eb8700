#pragma once

#include <QMargins>
#include <QSize>

#include <optional>

class QWidget;

// Window sizes are logical pixels; at a large scale factor a size meant for
// a desktop at 100 % can exceed the whole screen, leaving parts of the window
// out of reach. These hold a size to the room the window's screen offers.
namespace ScreenFit {

// The title bar and borders of a window the window manager has framed.
std::optional<QMargins> framedDecoration(const QWidget *window);
// The title bar and borders the window manager gives `window`: its own once
// it has been framed; before, those of another framed window of the
// application, or the style's title bar and frame when none is framed yet.
QMargins decoration(const QWidget *window);
// `wanted` no larger than the available area of the window's screen (the
// primary screen while it has none), less the window's decoration.
QSize withinAvailableScreen(const QWidget *window, QSize wanted);
// Sets the window's minimum size to `wanted`, held to its screen.
void setMinimumSize(QWidget *window, QSize wanted);

} // namespace ScreenFit
