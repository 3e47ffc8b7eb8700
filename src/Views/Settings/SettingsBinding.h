#pragma once

#include <QStringList>

#include <functional>

class QObject;

// Keeps a settings control in step with its preference keys: `refresh` runs
// now and after every write of one of the keys to the standard store, from
// anywhere, for as long as `context` lives. Refreshes set the control under a
// signal blocker, so only the user's own actions write back.
namespace SettingsBinding {

void follow(QObject *context, const QStringList &keys, std::function<void()> refresh);

} // namespace SettingsBinding
