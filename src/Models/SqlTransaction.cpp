/*
 * Ties a transaction to an object's lifetime: the constructor begins it, and the destructor rolls
 * it back unless commit() succeeded. A failed begin is kept for begun() and commit() to return.
 */
#include "SqlTransaction.h"

#include "SqlStatement.h"

namespace {

Status run(const QSqlDatabase &database, const QString &sql)
{
    SqlStatement statement(database, sql);
    return statement.exec();
}

} // namespace

SqlTransaction::SqlTransaction(const QSqlDatabase &database, Mode mode) : m_database(database)
{
    // IMMEDIATE takes SQLite's write lock now; a plain BEGIN takes no lock until the first access.
    const Status begun = run(m_database, mode == Mode::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    m_active = begun.ok();
    if (!m_active)
        m_beginError = begun.error();
}

SqlTransaction::~SqlTransaction()
{
    if (m_active)
        (void)run(m_database, QStringLiteral("ROLLBACK"));
}

Status SqlTransaction::begun() const
{
    if (!m_active)
        return m_beginError;
    return {};
}

Status SqlTransaction::commit()
{
    if (!m_active)
        return m_beginError;
    // On failure m_active stays true, so the destructor still rolls back.
    if (Status committed = run(m_database, QStringLiteral("COMMIT")); !committed)
        return committed;
    m_active = false;
    return {};
}
