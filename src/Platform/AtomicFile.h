#pragma once

#include "Result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// Whole-file writes that either replace the file or leave the old one untouched.
namespace AtomicFile {

// Creates the parent folder first. A new file gets `permissions` when given,
// else the process default.
Status write(const QString &path, const QByteArray &data,
             std::optional<QFileDevice::Permissions> permissions = std::nullopt);

std::optional<QByteArray> read(const QString &path);

// Renames a file that does not read to "<name>.unreadable-<seconds>.<suffix>"
// beside it, so the next write cannot destroy it. Absent when that fails.
std::optional<QString> setAside(const QString &path);

} // namespace AtomicFile
