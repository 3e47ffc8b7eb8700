#pragma once

#include "Platform/Result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement on a Qt SQL (QSQLITE) connection, run
// through SQLite itself so rows arrive without a cached copy per value.
// Values only ever reach SQL through bind(); the text is fixed at
// construction. A statement can be run again with new values; its cursor is
// released by reset() and on destruction.
class SqlStatement final {
public:
    SqlStatement(const QSqlDatabase &database, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool isPrepared() const { return m_statement != nullptr; }

    // Positions count from 0. An invalid or null value binds NULL.
    void bind(int position, const QVariant &value);
    // Runs the statement; rows are then read with next().
    Status exec();
    bool next();
    // The column's value with SQLite's own type: qlonglong, double, QString,
    // QByteArray, or a null QVariant.
    QVariant value(int column) const;
    // The same without a QVariant: ask the type first, then read the value
    // with the matching call only (SQLite converts a value read as another type).
    enum class Type { null, integer, real, text, blob };
    Type type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The text's UTF-8 bytes, valid until the cursor moves.
    QByteArrayView utf8(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    qint64 lastInsertRowId() const;
    void reset();

    // Whether the last exec() or next() stopped on an error rather than at the end.
    bool failed() const { return m_resultCode != 0; }
    Error error() const;
    // The SQLite primary result code of the last failure (0 when none).
    int resultCode() const { return m_resultCode; }

    // The SQLite connection behind a QSQLITE connection; null for any other.
    static sqlite3 *handle(const QSqlDatabase &database);

private:
    // SQLite reads a bound text or blob in place, without a copy of its own
    // (a note's row can be tens of megabytes): the bytes are held here until
    // the position is bound again or the statement goes away (so raw data
    // wrapped without a copy must outlive that too).
    void keepBound(int position, const QByteArray &bytes);
    void recordFailure(int code);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    bool m_stepped = false;
    bool m_rowPending = false;
    bool m_done = true;
    int m_resultCode = 0;
    QString m_errorMessage;
    std::vector<QByteArray> m_bound;
};

namespace SqlErrors {
// A sentence for the user built from the driver's report.
Error describe(const QString &action, const QString &detail);
Error describe(const QString &action, const QSqlError &error);
} // namespace SqlErrors
