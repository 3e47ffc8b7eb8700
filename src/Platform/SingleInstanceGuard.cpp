#include "SingleInstanceGuard.h"

#include "Diagnostics.h"
#include "FileLocations.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray ReopenMessage = QByteArrayLiteral("reopen\n");
constexpr int WaitMilliseconds = 1000;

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

std::optional<sockaddr_un> socketAddress(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof(address.sun_path)))
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

// Another user who could reach the socket may neither ask nor answer.
bool peerIsThisUser(int socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == ::getuid();
}
} // namespace

struct SingleInstanceGuard::Caller {
    int socket = -1;
    QSocketNotifier *notifier = nullptr;
    QByteArray received;
};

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

SingleInstanceGuard::~SingleInstanceGuard()
{
    while (!m_callers.empty())
        dropCaller(m_callers.back().get());
    if (m_listener >= 0) {
        delete m_listenerNotifier;
        ::close(m_listener);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    // Last: the next instance binds its socket at the same name once it holds the lock.
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

bool SingleInstanceGuard::acquire()
{
    // Without a folder only this user can enter, another user could take the
    // socket's name; this instance then runs on its own.
    const std::optional<QString> folder = FileLocations::privateRuntimeDirectory();
    if (!folder)
        return true;
    const QDir runtime(*folder);
    m_socketPath = runtime.filePath(m_key + QStringLiteral(".socket"));
    // Held by an open file's lock, which the system lets go of when the
    // process ends, however it ends: a lock file left behind holds nothing.
    // Nothing in it is read, so it is never synced: a sync waited for the
    // disk before the first window on every launch.
    m_lockFile = ::open(QFile::encodeName(runtime.filePath(m_key + QStringLiteral(".lock"))).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFile < 0)
        return false;
    if (::flock(m_lockFile, LOCK_EX | LOCK_NB) != 0) {
        if (notifyRunningInstance()) {
            Diagnostics::printLine(QStringLiteral("Quillstead is already running for this data folder; "
                                                  "its window was brought forward."));
            return false;
        }
        // The holder does not answer: it may be ending, or not listening yet.
        const QDeadlineTimer deadline(100);
        while (::flock(m_lockFile, LOCK_EX | LOCK_NB) != 0) {
            if (deadline.hasExpired())
                return false;
            ::usleep(5000);
        }
    }
    // Without the socket this is still the only instance; reopening from
    // another launch just won't work.
    listen();
    return true;
}

bool SingleInstanceGuard::listen()
{
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    if (!address)
        return false;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return false;
    // The lock is held, so a socket left here is a crashed instance's. Only
    // the name goes: a link there is removed, never followed.
    ::unlink(address->sun_path);
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&*address), sizeof(sockaddr_un)) != 0) {
        ::close(listener);
        return false;
    }
    if (::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(listener, 8) != 0) {
        ::close(listener);
        ::unlink(address->sun_path);
        return false;
    }
    m_listener = listener;
    m_listenerNotifier = new QSocketNotifier(listener, QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &SingleInstanceGuard::acceptCallers);
    return true;
}

void SingleInstanceGuard::acceptCallers()
{
    for (;;) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!peerIsThisUser(socket)) {
            ::close(socket);
            continue;
        }
        auto caller = std::make_unique<Caller>();
        caller->socket = socket;
        caller->notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        Caller *added = caller.get();
        connect(added->notifier, &QSocketNotifier::activated, this, [this, added] { readCaller(added); });
        m_callers.push_back(std::move(caller));
    }
}

void SingleInstanceGuard::readCaller(Caller *caller)
{
    char buffer[64];
    while (caller->received.size() < ReopenMessage.size()) {
        const ssize_t count = ::read(caller->socket, buffer, sizeof buffer);
        if (count > 0) {
            caller->received.append(buffer, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest of the request is still coming
        break;      // the caller hung up, or the connection failed
    }
    const bool reopen = caller->received.startsWith(ReopenMessage.trimmed());
    dropCaller(caller);
    if (reopen)
        emit reopenRequested();
}

void SingleInstanceGuard::dropCaller(Caller *caller)
{
    // Called from the caller's own notifier: it goes once that returns.
    caller->notifier->setEnabled(false);
    caller->notifier->deleteLater();
    ::close(caller->socket);
    std::erase_if(m_callers, [caller](const std::unique_ptr<Caller> &held) { return held.get() == caller; });
}

bool SingleInstanceGuard::notifyRunningInstance() const
{
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    if (!address)
        return false;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const auto closeSocket = qScopeGuard([socket] { ::close(socket); });
    // A full queue at a stuck instance must not hold this launch for ever.
    const timeval limit{WaitMilliseconds / 1000, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&*address), sizeof(sockaddr_un)) != 0 ||
        !peerIsThisUser(socket))
        return false;
    if (::send(socket, ReopenMessage.constData(), size_t(ReopenMessage.size()), MSG_NOSIGNAL) != ReopenMessage.size())
        return false;
    // The instance hangs up once it has read the request.
    const QDeadlineTimer deadline(WaitMilliseconds);
    pollfd hangUp{socket, POLLIN, 0};
    char buffer[16];
    while (::poll(&hangUp, 1, int(deadline.remainingTime())) > 0 && ::read(socket, buffer, sizeof buffer) > 0) {
    }
    return true;
}
