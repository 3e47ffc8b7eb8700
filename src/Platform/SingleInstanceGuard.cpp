#include "SingleInstanceGuard.h"

#include "FileLocations.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {
const QByteArray ReopenMessage = QByteArrayLiteral("reopen\n");

QString runtimeFolder()
{
    if (auto temp = FileLocations::privateTemporaryDirectory())
        return *temp;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &key, QObject *parent)
    : QObject(parent), m_key(key + QLatin1Char('-') + QString::number(::getuid()))
{
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::acquire()
{
    m_lock = std::make_unique<QLockFile>(runtimeFolder() + QLatin1Char('/') + m_key + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(100)) {
        if (notifyRunningInstance())
            return false;
        // The holder does not answer: a crashed instance left its lock behind.
        if (!m_lock->removeStaleLockFile() || !m_lock->tryLock(100))
            return false;
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_key);
    if (!m_server->listen(m_key))
        return true; // still the only instance; reopening from another launch just won't work
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith(ReopenMessage.trimmed()))
                    emit reopenRequested();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstanceGuard::notifyRunningInstance() const
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(ReopenMessage);
    socket.flush();
    socket.waitForBytesWritten(1000);
    socket.waitForDisconnected(1000);
    return true;
}
