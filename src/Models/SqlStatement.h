#pragma once

#include "Platform/Result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// One prepared SQL statement. Values only ever reach SQL through bind(); the
// text is fixed at construction. A statement can be run again with new
// values; its cursor is released on reset() and on destruction.
class SqlStatement final {
public:
    SqlStatement(const QSqlDatabase &database, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool isPrepared() const { return m_prepared; }

    // Positions count from 0.
    void bind(int position, const QVariant &value);
    Status exec();
    bool next();
    QVariant value(int column) const { return m_query.value(column); }
    qint64 lastInsertRowId() const;
    void reset();

    Error error() const;
    // The SQLite primary result code of the last failure (0 when none).
    int resultCode() const;

private:
    QSqlQuery m_query;
    bool m_prepared = false;
};

namespace SqlErrors {
// A sentence for the user built from the driver's report.
Error describe(const QString &action, const QSqlError &error);
int resultCode(const QSqlError &error);
} // namespace SqlErrors
