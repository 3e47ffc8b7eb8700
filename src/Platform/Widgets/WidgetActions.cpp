/*
 * Gives a widget an action it owns, whose shortcuts work only while that widget has focus;
 * `perform` runs later from the event loop, unless `context` has gone.
 */
#include "WidgetActions.h"

#include <QAction>
#include <QWidget>

namespace WidgetActions {

QAction *add(QWidget *widget, const QString &name, const QList<QKeySequence> &keys, QObject *context,
             std::function<void()> perform)
{
    auto *action = new QAction(name, widget);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, context, std::move(perform), Qt::QueuedConnection);
    widget->addAction(action);
    return action;
}

} // namespace WidgetActions
