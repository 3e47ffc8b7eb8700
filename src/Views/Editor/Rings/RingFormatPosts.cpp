/*
 * Posts the rings' picks as editor format notifications, with their values in the user info.
 */
#include "RingFormatPosts.h"

#include "Views/Editor/Formatting/EditorFormatNotifications.h"

#include "Platform/NotificationCenter.h"
#include "Models/Editor/CustomBullet.h"

#include <QColor>
#include <QVariantMap>

namespace RingFormatPosts {

void postForegroundColor(const QColor &color)
{
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setForegroundNSColor, nullptr,
                                             {{EditorFormatNotifications::UserInfoKey::foregroundNSColor, color}});
}

void postCustomBullet(const CustomBullet &bullet)
{
    QVariantMap userInfo{{EditorFormatNotifications::UserInfoKey::customBulletCharacter, bullet.character}};
    // Without a colour the key is left out altogether, so a receiver can tell a bullet without one
    // from a bullet that brings its own.
    if (const std::optional<QColor> color = bullet.color())
        userInfo.insert(EditorFormatNotifications::UserInfoKey::customBulletColor, *color);
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setCustomBullet, nullptr, userInfo);
}

void postRemoveCustomBullet()
{
    // No user info goes along: the notification's name is the whole command.
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::removeCustomBullet);
}

} // namespace RingFormatPosts
