/*
 * Turns a file path into an open folder descriptor and a bare file name, so that later calls reach
 * the same folder even if the path to it changes meanwhile. open() walks down from the confining
 * folder one part at a time and judges a link by where it really leads; openChosenByUser()
 * resolves the file's links first and then confines it to its own folder. The object owns the
 * descriptor, and existing() and openOwnFile() work relative to it.
 */
#include "WriteDestination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Owns one descriptor, so each early return in open() closes what it held; release() gives it up
// without closing.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

int openFolderAt(int at, const QByteArray &name, bool followLink)
{
    int fd;
    do {
        // Without `followLink`, a link in this place makes the call fail, which open() takes as
        // the cue to examine it.
        fd = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Where an open folder really is, as the kernel knows it.
std::optional<QByteArray> openedPath(int fd)
{
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    // readlink() neither terminates the text nor reports cutting it, so a completely filled buffer
    // counts as truncated.
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return std::nullopt;
    return QByteArray(buffer, length);
}

bool liesWithin(const QByteArray &path, const QByteArray &root)
{
    // The added slash keeps siblings out: for root "/a/b", "/a/b/c" lies within and "/a/bc" does
    // not. "/" needs its own case, as "//" would match no path.
    return path == root || root == "/" || path.startsWith(root + '/');
}

QString displayName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

} // namespace

WriteDestination::WriteDestination(WriteDestination &&other) noexcept
    : m_folder(std::exchange(other.m_folder, -1)), m_name(std::move(other.m_name)), m_path(std::move(other.m_path))
{
}

WriteDestination &WriteDestination::operator=(WriteDestination &&other) noexcept
{
    if (this != &other) {
        if (m_folder >= 0)
            ::close(m_folder);
        m_folder = std::exchange(other.m_folder, -1);
        m_name = std::move(other.m_name);
        m_path = std::move(other.m_path);
    }
    return *this;
}

WriteDestination::~WriteDestination()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

Error WriteDestination::failure(const QString &path, int error)
{
    return Error{QStringLiteral("The file “%1” couldn't be saved: %2")
                     .arg(displayName(path), QString::fromLocal8Bit(std::strerror(error)))};
}

Error WriteDestination::failure(int error) const
{
    return failure(m_path, error);
}

Result<WriteDestination> WriteDestination::open(const QString &filePath, const QString &confinedTo, Folder folder)
{
    // Cleaned before the comparison: with root "/a/b", "/a/b/../c.txt" becomes "/a/c.txt", whose
    // parent "/a" is refused.
    const QString file = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    const QString root = QDir::cleanPath(QFileInfo(confinedTo).absoluteFilePath());
    const QString name = QFileInfo(file).fileName();
    const QString parent = QFileInfo(file).absolutePath();
    const Error outside{QStringLiteral("The file “%1” couldn't be saved: it would lie outside the folder “%2”.")
                            .arg(displayName(filePath), displayName(root))};
    if (confinedTo.isEmpty() || name.isEmpty())
        return outside;
    // The part still to walk: root "/a/b" and parent "/a/b/c/d" leave "/c/d". It stays empty when
    // the file lies directly in the root.
    QString below;
    if (parent == root)
        below = QString();
    else if (root == QLatin1String("/") || parent.startsWith(root + QLatin1Char('/')))
        below = parent.mid(root.size());
    else
        return outside;

    Descriptor current(openFolderAt(AT_FDCWD, QFile::encodeName(root), true));
    if (current.get() < 0) {
        if (errno == ENOENT)
            return Error{QStringLiteral("The file “%1” couldn't be saved: the folder “%2” doesn't exist.")
                             .arg(displayName(filePath), displayName(root))};
        return failure(filePath, errno);
    }
    // The root may itself be reached through links, so its real path is what link targets are
    // compared with. If it can't be read, linked folders below are refused.
    const std::optional<QByteArray> rootPath = openedPath(current.get());

    for (const QString &part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray native = QFile::encodeName(part);
        int next = openFolderAt(current.get(), native, false);
        // Kept at once, since later calls may overwrite errno.
        int error = errno;
        if (next < 0 && error == ENOENT && folder == Folder::create) {
            // EEXIST means someone else made the entry meanwhile; the second open still doesn't
            // follow links, so a link put there gets the same check.
            if (::mkdirat(current.get(), native.constData(), 0777) != 0 && errno != EEXIST)
                return failure(filePath, errno);
            next = openFolderAt(current.get(), native, false);
            error = errno;
        }
        // ENOTDIR also comes from a plain file; fstatat() tells the two apart, and a file ends in
        // the failure below.
        if (next < 0 && (error == ELOOP || error == ENOTDIR)) {
            struct stat entry {};
            if (::fstatat(current.get(), native.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode)) {
                // A link is followed only to a folder inside the one meant;
                // a dangling one is never made real.
                Descriptor followed(openFolderAt(current.get(), native, true));
                // The folder already opened is asked for its path, not the name, so changing the
                // link afterwards has no effect on the result.
                const std::optional<QByteArray> where = followed.get() >= 0 ? openedPath(followed.get()) : std::nullopt;
                if (!rootPath || !where || !liesWithin(*where, *rootPath))
                    return Error{QStringLiteral("The file “%1” couldn't be saved: the folder “%2” is a link that leads "
                                                "outside “%3”.")
                                     .arg(displayName(filePath), part, displayName(root))};
                next = followed.release();
            }
        }
        if (next < 0)
            return failure(filePath, error);
        // The parent is closed only now, as its descriptor was needed to open the child.
        current.reset(next);
    }
    return WriteDestination(current.release(), QFile::encodeName(name), filePath);
}

Result<WriteDestination> WriteDestination::openChosenByUser(const QString &filePath)
{
    QFileInfo info(filePath);
    // The limit ends a circle of links.
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    // The file's own folder serves as the root, so there are no parts to walk and no folder is
    // created.
    return open(info.absoluteFilePath(), info.absolutePath(), Folder::mustExist);
}

std::optional<struct stat> WriteDestination::existing() const
{
    struct stat entry {};
    // Any failure reads as absent, not only a missing entry.
    if (::fstatat(m_folder, m_name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return entry;
}

Result<int> WriteDestination::openOwnFile(mode_t mode) const
{
    // The entry can change between the look and the open, so each pass starts afresh; after eight
    // the write fails with EEXIST.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (const auto entry = existing(); entry && !S_ISREG(entry->st_mode)) {
            if (S_ISDIR(entry->st_mode))
                return failure(EISDIR);
            // Never opened: a device may act on being opened, a link leads elsewhere.
            if (::unlinkat(m_folder, m_name.constData(), 0) != 0 && errno != ENOENT)
                return failure(errno);
        }
        int fd;
        do {
            // O_NONBLOCK keeps the open from waiting on a special file that slipped in, and is
            // cleared again below. Nothing is truncated: an existing file keeps its content.
            fd = ::openat(m_folder, m_name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          mode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            // Something else took the place meanwhile: look again.
            if (errno == ELOOP || errno == ENXIO || errno == EEXIST)
                continue;
            return failure(errno);
        }
        struct stat opened {};
        // Checks what was really opened; anything but a regular file is closed and left to the
        // next pass to remove.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        ::close(fd);
    }
    return failure(EEXIST);
}
