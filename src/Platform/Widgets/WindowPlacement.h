#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where a window opens: over the window the user works in, and wholly on one
// screen. A window manager left to itself puts a new window at the screen's
// edge, and a default size meant for a larger desktop runs past it.
namespace WindowPlacement {

// The frame a window of `frame`'s size should take: centred over `anchor`
// (when it is valid; else over `available`), made no larger than `available`
// and moved into it.
QRect placedFrame(QRect frame, const QRect &anchor, const QRect &available);

// On its first showing, before it is mapped, `window` is placed so: centred
// over the main window unless it already has a position of its own (a
// restored frame), which is only moved onto the screen. The frame's size is
// the window's plus the decoration the main window has (for the main window
// itself, `ScreenFit::decoration`'s estimate); once the window
// manager has framed it, a frame placed with a decoration other than the one
// it got takes the place meant (unless it was moved or resized since), and a
// frame that still runs past the screen's free area is made smaller and
// moved into it. Afterwards, whenever the application
// grows the window (a larger least size, a bar shown), a frame that was
// wholly on screen is held there again; moves and resizes made by the user
// or the window manager are left alone.
void placeAndKeepOnScreen(QWidget *window);

// `window`'s frame, its inside grown by `decoration`, made no larger than
// its screen's free area and moved into it, unless it already lies within
// the screens' free areas or the window is maximised or full screen. Before
// the window is framed, the frame meant is taken again once the real
// decoration is known, as on a first placement.
void holdOnScreen(QWidget *window, const QMargins &decoration);

} // namespace WindowPlacement
