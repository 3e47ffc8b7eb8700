#pragma once

#include <QAccessibleWidget>

class QAbstractButton;
class QMenu;

// Every button's accessible interface. An assistive technology's "Press" or
// "Toggle" does what a click does: Qt's own toggles a checkable button without
// emitting clicked(), so a button group, a tab strip or a picker moved its
// highlight and changed nothing. "ShowMenu" opens the menu of a button that
// has one, which Qt ignores for a tool button whose menu pops up at once, or
// asks the owner of a button with a custom context menu for that menu.
//
// Every action runs after the call returns: a click may open a modal alert
// and a menu runs its own event loop, which would otherwise hold the
// assistive technology's request until they close.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton *button);

    QAccessible::Role role() const override;
    QRect rect() const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &action) override;

    // The interface for `object` when it is a button this class stands in
    // for, else nullptr (a split tool button keeps Qt's own, which reports its
    // two parts).
    static QAccessibleInterface *create(QObject *object);

private:
    QAbstractButton *button() const;
    QMenu *menu() const;
    bool hasOwnersMenu() const;
    bool opensMenuAtOnce() const;
};
