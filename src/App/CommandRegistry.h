#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QObject;

// One menu command as the application runs it: its declaration's title and
// key, and what it does. Commands hold no state and are never disabled.
struct AppCommand {
    QString id;
    // Shown exactly as written; an ampersand is a literal ampersand.
    QString title;
    QKeySequence shortcut;
    std::function<void()> perform;
};

// The declared commands (CommandDeclarations) with their handlers, from which
// menus and their key equivalents are built.
class CommandRegistry {
public:
    // Gives the declared command `id` what it does. A command gets one
    // handler; an undeclared id is a programming error.
    void add(const QString &id, std::function<void()> perform);
    // Every declared command that posts on the command bus (CommandPosts).
    void addPostingCommands();

    const AppCommand *command(const QString &id) const;
    const QList<AppCommand> &commands() const { return m_commands; }

    // An action for the command, owned by `parent`. Its key equivalent works
    // in every window of the application, as the commands serve them all.
    QAction *createAction(const QString &id, QObject *parent) const;

private:
    QList<AppCommand> m_commands;
};
