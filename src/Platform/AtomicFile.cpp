#include "AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

std::atomic<int> injectedFlushError{0};

Error saveError(const QString &path, int error)
{
    return Error{QStringLiteral("The file “%1” couldn't be saved: %2")
                     .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(error)))};
}

// The file a link names, followed to its end; the path itself otherwise.
QString finalTarget(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *bytes = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        left -= written;
    }
    return true;
}

int closeRetainingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    return saved;
}

// The rename itself reaches the disk with its folder.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

Status write(const QString &path, const QByteArray &data, std::optional<QFileDevice::Permissions> permissions,
             Folder folder)
{
    const QString target = finalTarget(path);
    const QFileInfo info(target);
    const QString directory = info.absolutePath();
    if (folder == Folder::mustExist && !QFileInfo(directory).isDir())
        return Error{QStringLiteral("The folder “%1” doesn't exist.").arg(directory)};
    if (folder == Folder::create && !QDir().mkpath(directory))
        return Error{QStringLiteral("The folder “%1” couldn't be created.").arg(directory)};

    struct stat existing {};
    const QByteArray targetName = QFile::encodeName(target);
    const bool replaces = ::stat(targetName.constData(), &existing) == 0;
    if (replaces && !S_ISREG(existing.st_mode))
        return saveError(path, EISDIR);
    // A file made read-only stays as it is, as it would in place.
    if (replaces && ::access(targetName.constData(), W_OK) != 0)
        return saveError(path, errno);

    int fd = -1;
    QByteArray temporaryName;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporaryName = targetName + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return saveError(path, errno);
    }
    if (fd < 0)
        return saveError(path, EEXIST);
    const auto fail = [&](int error) -> Status {
        ::unlink(temporaryName.constData());
        return saveError(path, error);
    };

    std::optional<mode_t> mode;
    if (permissions) {
        const int bits = permissions->toInt();
        mode = mode_t(((bits & 0x7000) >> 6) | ((bits & 0x0070) >> 1) | (bits & 0x0007));
    } else if (replaces) {
        mode = existing.st_mode & 07777;
    }
    if (mode && ::fchmod(fd, *mode) != 0)
        return fail(closeRetainingErrno(fd));
    // The flush is where a full disk shows on many file systems; one that
    // cannot flush at all (EINVAL) keeps what it was given as well as it can.
    if (!writeAll(fd, data) || (::fsync(fd) != 0 && errno != EINVAL))
        return fail(closeRetainingErrno(fd));
    if (const int injected = injectedFlushError.load()) {
        ::close(fd);
        return fail(injected);
    }
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(temporaryName.constData(), targetName.constData()) != 0)
        return fail(errno);
    syncFolder(directory);
    return {};
}

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> setAside(const QString &path)
{
    const QFileInfo info(path);
    const QString stem = info.completeBaseName() + QStringLiteral(".unreadable-")
        + QString::number(QDateTime::currentSecsSinceEpoch());
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString name = attempt == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(attempt);
        const QString target = info.dir().filePath(name + suffix);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(path, target))
            return target;
        return std::nullopt;
    }
    return std::nullopt;
}

void failFlushesForTesting(int error)
{
    injectedFlushError.store(error);
}

} // namespace AtomicFile
