/*
 * Holds an exclusive flock() for as long as the descriptor in m_fd stays open. m_fd is set only
 * once the lock is taken, so it also tells a repeated tryLock() that there is nothing to do.
 */
#include "ExclusiveFileLock.h"

#include "Platform/WriteDestination.h"

#include <cerrno>
#include <cstring>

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
    errno = 0;
    Result<WriteDestination> destination = WriteDestination::open(m_path, m_within, WriteDestination::Folder::mustExist);
    Result<int> opened = destination ? destination->openOwnFile(0644) : Result<int>(destination.error());
    if (!opened) {
        // Still 0 when the refusal came from no system call, because errno was cleared before
        // opening.
        m_error = errno;
        m_errorDescription = opened.errorMessage();
        return Outcome::failed;
    }
    const int fd = *opened;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved before close(), which may change errno; the choice between held and failed depends
        // on it.
        m_error = errno;
        m_errorDescription = QString::fromLocal8Bit(std::strerror(m_error));
        ::close(fd);
        return m_error == EWOULDBLOCK ? Outcome::held : Outcome::failed;
    }
    m_fd = fd;
    return Outcome::acquired;
}
