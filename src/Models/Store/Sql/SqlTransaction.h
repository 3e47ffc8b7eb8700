#pragma once

#include "Platform/Result.h"

#include <QSqlDatabase>

// Rolls its transaction back on destruction unless commit() succeeded.
// A write transaction takes the write lock at once (BEGIN IMMEDIATE), so what
// it reads before writing cannot go stale under another connection.
class SqlTransaction final {
public:
    enum class Mode { Read, Write };

    SqlTransaction(const QSqlDatabase &database, Mode mode);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    bool isActive() const { return m_active; }
    Status begun() const;
    Status commit();
    // The SQLite primary result code of a failed begin or commit (0 when none).
    int resultCode() const { return m_resultCode; }

private:
    Status run(const QString &sql);

    QSqlDatabase m_database;
    bool m_active = false;
    Error m_beginError;
    int m_resultCode = 0;
};
