#pragma once

#include <QString>

class QAccessibleInterface;
class QAction;
class QObject;

// Qt names a menu item by its text alone. Where a menu shows a short text but
// a screen reader should hear more ("Recent" read as "Sort by Recent"), the
// action carries its own accessible name: give it before the menu is shown.
namespace MenuItemAccessibility {

void setAccessibleName(QAction *action, const QString &name);
// Empty for an action given none.
QString accessibleName(const QAction *action);

// The accessible factory's share: an interface for an action given a name.
QAccessibleInterface *interfaceFor(const QString &className, QObject *object);

} // namespace MenuItemAccessibility
