#include "StoredValueRead.h"

#include "Models/Store/Sql/SqlStatement.h"
#include "StoreReadCancellation.h"

#include "Utilities/Process/LargePages.h"

#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

// Small enough that a cancelled read stops soon and a text's UTF-8 piece
// is still in the cache when it is decoded.
constexpr int pieceBytes = 256 * 1024;

Error damaged()
{
    return SqlErrors::describe(QStringLiteral("The notebook store reported an error"),
                               QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)));
}

} // namespace

StoredValueRead::StoredValueRead(sqlite3 *connection, const QByteArray &table, const QByteArray &column, qint64 row,
                                 qint64 largestValue)
    : m_connection(connection), m_largestValue(largestValue)
{
    if (!connection
        || sqlite3_blob_open(connection, "main", table.constData(), column.constData(), sqlite3_int64(row), 0, &m_blob)
            != SQLITE_OK) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
    }
}

StoredValueRead::~StoredValueRead()
{
    sqlite3_blob_close(m_blob);
}

qsizetype StoredValueRead::size()
{
    const int bytes = sqlite3_blob_bytes(m_blob);
    // A damaged row can claim more than the whole store holds.
    if (bytes < 0 || bytes > m_largestValue) {
        m_error = damaged();
        return -1;
    }
    return bytes;
}

bool StoredValueRead::read(char *into, int length, int offset, const StoreReadCancellation *reads)
{
    if (reads && reads->isCancelled()) {
        m_error = Error{QStringLiteral("The read was stopped.")};
        return false;
    }
    if (const int code = sqlite3_blob_read(m_blob, into, length, offset); code != SQLITE_OK) {
        m_error = SqlErrors::describe(QStringLiteral("The notebook store reported an error"),
                                      QString::fromUtf8(sqlite3_errmsg(m_connection)));
        return false;
    }
    return true;
}

std::optional<QByteArray> StoredValueRead::bytes(const StoreReadCancellation *reads)
{
    const qsizetype total = size();
    if (total < 0)
        return std::nullopt;
    // As a column read gives it: empty, never null.
    QByteArray bytes = total ? QByteArray(total, Qt::Uninitialized) : QByteArray("", 0);
    // Fresh room of megabytes is faulted in a large page at a time.
    LargePages::advise(bytes.data(), std::size_t(total));
    for (qsizetype offset = 0; offset < total; offset += pieceBytes) {
        const int length = int(std::min<qsizetype>(pieceBytes, total - offset));
        if (!read(bytes.data() + offset, length, int(offset), reads))
            return std::nullopt;
    }
    return bytes;
}

std::optional<QString> StoredValueRead::text(const StoreReadCancellation *reads)
{
    const qsizetype total = size();
    if (total <= 0)
        return total ? std::nullopt : std::optional<QString>(QString::fromUtf8("", 0));
    // Each UTF-8 byte makes at most one UTF-16 unit.
    QString text(total, Qt::Uninitialized);
    LargePages::advise(text.data(), std::size_t(total) * sizeof(QChar));
    QChar *end = text.data();
    // Pieces are decoded apart, each cut just before an ASCII byte: there
    // every sequence, even a broken one, decodes as in the whole text. Only
    // the first piece can begin with a byte order mark, dropped as
    // QString::fromUtf8() drops it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    std::vector<char> piece;
    qsizetype carried = 0;
    for (qsizetype offset = 0; offset < total; offset += pieceBytes) {
        const int length = int(std::min<qsizetype>(pieceBytes, total - offset));
        piece.resize(std::size_t(carried + length));
        if (!read(piece.data() + carried, length, int(offset), reads))
            return std::nullopt;
        const qsizetype held = carried + length;
        qsizetype cut = held;
        if (offset + length < total) {
            while (cut > 0 && uchar(piece[std::size_t(cut - 1)]) >= 0x80)
                --cut;
            // Before the ASCII byte found, which goes with the next piece.
            cut = std::max<qsizetype>(cut - 1, 0);
        }
        end = decoder.appendToBuffer(end, QByteArrayView(piece.data(), cut));
        std::copy(piece.cbegin() + cut, piece.cbegin() + held, piece.begin());
        carried = held - cut;
    }
    text.truncate(end - text.constData());
    return text;
}
