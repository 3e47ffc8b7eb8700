#pragma once

class QWidget;

// The application's accessibility factory. install() gives the application a
// root that also lists the visible popups after its windows (Qt leaves a
// button's menu, a context menu or a combo box's list out of the tree, so an
// assistive technology walking it could not reach their items), and puts the
// app's own interfaces in place of Qt's where Qt's actions change a control's
// look and not the app: buttons (ButtonAccessible), lists
// (ListViewAccessible), menu items (MenuItemAccessibility), widgets that pass
// their focus on, the app's controls built on a plain widget, whose QActions
// are their accessible actions, and divider lines, which are separators.

namespace PopupAccessibility {
void install();

// Whether `widget` has the keyboard as a screen reader should hear it: an
// open menu or other popup has it while it shows, though Qt still calls the
// widget under it focused.
bool holdsKeyboard(const QWidget *widget);
}
