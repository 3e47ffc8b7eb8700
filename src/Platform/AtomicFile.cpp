/*
 * Replaces files whole: the data goes to a temporary beside the target, is flushed, and is then
 * renamed over it, so a reader finds either the old content or the new. Both public writes open a
 * WriteDestination and share writeTo(), which works relative to its folder descriptor. A failure
 * before the rename removes the temporary and leaves the target as it was. Two helpers clear old
 * temporaries and move a file aside under a free name.
 */
#include "AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// Zero means no injected error; any other value makes each write fail as if its flush had.
std::atomic<int> injectedFlushError{0};

// write() may take only part of the data: if 4 of 10 bytes go out, the next round offers the other
// 6. A signal's interruption is simply retried.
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

// close() can overwrite errno, so the error that matters is saved first.
int closeRetainingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    return saved;
}

Status writeTo(const WriteDestination &destination, const QByteArray &data,
               std::optional<QFileDevice::Permissions> permissions)
{
    const int folder = destination.folderDescriptor();
    const std::optional<struct stat> existing = destination.existing();
    // Replacing a folder would lose the files it holds.
    if (existing && S_ISDIR(existing->st_mode))
        return destination.failure(EISDIR);
    // Only a regular file lends its mode and write protection to the replacement. rename() needs
    // write permission on the folder alone, so it would replace a read-only file.
    const bool replacesFile = existing && S_ISREG(existing->st_mode);
    // A file made read-only stays as it is, as it would in place.
    if (replacesFile && ::faccessat(folder, destination.fileName().constData(), W_OK, 0) != 0)
        return destination.failure(errno);

    int fd = -1;
    QByteArray temporaryName;
    // Only a name already taken is worth another random try; other errors end at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporaryName = destination.fileName() + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        // O_EXCL ensures the file is newly made, never an existing one or a link's target. The
        // umask narrows 0666.
        fd = ::openat(folder, temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return destination.failure(errno);
    }
    if (fd < 0)
        return destination.failure(EEXIST);
    // Takes the error as a number because unlinkat() may change errno.
    const auto fail = [&](int error) -> Status {
        ::unlinkat(folder, temporaryName.constData(), 0);
        return destination.failure(error);
    };

    std::optional<mode_t> mode;
    if (permissions) {
        const int bits = permissions->toInt();
        // Qt keeps each permission group in a hex digit, mode_t in an octal one: 0x6044 gives 0600
        // | 0040 | 0004 = 0644.
        mode = mode_t(((bits & 0x7000) >> 6) | ((bits & 0x0070) >> 1) | (bits & 0x0007));
    } else if (replacesFile) {
        mode = existing->st_mode & 07777;
    }
    // fchmod() ignores the umask, so the mode is set exactly.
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
    // close() can report a late write error, so the rename waits for it.
    if (::close(fd) != 0)
        return fail(errno);
    // The rename replaces whatever stands at the name, a link included, and
    // reaches the disk with its folder.
    if (::renameat(folder, temporaryName.constData(), folder, destination.fileName().constData()) != 0)
        return fail(errno);
    ::fsync(folder);
    return {};
}

} // namespace

Status write(const QString &path, const QByteArray &data, const QString &within,
             std::optional<QFileDevice::Permissions> permissions, Folder folder)
{
    Result<WriteDestination> destination = WriteDestination::open(path, within, folder);
    if (!destination)
        return destination.error();
    return writeTo(*destination, data, permissions);
}

Status writeChosenByUser(const QString &path, const QByteArray &data)
{
    Result<WriteDestination> destination = WriteDestination::openChosenByUser(path);
    if (!destination)
        return destination.error();
    return writeTo(*destination, data, std::nullopt);
}

int removeLeftTemporaries(const QString &folder, const QString &targetPattern, const QDateTime &before)
{
    // As writeTo() names them: the target's name, a random base-36 number, ".tmp".
    static const QRegularExpression temporaryName(QStringLiteral("^.+\\.[0-9a-z]+\\.tmp$"));
    // A temporary not older than `before` may belong to a write still under way, so it is counted
    // and kept.
    int younger = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList({targetPattern + QStringLiteral(".*.tmp")},
                                                             QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (!temporaryName.match(entry.fileName()).hasMatch())
            continue;
        if (entry.lastModified() >= before)
            ++younger;
        else
            QFile::remove(entry.absoluteFilePath());
    }
    return younger;
}

std::optional<QString> setAside(const QString &path)
{
    const QFileInfo info(path);
    // "notes.json" set aside at second 1700000000 becomes "notes.unreadable-1700000000.json"; if
    // that is taken, "-2" follows the number.
    const QString stem = info.completeBaseName() + QStringLiteral(".unreadable-")
        + QString::number(QDateTime::currentSecsSinceEpoch());
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString name = attempt == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(attempt);
        const QString target = info.dir().filePath(name + suffix);
        if (QFileInfo::exists(target))
            continue;
        // QFile::rename() does not overwrite. Its failure ends the search, and the caller gets no
        // path.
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
