#pragma once

#include <QList>

#include <functional>
#include <initializer_list>

class QAbstractScrollArea;
class QKeyEvent;
class QWidget;

// The order Tab visits a window's controls in. Qt's follows the order the
// widgets were made in, which puts controls built early (a toolbar, a status
// bar) before what the user reads first.
namespace FocusChain {

// The controls of `root` (itself included) that Tab stops at, in the order
// Tab visits them now.
QList<QWidget *> tabStops(QWidget *root);
// Tab visits the stops of each part in turn: the first part's stay where they
// are and the others follow them, each in its own order.
void order(std::initializer_list<QWidget *> parts);
// Ctrl+Tab or Ctrl+Shift+Tab: what leaves a text area where Tab types a tab.
// `forward` tells which way.
bool leavesTextArea(const QKeyEvent *event, bool &forward);
// A scroll area around controls is no Tab stop of its own: Tab visits its
// controls, and a screen reader would announce the area as an unnamed stop.
void leaveToControls(QAbstractScrollArea *area);

// The controls of `root` (itself included) that take the focus, in the order
// a reader meets them: each widget before what it holds, and the widgets a
// widget holds line by line from the top, each line from the leading edge;
// a widget given parts (setParts) holds those first, in their order.
// Controls that take the focus only by a click are placed too, so Tab goes on
// from them where they stand.
QList<QWidget *> readingOrder(QWidget *root);
// Tab visits `parts` (each in reading order) before the rest of `container`;
// asked for each time the order is applied, so the parts may change.
void setParts(QWidget *container, std::function<QList<QWidget *>()> parts);
// Makes `window`'s Tab order its reading order now and before each move of
// Tab or Shift+Tab (beforeTabMoves): Qt puts a control built after its window
// at the end of the order, wherever it is shown.
void keepReadingOrder(QWidget *window);
// Called by a window before Tab or Shift+Tab moves the focus.
void beforeTabMoves(QWidget *window);
// Tab and Shift+Tab go round the shown, enabled controls of `root` alone,
// as in a popover; from outside it, the first (or last) takes the focus.
// False when `root` has none.
bool moveWithin(QWidget *root, bool forward);

// From now on, a control that takes the keyboard is scrolled into view in
// each scroll area around it: Qt scrolls only for a Tab inside the area, not
// for the keyboard coming in from outside it or given by the program. A
// click is left alone (it lands on what is shown), and so are a window
// coming back to the front and a menu closing.
void keepFocusInView();

} // namespace FocusChain
