/*
 * Fills a control from preferences at once, then reruns the same fill through a signal connection
 * that ends with its context object.
 */
#include "SettingsBinding.h"

#include "Platform/UserDefaults.h"

#include <QObject>

namespace SettingsBinding {

void follow(QObject *context, const QStringList &keys, std::function<void()> refresh)
{
    // Runs before the connection below moves the callback away.
    refresh();
    QObject::connect(&UserDefaults::standard(), &UserDefaults::valueChanged, context,
                     [keys, refresh = std::move(refresh)](const QString &key) {
                         if (keys.contains(key))
                             refresh();
                     });
}

} // namespace SettingsBinding
