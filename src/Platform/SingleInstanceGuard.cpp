#include "SingleInstanceGuard.h"

#include "Diagnostics.h"
#include "FileLocations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace {
const QByteArray ReopenMessage = QByteArrayLiteral("reopen\n");

// The folder's path with links resolved as far as it exists, so two spellings
// of one folder give one key before and after the folder is created.
QString resolvedPath(const QString &folder)
{
    QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath()) {
        rest = QFileInfo(existing).fileName() + (rest.isEmpty() ? QString() : QLatin1Char('/') + rest);
        existing = QFileInfo(existing).absolutePath();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const QString base = canonical.isEmpty() ? existing : canonical;
    return rest.isEmpty() ? base : QDir(base).filePath(rest);
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &key, const QStringList &dataFolders, QObject *parent)
    : QObject(parent)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &folder : dataFolders) {
        hash.addData(resolvedPath(folder).toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    const QByteArray folderHash = hash.result().toHex().left(16);
    m_key = key + QLatin1Char('-') + QString::number(::getuid()) + QLatin1Char('-') + QString::fromLatin1(folderHash);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::acquire()
{
    // Without a folder only this user can enter, another user could take the
    // socket's name; this instance then runs on its own.
    const std::optional<QString> folder = FileLocations::privateRuntimeDirectory();
    if (!folder)
        return true;
    const QDir runtime(*folder);
    m_socketPath = runtime.filePath(m_key + QStringLiteral(".socket"));
    m_lock = std::make_unique<QLockFile>(runtime.filePath(m_key + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(100)) {
        if (notifyRunningInstance()) {
            Diagnostics::printLine(QStringLiteral("Quillstead is already running for this data folder; "
                                                  "its window was brought forward."));
            return false;
        }
        // The holder does not answer: a crashed instance left its lock behind.
        if (!m_lock->removeStaleLockFile() || !m_lock->tryLock(100))
            return false;
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath))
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
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(ReopenMessage);
    socket.flush();
    socket.waitForBytesWritten(1000);
    socket.waitForDisconnected(1000);
    return true;
}
