#pragma once

class QWidget;

// Sends an editing action to the focused widget or, failing that, to the
// nearest of its parents that has a slot of that name ("undo", "copy",
// "selectAll"...), as a keyboard-driven application expects.
namespace ResponderChain {

// The widget that would receive `action`, or none.
QWidget *target(const char *action);

// Whether send() would find a target able to act; changes nothing.
bool canSend(const char *action);

// Calls the action on its target. False when no widget answers it, or when
// the target is a text field that has nothing to undo or redo.
bool send(const char *action);

} // namespace ResponderChain
