#pragma once

#include "Result.h"
#include "WriteDestination.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

class QDateTime;

// Whole-file writes that either replace the file or leave the old one untouched.
namespace AtomicFile {

using Folder = WriteDestination::Folder;

// The bytes go to a temporary file beside the target, are flushed to the
// disk and only then renamed over it; any failure (a full disk included)
// leaves the old file as it was and is reported. The file is one of the
// app's own inside the folder `within` (see WriteDestination): a link in its
// place is replaced, never written through. It gets `permissions` when
// given; otherwise a replaced file keeps its own and a new one the process
// default.
Status write(const QString &path, const QByteArray &data, const QString &within,
             std::optional<QFileDevice::Permissions> permissions = std::nullopt, Folder folder = Folder::create);
// A path the user chose in a file dialog: a link there is followed, and the
// file it names is replaced.
Status writeChosenByUser(const QString &path, const QByteArray &data);

// Removes from `folder` the temporary files that writes of files named like
// `targetPattern` ("*.json") left when their process ended mid-write: those
// last changed before `before`. Links and other kinds of file stay. Returns
// how many younger ones are left, which may be writes under way.
int removeLeftTemporaries(const QString &folder, const QString &targetPattern, const QDateTime &before);

// Renames a file that does not read to "<name>.unreadable-<seconds>.<suffix>"
// beside it, so the next write cannot destroy it. Absent when that fails.
std::optional<QString> setAside(const QString &path);

// Tests on a machine where no small file system can be mounted: while set,
// every write fails with this errno where a full disk fails it, at the
// flush, after the bytes were handed over. 0 clears it.
void failFlushesForTesting(int error);

} // namespace AtomicFile
