#pragma once

class QDialog;
class QWidget;

// A sheet that comes up by itself over a window, modal to it (the progress
// of an export, a print or an import), takes the keyboard as an alert does:
// it waits while another dialog is up, then opens as the active window with
// the keyboard on `control`, ringed, as no click put it there. It asks for
// the activation itself: a window manager need not give it to a window that
// appears with no input behind it. While it is up it holds the keyboard: an
// activation that reaches the window it blocks (a late one, from the window
// manager, a menu closing or a panel answered) comes back to it. As it goes,
// the keyboard goes back to the control of the window that had it when the
// sheet came. Main thread.
namespace SheetKeyboard {

// Opens `sheet` (a QDialog whose parent is the window it is modal to) now,
// or once no other dialog is up. `control` takes the keyboard unless it is
// disabled.
void present(QDialog *sheet, QWidget *control);

} // namespace SheetKeyboard
