#pragma once

class QDialog;
class QWidget;

// One alert at a time: every modal dialog the app raises runs through here.
// A dialog asked for while another is up waits, in an event loop of its own,
// until that one is answered, then shows in its place, so no alert ever
// covers another, whichever event loop raised it. The dialog showing is
// the active window, with the keyboard in its field, else on its default
// button; once the last one is answered, the keyboard goes back to the
// control that had it before the first came.
namespace AlertTurn {

// Shows the dialog modally in its turn; what QDialog::exec() returns. A
// dialog whose parent is gone from the screen by then (an alert answered
// meanwhile) is shown over the window the keyboard was in, else over
// `fallbackParent`.
int exec(QDialog &dialog, QWidget *fallbackParent = nullptr);

} // namespace AlertTurn
