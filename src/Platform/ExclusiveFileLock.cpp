#include "ExclusiveFileLock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ExclusiveFileLock::Outcome ExclusiveFileLock::tryLock()
{
    if (m_fd >= 0)
        return Outcome::acquired;
    // flock() locks belong to the open file, so a second opener in this
    // process is refused too, unlike with fcntl() locks.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_error = errno;
        return Outcome::failed;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        m_error = errno;
        ::close(fd);
        return m_error == EWOULDBLOCK ? Outcome::held : Outcome::failed;
    }
    m_fd = fd;
    return Outcome::acquired;
}
