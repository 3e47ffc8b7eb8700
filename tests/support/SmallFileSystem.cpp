/*
 * Backs a temporary folder with a 1 MB tmpfs, so a full or a read-only disk can be met for real.
 * Filling and remounting both report false unless the constructor's mount succeeded.
 */
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem()
{
    if (::geteuid() != 0 || !m_folder.isValid())
        return;
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, "size=1m,mode=0755") == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    // Detached even while a file in it is still open, and before m_folder, a member, removes the
    // folder itself.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::fill()
{
    if (!m_mounted)
        return false;
    const QByteArray filler = QFile::encodeName(QDir(m_folder.path()).filePath(QStringLiteral("filler")));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // At 1 MB the mount holds at most 256 of these blocks, so the loop is short.
    const QByteArray block(4096, 'x');
    bool full = false;
    for (;;) {
        const ssize_t written = ::write(fd, block.constData(), size_t(block.size()));
        if (written < 0) {
            // Running out of space is the wanted end; another error gives false.
            full = errno == ENOSPC;
            break;
        }
        // The last page may take part of a block; byte by byte fills it.
        if (written < block.size()) {
            while (::write(fd, "x", 1) == 1) {
            }
            full = errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return full;
}

bool SmallFileSystem::makeReadOnly()
{
    return m_mounted
        && ::mount(nullptr, QFile::encodeName(m_folder.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, "size=1m")
        == 0;
}
