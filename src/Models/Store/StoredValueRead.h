#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_blob;
class StoreReadCancellation;

// One stored text or blob value read through SQLite's incremental I/O,
// straight into the buffer that keeps it, in pieces. Read as a result
// column, SQLite first assembles a whole copy of its own (tens of megabytes
// for a long note), which the caller then copies again. Inside a read the
// caller holds; a UTF-8 store only.
class StoredValueRead final {
public:
    // Opens the value at `row` of `table`'s `column`; a value longer than
    // `largestValue` bytes (the store's size) is read as damaged.
    StoredValueRead(sqlite3 *connection, const QByteArray &table, const QByteArray &column, qint64 row,
                    qint64 largestValue);
    ~StoredValueRead();
    StoredValueRead(const StoredValueRead &) = delete;
    StoredValueRead &operator=(const StoredValueRead &) = delete;

    // False when SQLite can't open the value this way (a view, a value of
    // another type): read it as a column then.
    bool isOpen() const { return m_blob != nullptr; }
    // The value's bytes; none when the read failed or was cancelled (error()).
    std::optional<QByteArray> bytes(const StoreReadCancellation *reads);
    // The value's UTF-8 bytes decoded as QString::fromUtf8() would.
    std::optional<QString> text(const StoreReadCancellation *reads);
    Error error() const { return m_error; }

private:
    qsizetype size();
    // Reads the bytes from `offset` on into `into`.
    bool read(char *into, int length, int offset, const StoreReadCancellation *reads);

    sqlite3 *m_connection;
    sqlite3_blob *m_blob = nullptr;
    qint64 m_largestValue;
    Error m_error;
};
