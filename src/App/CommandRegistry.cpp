#include "CommandRegistry.h"

#include "Platform/LabelText.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"

#include <QAction>

AppCommand AppCommand::posting(const QString &id, const QString &title, const QKeySequence &shortcut,
                               const QString &name, const QVariantMap &userInfo)
{
    return {id, title, shortcut, [name, userInfo] {
                assertMainThread();
                NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
            }};
}

void CommandRegistry::add(AppCommand command)
{
    Q_ASSERT_X(!this->command(command.id), "CommandRegistry::add", "command id registered twice");
    m_commands.append(std::move(command));
}

const AppCommand *CommandRegistry::command(const QString &id) const
{
    for (const AppCommand &command : m_commands) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}

QAction *CommandRegistry::createAction(const QString &id, QObject *parent) const
{
    const AppCommand *found = command(id);
    Q_ASSERT_X(found, "CommandRegistry::createAction", "unknown command id");
    if (!found)
        return nullptr;
    auto *action = new QAction(parent);
    action->setObjectName(found->id);
    action->setText(LabelText::literal(found->title));
    action->setShortcut(found->shortcut);
    action->setShortcutContext(Qt::ApplicationShortcut);
    const std::function<void()> perform = found->perform;
    QObject::connect(action, &QAction::triggered, action, [perform] { perform(); });
    return action;
}
