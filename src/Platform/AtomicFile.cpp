#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QSaveFile>

namespace AtomicFile {

Status write(const QString &path, const QByteArray &data, std::optional<QFileDevice::Permissions> permissions)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return Error{QStringLiteral("The folder “%1” couldn't be created.").arg(info.absolutePath())};

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{QStringLiteral("The file “%1” couldn't be saved: %2").arg(info.fileName(), file.errorString())};
    // On the temporary file, before any byte is in it; the rename keeps it.
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return Error{QStringLiteral("The file “%1” couldn't be saved: %2").arg(info.fileName(), file.errorString())};
    }
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return Error{QStringLiteral("The file “%1” couldn't be saved: %2").arg(info.fileName(), file.errorString())};
    }
    if (!file.commit())
        return Error{QStringLiteral("The file “%1” couldn't be saved: %2").arg(info.fileName(), file.errorString())};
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

} // namespace AtomicFile
