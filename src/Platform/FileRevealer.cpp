/*
 * Tries a D-Bus call that selects the item in the file manager, and opens the parent folder
 * through UserInteraction when that call does not succeed. The D-Bus step reports only success or
 * failure, so a missing bus, a missing service, an error reply and a timeout all lead to the same
 * fallback.
 */
#include "FileRevealer.h"

#include "UserInteraction.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace FileRevealer {

namespace {

constexpr auto fileManagerService = "org.freedesktop.FileManager1";
constexpr int callTimeoutMilliseconds = 2000;

bool showItemsOverDBus(const QUrl &item)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString service = QLatin1String(fileManagerService);
    // A service that is not running still qualifies when the bus can start it on demand.
    if (!bus.interface()->isServiceRegistered(service).value() && !bus.interface()->activatableServiceNames().value().contains(service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                      QStringLiteral("ShowItems"));
    call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
    // Blocks the calling thread for up to 2000 ms, and waits for the reply because only that tells
    // whether the fallback is needed.
    return bus.call(call, QDBus::Block, callTimeoutMilliseconds).type() == QDBusMessage::ReplyMessage;
}

} // namespace

void reveal(const QString &path)
{
    const QFileInfo info(path);
    if (showItemsOverDBus(QUrl::fromLocalFile(info.absoluteFilePath())))
        return;
    // For /a/b.txt this opens /a.
    UserInteraction::current().openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

} // namespace FileRevealer
