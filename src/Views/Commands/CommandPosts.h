#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What a command does when doing it means a post on the command bus: the
// name and user info, by command id. The commands the application performs
// itself (Settings, Quit, Undo, the clipboard, Help) have none here.
struct CommandPost {
    QString name;
    QVariantMap userInfo;
};

namespace CommandPosts {

std::optional<CommandPost> forCommand(const QString &id);
// The ids that post, in no particular order.
QStringList commandIDs();
// Posts the command's name on the main thread; false for a command without one.
bool post(const QString &id);

} // namespace CommandPosts
