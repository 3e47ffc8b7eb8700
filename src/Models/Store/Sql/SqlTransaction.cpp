#include "SqlTransaction.h"

#include "SqlStatement.h"

Status SqlTransaction::run(const QString &sql)
{
    SqlStatement statement(m_database, sql);
    Status result = statement.exec();
    if (!result)
        m_resultCode = statement.resultCode();
    return result;
}

SqlTransaction::SqlTransaction(const QSqlDatabase &database, Mode mode) : m_database(database)
{
    const Status begun = run(mode == Mode::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    m_active = begun.ok();
    if (!m_active)
        m_beginError = begun.error();
}

SqlTransaction::~SqlTransaction()
{
    if (m_active)
        (void)run(QStringLiteral("ROLLBACK"));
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
    if (Status committed = run(QStringLiteral("COMMIT")); !committed)
        return committed;
    m_active = false;
    return {};
}
