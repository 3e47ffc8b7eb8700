#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace AtomicFile {

Status write(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return Error{QStringLiteral("The folder “%1” couldn't be created.").arg(info.absolutePath())};

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{QStringLiteral("The file “%1” couldn't be saved: %2").arg(info.fileName(), file.errorString())};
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

} // namespace AtomicFile
