#include "BoundedFileRead.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedFileRead {

namespace {

// An open regular file and its size, or why there is none.
Result<std::pair<int, qint64>, ReadError> openRegular(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // A device may act on being opened (a tape rewinds, a terminal becomes
    // ours): anything that is no regular file by its name is not opened.
    struct stat named {};
    if (::stat(native.constData(), &named) == 0 && !S_ISREG(named.st_mode))
        return ReadError{Failure::NotRegular};
    // Non-blocking so that opening a FIFO without a writer returns at once;
    // the type is then checked on what was opened, not on the name.
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return ReadError{errno == ENOENT || errno == ENOTDIR ? Failure::Missing : Failure::Unreadable};
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return ReadError{Failure::Unreadable};
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return ReadError{Failure::NotRegular};
    }
    return std::pair<int, qint64>(fd, qint64(status.st_size));
}

} // namespace

Result<QByteArray, ReadError> read(const QString &path, qint64 maxBytes)
{
    const auto opened = openRegular(path);
    if (!opened)
        return opened.error();
    const auto [fd, size] = *opened;
    if (size > maxBytes) {
        ::close(fd);
        return ReadError{Failure::TooLarge};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ReadError{Failure::Unreadable};
    }
    // The buffer is sized to the file, not to the bound: a bound's worth of
    // fresh memory costs page faults at every read. A byte more than fstat
    // gave tells a file that grew since, read on up to one byte past the bound.
    QByteArray bytes = file.read(size + 1);
    if (bytes.size() > size && file.error() == QFileDevice::NoError)
        bytes += file.read(maxBytes + 1 - bytes.size());
    if (file.error() != QFileDevice::NoError)
        return ReadError{Failure::Unreadable};
    if (bytes.size() > maxBytes)
        return ReadError{Failure::TooLarge};
    return bytes;
}

QString describe(Failure failure)
{
    switch (failure) {
    case Failure::Missing:
        return QStringLiteral("it doesn't exist");
    case Failure::NotRegular:
        return QStringLiteral("it isn't a regular file");
    case Failure::TooLarge:
        return QStringLiteral("it is too large");
    case Failure::Unreadable:
        break;
    }
    return QStringLiteral("it can't be read");
}

Result<QByteArray, ReadError> readStart(const QString &path, qint64 length)
{
    const auto opened = openRegular(path);
    if (!opened)
        return opened.error();
    QFile file;
    if (!file.open(opened->first, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened->first);
        return ReadError{Failure::Unreadable};
    }
    QByteArray bytes = file.read(length);
    if (file.error() != QFileDevice::NoError)
        return ReadError{Failure::Unreadable};
    return bytes;
}

} // namespace BoundedFileRead
