#pragma once

#include <QString>

class QAccessibleInterface;
class QAction;
class QObject;

// The items of every menu and menu bar as assistive technologies reach them.
// Qt's own items run the action inside the accessible call, so an item that
// opens a dialog holds the screen reader until the dialog closes, and a menu
// chosen from stays open. Here "Press" answers at once, then triggers the
// action and closes the menus, as a click does; "ShowMenu" opens a submenu.
// Qt names an item by its text alone. Where a menu shows a short text but a
// screen reader should hear more ("Recent" read as "Sort by Recent"), the
// action carries its own accessible name: give it before the menu is shown.
namespace MenuItemAccessibility {

void setAccessibleName(QAction *action, const QString &name);
// The name given, else the action's text without its mnemonic marks.
QString accessibleName(const QAction *action);

// The accessible factory's share: an interface for a menu or a menu bar,
// and for an action in either.
QAccessibleInterface *interfaceFor(const QString &className, QObject *object);

} // namespace MenuItemAccessibility
