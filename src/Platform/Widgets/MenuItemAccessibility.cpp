#include "MenuItemAccessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWindow>

namespace {

constexpr const char *nameProperty = "quillstead.accessibleName";

// A menu item as Qt's own reports it, under the action's accessible name.
// Pressing it triggers the action and closes the menu, as a click does; both
// wait until the call returns, so an assistive technology is never held by
// whatever the action opens.
class NamedMenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit NamedMenuItem(QAction *action) : m_action(action) {}

    bool isValid() const override { return m_action && menu(); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        QMenu *owner = menu();
        return owner ? owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        QMenu *owner = menu();
        return owner ? QAccessible::queryAccessibleInterface(owner) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!m_action)
            return {};
        switch (kind) {
        case QAccessible::Name:
            return MenuItemAccessibility::accessibleName(m_action);
        case QAccessible::Description:
            return m_action->toolTip() == MenuItemAccessibility::accessibleName(m_action) ? QString()
                                                                                            : m_action->toolTip();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        QMenu *owner = menu();
        if (!owner || !owner->isVisible())
            return {};
        const QRect local = owner->actionGeometry(m_action);
        return QRect(owner->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        QMenu *owner = menu();
        if (!m_action || !owner) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.focused = owner->activeAction() == m_action;
        state.hotTracked = state.focused;
        state.disabled = !m_action->isEnabled();
        state.invisible = !m_action->isVisible() || !owner->isVisible();
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return m_action && m_action->isEnabled() && !m_action->isSeparator() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString &name) override
    {
        QMenu *owner = menu();
        if (name != pressAction() || !owner || !m_action || !m_action->isEnabled())
            return;
        QPointer<QAction> action = m_action;
        QMetaObject::invokeMethod(
            owner,
            [owner, action] {
                if (!action)
                    return;
                action->trigger();
                owner->hide();
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QMenu *menu() const
    {
        if (!m_action)
            return nullptr;
        for (QObject *owner : m_action->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(owner))
                return menu;
        }
        return nullptr;
    }

    QPointer<QAction> m_action;
};

} // namespace

namespace MenuItemAccessibility {

void setAccessibleName(QAction *action, const QString &name)
{
    action->setProperty(nameProperty, name);
}

QString accessibleName(const QAction *action)
{
    return action->property(nameProperty).toString();
}

QAccessibleInterface *interfaceFor(const QString &, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    if (!action || !action->property(nameProperty).isValid())
        return nullptr;
    return new NamedMenuItem(action);
}

} // namespace MenuItemAccessibility
