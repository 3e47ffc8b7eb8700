#include "SqlTransaction.h"

#include "SqlStatement.h"

#include <QSqlQuery>

namespace {

QSqlError run(const QSqlDatabase &database, const QString &sql)
{
    QSqlQuery query(database);
    query.exec(sql);
    const QSqlError error = query.lastError();
    query.finish();
    return error;
}

} // namespace

SqlTransaction::SqlTransaction(const QSqlDatabase &database, Mode mode) : m_database(database)
{
    const QSqlError error = run(m_database, mode == Mode::Write ? QStringLiteral("BEGIN IMMEDIATE")
                                                                : QStringLiteral("BEGIN"));
    m_active = error.type() == QSqlError::NoError;
    if (!m_active)
        m_beginError = SqlErrors::describe(QStringLiteral("The notebook store couldn't start a transaction"), error);
}

SqlTransaction::~SqlTransaction()
{
    if (m_active)
        run(m_database, QStringLiteral("ROLLBACK"));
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
    const QSqlError error = run(m_database, QStringLiteral("COMMIT"));
    if (error.type() != QSqlError::NoError)
        return SqlErrors::describe(QStringLiteral("The notebook store couldn't be saved"), error);
    m_active = false;
    return {};
}
