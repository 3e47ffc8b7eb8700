#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class QAction;
class QObject;

// One menu command: registered once under a unique id, from which menus and
// their key equivalents are built. Commands hold no state and are never disabled.
struct AppCommand {
    QString id;
    // Shown exactly as written; an ampersand is a literal ampersand.
    QString title;
    QKeySequence shortcut;
    std::function<void()> perform;

    // A command that posts `name` on the command bus with `userInfo`.
    static AppCommand posting(const QString &id, const QString &title, const QKeySequence &shortcut,
                              const QString &name, const QVariantMap &userInfo = {});
};

class CommandRegistry {
public:
    // Ids are unique: registering an id twice is a programming error.
    void add(AppCommand command);

    const AppCommand *command(const QString &id) const;
    const QList<AppCommand> &commands() const { return m_commands; }

    // An action for the command, owned by `parent`. Its key equivalent works
    // in every window of the application, as the commands serve them all.
    QAction *createAction(const QString &id, QObject *parent) const;

private:
    QList<AppCommand> m_commands;
};
