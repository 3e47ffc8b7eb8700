/*
 * Works out where files belong from Qt's standard locations and the environment, and asks the file
 * system where the answer depends on what is there. The runtime folder falls back to the temporary
 * one, and both must pass the same check of type, owner and mode. The Documents and support paths
 * are only computed, so a caller must be ready for a folder that does not exist yet.
 */
#include "FileLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace FileLocations {

QString documentsDirectory()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder itself counts as no answer, or documents would land loose in it.
    if (path.isEmpty() || path == QDir::homePath())
        path = QDir::homePath() + QStringLiteral("/Documents");
    return path;
}

QString currentApplicationSupportDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quillstead");
}

QString applicationSupportDirectory()
{
    const QString current = currentApplicationSupportDirectory();
    const QString earlier = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Quillbook");
    // Anything at the current path wins, so once that folder is created the earlier one is no
    // longer chosen.
    if (!QFileInfo::exists(current) && QFileInfo(earlier).isDir())
        return earlier;
    return current;
}

namespace {

bool isPrivateDirectory(const QByteArray &path)
{
    struct stat info {};
    // lstat() does not follow a symlink, so a link to a private folder fails the directory test
    // below.
    if (::lstat(path.constData(), &info) != 0)
        return false;
    // The mask covers all group and other bits: 0700 passes, while 0750 leaves 0050 and fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

} // namespace

std::optional<QString> privateTemporaryDirectory()
{
    const QString path = QDir::tempPath() + QStringLiteral("/quillstead-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(path);
    // The mode is given at creation, so the folder is never open to others, not even briefly. One
    // that already exists goes on to the check.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    // Someone else's folder or a symlink planted under our name is never used.
    if (!isPrivateDirectory(native)) {
        struct stat info {};
        // A real folder of our own with a looser mode, say 0755, is tightened to 0700 and must
        // then pass the full check again.
        if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
            && ::chmod(native.constData(), 0700) == 0 && isPrivateDirectory(native))
            return path;
        return std::nullopt;
    }
    return path;
}

std::optional<QString> privateRuntimeDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // A relative path is ignored, since it would depend on the working directory.
    if (!runtime.isEmpty() && runtime.startsWith('/') && isPrivateDirectory(runtime))
        return QFile::decodeName(runtime);
    return privateTemporaryDirectory();
}

std::optional<QString> moveToTrash(const QString &path)
{
    // Without the data folder the home Trash cannot be set up, and Qt then
    // reports success for a move into a relative "files" folder instead.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return std::nullopt;
    QString pathInTrash;
    if (!QFile::moveToTrash(path, &pathInTrash) || QFileInfo(pathInTrash).isRelative())
        return std::nullopt;
    return pathInTrash;
}

} // namespace FileLocations
