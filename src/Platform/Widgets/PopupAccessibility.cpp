#include "PopupAccessibility.h"

#include "MenuItemAccessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeySequence>
#include <QToolButton>
#include <QWindow>

namespace {

class ApplicationWithPopups : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(popups().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QAccessibleInterface *> shown = popups();
        return index - windows < shown.size() ? shown.at(index - windows) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0)
            return window;
        const qsizetype popup = popups().indexOf(const_cast<QAccessibleInterface *>(child));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + int(popup);
    }

private:
    static QList<QAccessibleInterface *> popups()
    {
        QList<QAccessibleInterface *> shown;
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (window->type() != Qt::Popup || !window->isVisible())
                continue;
            if (QAccessibleInterface *root = window->accessibleRoot())
                shown.append(root);
        }
        return shown;
    }
};

// Qt's own tool button lists "ShowMenu" but ignores it when the menu pops up
// at once, so a screen reader could never open those menus. This stands in
// for it on every tool button, as a button's pop-up mode is often set after
// its accessible name has already made the interface. The menu is shown after
// the call returns: showing it runs its own event loop, which would otherwise
// hold the assistive technology's request until the menu closes.
class ToolButtonWithMenu : public QAccessibleWidget {
public:
    explicit ToolButtonWithMenu(QToolButton *button)
        : QAccessibleWidget(button)
    {
    }

    QAccessible::Role role() const override
    {
        if (!button()->menu())
            return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
        return button()->popupMode() == QToolButton::DelayedPopup ? QAccessible::ButtonDropDown
                                                                  : QAccessible::ButtonMenu;
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text;
        if (kind == QAccessible::Name) {
            text = button()->accessibleName();
            if (text.isEmpty())
                text = button()->text();
        } else if (kind == QAccessible::Accelerator) {
            text = QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
        }
        return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        state.hotTracked = button()->autoRaise();
        state.hasPopup = button()->menu() != nullptr;
        return state;
    }

    QStringList actionNames() const override
    {
        if (!button()->isEnabled())
            return {};
        QStringList names;
        if (button()->menu())
            names << showMenuAction();
        if (opensMenuAtOnce())
            return names;
        names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (!button()->isEnabled())
            return;
        if (action == showMenuAction() || (action == pressAction() && opensMenuAtOnce())) {
            if (button()->menu())
                QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
        } else if (action == pressAction()) {
            button()->click();
        } else if (action == toggleAction()) {
            button()->toggle();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
    bool opensMenuAtOnce() const { return button()->menu() && button()->popupMode() == QToolButton::InstantPopup; }
};

QAccessibleInterface *applicationRoot(const QString &, QObject *object)
{
    if (object == qApp)
        return new ApplicationWithPopups;
    // A split button keeps Qt's own, which reports its two parts.
    auto *button = qobject_cast<QToolButton *>(object);
    if (button && button->popupMode() != QToolButton::MenuButtonPopup)
        return new ToolButtonWithMenu(button);
    return nullptr;
}

} // namespace

void PopupAccessibility::install()
{
    QAccessible::installFactory(applicationRoot);
    QAccessible::installFactory(MenuItemAccessibility::interfaceFor);
}
