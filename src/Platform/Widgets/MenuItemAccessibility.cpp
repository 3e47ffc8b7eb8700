/*
 * Gives menus, menu bars and the actions in them their accessible interfaces. interfaceFor()
 * chooses by the object's type; a menu or bar lists its actions as children, and an action's
 * interface looks up its menu or bar afresh through the action's associated objects instead of
 * storing it. Submenus join the levels, each being the one child of the item that opens it. The
 * active item reports the focus and its container gives its own up. A press is queued, so that the
 * accessible call returns before the menus close and the action runs.
 */
#include "MenuItemAccessibility.h"

#include "PlainText.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

namespace {

// The key of a dynamic property on the action, so the name lives and dies with it and needs no
// table.
constexpr const char *nameProperty = "quillstead.accessibleName";

// The menu or menu bar showing the action: the one on screen when it is in
// several, else the first.
QWidget *ownerOf(const QAction *action)
{
    QWidget *first = nullptr;
    for (QObject *object : action->associatedObjects()) {
        // An action may also sit in toolbars or buttons, which do not count. Callers rely on the
        // result being a QMenu or a QMenuBar: they cast to the second once the first is ruled out.
        if (!qobject_cast<QMenu *>(object) && !qobject_cast<QMenuBar *>(object))
            continue;
        auto *owner = static_cast<QWidget *>(object);
        if (owner->isVisible())
            return owner;
        if (!first)
            first = owner;
    }
    return first;
}

// The key its mnemonic gives ("Alt+F" for "&File"); empty for none.
QString mnemonicKey(const QString &text)
{
    return QKeySequence::mnemonic(text).toString(QKeySequence::NativeText);
}

// One action as an item. It holds only a guarded pointer to the action and works out the rest at
// each call, so an action that is destroyed, or shown by another menu, is answered for as it is
// now.
class MenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuItem(QAction *action) : m_action(action) {}

    // An action taken out of its last menu or bar is no longer an item, even while it lives on.
    bool isValid() const override { return m_action && ownerOf(m_action); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        QWidget *owner = this->owner();
        return owner ? owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        QWidget *owner = this->owner();
        return owner ? QAccessible::queryAccessibleInterface(owner) : nullptr;
    }
    // An item that opens a submenu has it as its one child.
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && submenu() ? QAccessible::queryAccessibleInterface(submenu()) : nullptr;
    }
    int childCount() const override { return submenu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Compared by the menu behind the interface, not by the interface's own address.
        return child && submenu() && child->object() == submenu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *shown = child(0);
        return shown && shown->rect().contains(x, y) ? shown : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!m_action)
            return {};
        switch (kind) {
        case QAccessible::Name:
            return MenuItemAccessibility::accessibleName(m_action);
        case QAccessible::Description: {
            // Only a tooltip of its own: by default it is the text again.
            const QString tip = m_action->toolTip();
            const QString name = MenuItemAccessibility::accessibleName(m_action);
            // QAction makes its default tooltip from the text without mnemonic and dots:
            // "&Open..." gives "Open", which equals the stripped text here, so no description is
            // read. A tooltip "Open a saved project" differs and is passed on.
            return tip == name || tip == PlainText::withoutMnemonic(m_action->text()).remove(QLatin1String("...")).trimmed()
                ? QString()
                : tip;
        }
        case QAccessible::Accelerator:
            // A real shortcut wins; the mnemonic stands in only when there is none.
            return m_action->shortcut().isEmpty() ? mnemonicKey(m_action->text())
                                                   : m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        QWidget *owner = this->owner();
        if (!owner || !owner->isVisible())
            return {};
        QRect local;
        // Both classes have their own actionGeometry(), with no common base for it, hence the
        // branch. The result is in the owner's coordinates and is mapped to the screen below.
        if (auto *menu = qobject_cast<QMenu *>(owner))
            local = menu->actionGeometry(m_action);
        else
            local = static_cast<QMenuBar *>(owner)->actionGeometry(m_action);
        return QRect(owner->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        QWidget *owner = this->owner();
        if (!m_action || !owner) {
            state.invalid = true;
            return state;
        }
        state.focusable = !m_action->isSeparator();
        // Only the item of the innermost open menu: the items its menu
        // hangs from (a menu bar's title, a parent menu's row) are active too.
        const QWidget *popup = QApplication::activePopupWidget();
        // With a submenu open from the File menu, the submenu is the active popup and only its
        // active item passes; the row in File and the title in the bar do not. With no popup open,
        // the bar's active title passes.
        state.focused = activeAction(owner) == m_action && (popup ? popup == owner : true);
        state.hotTracked = state.focused;
        state.disabled = !m_action->isEnabled() || m_action->isSeparator();
        state.invisible = !m_action->isVisible() || !owner->isVisible();
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.hasPopup = submenu() != nullptr;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!m_action || !m_action->isEnabled() || m_action->isSeparator())
            return {};
        // An item has one action: a submenu's is to show it, any other's is to press it. Disabled
        // items and separators have none.
        return {submenu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString &name) override
    {
        QWidget *owner = this->owner();
        // This one test covers a missing or disabled action, a separator and an unknown name. It
        // also means that showSubmenu() is reached only by an item with a submenu.
        if (!owner || !actionNames().contains(name))
            return;
        if (name == showMenuAction()) {
            showSubmenu(owner);
            return;
        }
        // As a click: the menus close, then the action runs. A menu run by
        // exec() lives until this returns to its loop.
        QPointer<QAction> action = m_action;
        // Both are guarded because either may be gone when the queued call runs, and hiding the
        // menus may itself destroy the action.
        QPointer<QWidget> menu = owner;
        QMetaObject::invokeMethod(
            owner,
            [action, menu] {
                // Climbs from the item's menu through its parent widgets for as long as they are
                // menus: a submenu whose parent is File is hidden, then File, and the climb ends
                // at the bar, which stays.
                for (QWidget *widget = menu; auto *open = qobject_cast<QMenu *>(widget);
                     widget = widget->parentWidget()) {
                    if (open->isVisible())
                        open->hide();
                }
                if (action)
                    action->trigger();
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        // The shortcut triggers the action, so it belongs to "Press" alone; a submenu's item has
        // no binding to tell.
        if (!m_action || name != pressAction() || m_action->shortcut().isEmpty())
            return {};
        return {m_action->shortcut().toString(QKeySequence::NativeText)};
    }

private:
    QWidget *owner() const { return m_action ? ownerOf(m_action) : nullptr; }
    QMenu *submenu() const { return m_action ? m_action->menu<QMenu *>() : nullptr; }

    static QAction *activeAction(QWidget *owner)
    {
        if (auto *menu = qobject_cast<QMenu *>(owner))
            return menu->activeAction();
        return static_cast<QMenuBar *>(owner)->activeAction();
    }

    void showSubmenu(QWidget *owner) const
    {
        // Asking again for a submenu already open closes it, as a second click on a bar's title
        // does.
        if (submenu()->isVisible()) {
            submenu()->hide();
            return;
        }
        // Making the item active in its owner brings the submenu up in its usual place, with the
        // owner knowing which item it hangs from; popping it up directly would bypass that.
        if (auto *menu = qobject_cast<QMenu *>(owner))
            menu->setActiveAction(m_action);
        else
            static_cast<QMenuBar *>(owner)->setActiveAction(m_action);
    }

    QPointer<QAction> m_action;
};

// A menu or a menu bar, its items the children. Qt's own reports it focused
// along with its active item (a bar opened with Alt and a letter keeps the
// keyboard under its menu); here the active title or item alone reports it.
template <typename Container>
class ItemsOf : public QAccessibleWidget {
public:
    ItemsOf(Container *container, QAccessible::Role role) : QAccessibleWidget(container, role) {}

    // Separators and hidden actions are counted too, so that a child's number is its place in
    // actions(), as child() and indexOfChild() take it.
    int childCount() const override { return int(container()->actions().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QAction *> actions = container()->actions();
        return index >= 0 && index < actions.size() ? QAccessible::queryAccessibleInterface(actions.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A child that is not an action casts to null, which is not in the list, and gives -1.
        return int(container()->actions().indexOf(qobject_cast<QAction *>(child->object())));
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAction *action = container()->actionAt(container()->mapFromGlobal(QPoint(x, y)));
        return action && !action->isSeparator() ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Only one node may report the focus; MenuItem::state() reports it for the active action.
        if (container()->activeAction())
            state.focused = false;
        return state;
    }

protected:
    Container *container() const { return static_cast<Container *>(widget()); }
};

class Menu final : public ItemsOf<QMenu> {
public:
    explicit Menu(QMenu *menu) : ItemsOf(menu, QAccessible::PopupMenu) {}

    // The item or bar it drops from, while that shows.
    QAccessibleInterface *parent() const override
    {
        // The menu's own action is the item that opens it, so its owner is the menu or bar one
        // level up. A menu shown by itself, as a context menu is, falls back to the parent Qt
        // gives it.
        if (QWidget *from = ownerOf(container()->menuAction()); from && from->isVisible())
            return QAccessible::queryAccessibleInterface(from);
        return QAccessibleWidget::parent();
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        // A name set on the widget comes first; the title fills in when there is none.
        return text.isEmpty() && kind == QAccessible::Name ? PlainText::withoutMnemonic(container()->title()) : text;
    }
};

} // namespace

namespace MenuItemAccessibility {

void setAccessibleName(QAction *action, const QString &name)
{
    action->setProperty(nameProperty, name);
}

QString accessibleName(const QAction *action)
{
    const QVariant given = action->property(nameProperty);
    // Only a name never set falls back to the text; one given as an empty string stays empty.
    return given.isValid() ? given.toString() : PlainText::withoutMnemonic(action->text());
}

QAccessibleInterface *interfaceFor(const QString &, QObject *object)
{
    if (auto *menu = qobject_cast<QMenu *>(object))
        return new Menu(menu);
    if (auto *bar = qobject_cast<QMenuBar *>(object))
        return new ItemsOf<QMenuBar>(bar, QAccessible::MenuBar);
    auto *action = qobject_cast<QAction *>(object);
    // An action found only in a toolbar or a button is declined with null, which leaves it to
    // whatever else can provide its interface.
    if (!action || !ownerOf(action))
        return nullptr;
    return new MenuItem(action);
}

} // namespace MenuItemAccessibility
