#pragma once

#include <QList>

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

} // namespace FocusChain
