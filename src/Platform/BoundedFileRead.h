#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

// Reads whole files that come from outside the app's control: only regular
// files, never more than a bound. A FIFO, socket or device under the name is
// refused at once instead of blocking the thread in open() or read().
namespace BoundedFileRead {

enum class Failure { Missing, NotRegular, TooLarge, Unreadable };

struct ReadError {
    Failure failure;
};

Result<QByteArray, ReadError> read(const QString &path, qint64 maxBytes);
// The failure in a few words, to follow "… cannot be opened: ".
QString describe(Failure failure);
// The first `length` bytes of a file, or fewer when it is shorter.
Result<QByteArray, ReadError> readStart(const QString &path, qint64 length);

} // namespace BoundedFileRead
