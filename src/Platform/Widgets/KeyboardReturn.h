#pragma once

class QWidget;

// A part of a window that takes the keyboard while it is shown (a find strip,
// a search field, a chooser) gives it back, as the part goes, to the control
// that had it when the part came: hidden, the part would let Qt hand the
// keyboard to the next control of the window, which is often its first
// toolbar button. Only a keyboard still in the part, or nowhere, goes back,
// and only to a control still shown and enabled.
namespace KeyboardReturn {
void keepFor(QWidget *part);
// A part already shown takes the keyboard again (its command pressed from
// elsewhere): the control that has it now is where it goes back first; the
// ones remembered before stand in when that one has gone by then, as a list
// of results closing with the part does.
void remember(QWidget *part);
}
