#include "PopupAccessibility.h"

#include "ButtonAccessible.h"
#include "ListViewAccessible.h"
#include "MenuItemAccessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeySequence>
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

// The app's own controls built on a plain widget. Their named actions (a
// QAction each, whose shortcut is the key that does it) are accessible
// actions too, run after the call returns. A widget that hands its focus on
// (a scroll area's viewport, a container with a focus proxy) is reported
// focused by Qt along with the widget that has the focus; only the latter is.
class PlainWidget final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::Role role() const override
    {
        return namedActions(widget()).isEmpty() ? QAccessibleWidget::role() : QAccessible::Button;
    }

    static QList<QAction *> namedActions(const QWidget *widget)
    {
        QList<QAction *> named;
        const QList<QAction *> actions = widget->actions();
        for (QAction *action : actions) {
            if (!action->isSeparator() && !action->text().isEmpty())
                named.append(action);
        }
        return named;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = QApplication::focusWidget() == widget() && PopupAccessibility::holdsKeyboard(widget());
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        for (const QAction *action : namedActions(widget())) {
            if (action->isEnabled())
                names.append(action->text());
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        for (QAction *action : namedActions(widget())) {
            if (action->text() == name && action->isEnabled()) {
                QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
                return;
            }
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        for (const QAction *action : namedActions(widget())) {
            if (action->text() == name)
                return {action->shortcut().toString(QKeySequence::NativeText)};
        }
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

// Qt reads a divider line as a frame to announce. The shape is asked each
// time: a frame is often made, and so first asked for, before it is given one.
class FrameAccessible final : public QAccessibleWidget {
public:
    explicit FrameAccessible(QFrame *frame) : QAccessibleWidget(frame, QAccessible::Border) {}

    QAccessible::Role role() const override
    {
        const QFrame::Shape shape = static_cast<const QFrame *>(widget())->frameShape();
        return shape == QFrame::HLine || shape == QFrame::VLine ? QAccessible::Separator : QAccessible::Border;
    }
};

QAccessibleInterface *applicationFactory(const QString &className, QObject *object)
{
    if (object == qApp)
        return new ApplicationWithPopups;
    if (QAccessibleInterface *button = ButtonAccessible::create(object))
        return button;
    if (QAccessibleInterface *list = ListViewAccessible::create(object))
        return list;
    if (className == QLatin1String("QFrame") && qobject_cast<QFrame *>(object))
        return new FrameAccessible(static_cast<QFrame *>(object));
    // A question the app asks is an alert, as Qt makes a message box one.
    if (className == QLatin1String("QuestionDialog") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    // Reached only when no interface was made for the widget's own classes.
    if (className == QLatin1String("QWidget") && object->isWidgetType())
        return new PlainWidget(static_cast<QWidget *>(object));
    // Hands its focus to its default button, which alone reports it.
    if (className == QLatin1String("QDialogButtonBox") && object->isWidgetType())
        return new PlainWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace

bool PopupAccessibility::holdsKeyboard(const QWidget *widget)
{
    if (!widget || !widget->hasFocus())
        return false;
    const QWidget *popup = QApplication::activePopupWidget();
    return !popup || popup == widget || popup->isAncestorOf(widget);
}

void PopupAccessibility::install()
{
    QAccessible::installFactory(applicationFactory);
    QAccessible::installFactory(MenuItemAccessibility::interfaceFor);
    ListViewAccessible::announceRowsOnFocus();
}
