/*
 * Runs one prepared query and turns the driver's errors into messages and codes. A failed prepare
 * is remembered and surfaces at exec(), since a constructor returns no status.
 */
#include "SqlStatement.h"

#include <QSqlError>

namespace SqlErrors {

Error describe(const QString &action, const QSqlError &error)
{
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.driverText().trimmed();
    if (detail.isEmpty())
        return Error{action + QLatin1Char('.')};
    return Error{QStringLiteral("%1: %2").arg(action, detail)};
}

int resultCode(const QSqlError &error)
{
    bool ok = false;
    // SQLite's extended codes keep the primary code in the low byte: 2067 & 0xff is 19, a
    // constraint failure. Text that is not a number gives 0.
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : 0;
}

} // namespace SqlErrors

SqlStatement::SqlStatement(const QSqlDatabase &database, const QString &sql) : m_query(database)
{
    // Set before the query runs, so Qt need not cache rows for moving backwards.
    m_query.setForwardOnly(true);
    m_prepared = m_query.prepare(sql);
}

SqlStatement::~SqlStatement()
{
    m_query.finish();
}

void SqlStatement::bind(int position, const QVariant &value)
{
    m_query.bindValue(position, value);
}

Status SqlStatement::exec()
{
    if (!m_prepared)
        return error();
    // Ends the previous run's cursor; bound values survive finish().
    m_query.finish();
    if (!m_query.exec())
        return error();
    return {};
}

bool SqlStatement::next()
{
    return m_query.next();
}

qint64 SqlStatement::lastInsertRowId() const
{
    return m_query.lastInsertId().toLongLong();
}

void SqlStatement::reset()
{
    m_query.finish();
}

Error SqlStatement::error() const
{
    return SqlErrors::describe(QStringLiteral("The notebook store reported an error"), m_query.lastError());
}

int SqlStatement::resultCode() const
{
    return SqlErrors::resultCode(m_query.lastError());
}
