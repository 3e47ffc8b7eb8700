#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

// Whole-file writes that either replace the file or leave the old one untouched.
namespace AtomicFile {

// Creates the parent folder first.
Status write(const QString &path, const QByteArray &data);

std::optional<QByteArray> read(const QString &path);

} // namespace AtomicFile
