/*
 * Describes a button to assistive technology from the widget's current state and carries out the
 * actions asked of it. The button's menu, and how that menu pops up, feeds the role, the action
 * names and the action itself, so a change to one of these has to fit the others. Requests on a
 * disabled button are dropped; presses and menu openings are queued on the button.
 */
#include "ButtonAccessible.h"
#include "PlainText.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

ButtonAccessible::ButtonAccessible(QAbstractButton *button) : QAccessibleWidget(button) {}

QAccessibleInterface *ButtonAccessible::create(QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (!button)
        return nullptr;
    if (auto *tool = qobject_cast<QToolButton *>(button); tool && tool->popupMode() == QToolButton::MenuButtonPopup)
        return nullptr;
    return new ButtonAccessible(button);
}

QAbstractButton *ButtonAccessible::button() const
{
    // The cast holds because the constructor takes only a QAbstractButton.
    return static_cast<QAbstractButton *>(widget());
}

QMenu *ButtonAccessible::menu() const
{
    if (auto *tool = qobject_cast<QToolButton *>(button()))
        return tool->menu();
    if (auto *push = qobject_cast<QPushButton *>(button()))
        return push->menu();
    return nullptr;
}

bool ButtonAccessible::hasOwnersMenu() const
{
    // Under this policy the widget emits customContextMenuRequested and its owner builds the menu,
    // so menu() can be null here.
    return button()->contextMenuPolicy() == Qt::CustomContextMenu;
}

bool ButtonAccessible::opensMenuAtOnce() const
{
    if (auto *tool = qobject_cast<QToolButton *>(button()))
        return tool->menu() && tool->popupMode() == QToolButton::InstantPopup;
    // A push button with a menu has no popup mode: pressing it opens the menu.
    return menu() != nullptr;
}

QAccessible::Role ButtonAccessible::role() const
{
    // With DelayedPopup a plain click still triggers the button itself, hence the separate role.
    // Menus are tested before checkability, so a checkable button with a menu is reported by its
    // menu.
    if (auto *tool = qobject_cast<QToolButton *>(button()); tool && tool->menu())
        return tool->popupMode() == QToolButton::DelayedPopup ? QAccessible::ButtonDropDown : QAccessible::ButtonMenu;
    if (menu())
        return QAccessible::ButtonMenu;
    // A QRadioButton is autoExclusive by default; an ordinary toggle button is not and reads as a
    // check box.
    if (button()->isCheckable())
        return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    return QAccessible::Button;
}

QRect ButtonAccessible::rect() const
{
    // A check box or radio button answers clicks on its box and label only,
    // which may be much narrower than the widget its layout stretched.
    QAbstractButton *b = button();
    const bool box = qobject_cast<QCheckBox *>(b) != nullptr;
    if (!b->isVisible() || !(box || qobject_cast<QRadioButton *>(b)))
        return QAccessibleWidget::rect();
    // The style measures the click area from the label and icon, so the option must carry them as
    // the widget would draw them.
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    option.icon = b->icon();
    option.iconSize = b->iconSize();
    const QRect clickable = b->style()->subElementRect(box ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect,
                                                       &option, b);
    // The style answers in widget coordinates, accessibility in screen ones: an area at (0, 4) in
    // a button at (100, 200) becomes (100, 204).
    return clickable.translated(b->mapToGlobal(QPoint(0, 0)));
}

QString ButtonAccessible::text(QAccessible::Text kind) const
{
    QString text;
    if (kind == QAccessible::Name) {
        text = button()->accessibleName();
        if (text.isEmpty())
            text = PlainText::withoutMnemonic(button()->text());
    } else if (kind == QAccessible::Accelerator) {
        auto *push = qobject_cast<QPushButton *>(button());
        // A default push button reports Enter even when its label has a mnemonic.
        text = push && push->isDefault() ? QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText)
                                         : QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
    }
    return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    QAbstractButton *b = button();
    state.checkable = b->isCheckable();
    state.checked = b->isChecked();
    // isChecked() is only a yes or no, so the third state needs its own flag.
    if (auto *box = qobject_cast<QCheckBox *>(b); box && box->checkState() == Qt::PartiallyChecked)
        state.checkStateMixed = true;
    state.pressed = b->isDown();
    state.hasPopup = menu() != nullptr;
    if (auto *push = qobject_cast<QPushButton *>(b))
        state.defaultButton = push->isDefault();
    if (auto *tool = qobject_cast<QToolButton *>(b))
        state.hotTracked = tool->autoRaise();
    return state;
}

QStringList ButtonAccessible::actionNames() const
{
    if (!button()->isEnabled())
        return {};
    QStringList names;
    if (menu() || hasOwnersMenu())
        names << showMenuAction();
    // Clicking such a button only opens its menu, so press and toggle are not offered, though
    // doAction() still accepts both and opens the menu.
    if (opensMenuAtOnce())
        return names;
    if (button()->isCheckable())
        names << toggleAction();
    names << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void ButtonAccessible::doAction(const QString &action)
{
    QAbstractButton *b = button();
    if (!b->isEnabled())
        return;
    const bool opensMenu = action == showMenuAction() || ((action == pressAction() || action == toggleAction()) && opensMenuAtOnce());
    // The owner's menu is asked for only when the button has none of its own; otherwise the next
    // branch opens that one.
    if (action == showMenuAction() && !menu() && hasOwnersMenu()) {
        // Asked for as the Menu key asks, at the button's middle.
        QMetaObject::invokeMethod(b, [b = QPointer<QAbstractButton>(b)] {
            // The button may be gone by the time the queued call runs.
            if (!b)
                return;
            const QPoint middle = b->rect().center();
            QContextMenuEvent request(QContextMenuEvent::Keyboard, middle, b->mapToGlobal(middle));
            QApplication::sendEvent(b, &request);
        }, Qt::QueuedConnection);
    } else if (opensMenu) {
        if (!menu())
            return;
        // Once the button is destroyed the guarded pointer is null, both casts fail and nothing
        // opens.
        QMetaObject::invokeMethod(b, [b = QPointer<QAbstractButton>(b)] {
            if (auto *tool = qobject_cast<QToolButton *>(b.data()))
                tool->showMenu();
            else if (auto *push = qobject_cast<QPushButton *>(b.data()))
                push->showMenu();
        }, Qt::QueuedConnection);
    } else if (action == pressAction() || action == toggleAction()) {
        // click() checks the enabled state again, so a button disabled in the meantime ignores the
        // queued press.
        QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
    } else {
        QAccessibleWidget::doAction(action);
    }
}
