/*
 * Pairs handlers with declared commands in one list and builds menu actions from its entries. A
 * handler must be added before an action is created for its id, because createAction() looks only
 * in that list.
 */
#include "CommandRegistry.h"

#include "Models/Commands/CommandDeclarations.h"
#include "Utilities/Text/LabelText.h"
#include "Views/Commands/CommandPosts.h"

#include <QAction>

void CommandRegistry::add(const QString &id, std::function<void()> perform)
{
    const CommandDeclaration *declaration = CommandDeclarations::find(id);
    Q_ASSERT_X(declaration, "CommandRegistry::add", "undeclared command id");
    Q_ASSERT_X(!command(id), "CommandRegistry::add", "command given two handlers");
    // The asserts are compiled out of release builds, where an undeclared id is dropped here.
    if (!declaration)
        return;
    m_commands.append({id, CommandDeclarations::title(*declaration), QKeySequence(declaration->key),
                       std::move(perform)});
}

void CommandRegistry::addPostingCommands()
{
    for (const CommandDeclaration &declaration : CommandDeclarations::all()) {
        const QString id = QString::fromLatin1(declaration.id);
        // Declared commands without a post are skipped and need their own add() call.
        if (CommandPosts::forCommand(id))
            add(id, [id] { CommandPosts::post(id); });
    }
}

// The result points into the list, so a later add() can invalidate it.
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
    // Copied so that the action does not depend on the list entry, which may move when the list
    // grows.
    const std::function<void()> perform = found->perform;
    QObject::connect(action, &QAction::triggered, action, [perform] { perform(); });
    return action;
}
