#include "SqlStatement.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace SqlErrors {

Error describe(const QString &action, const QString &detail)
{
    const QString trimmed = detail.trimmed();
    if (trimmed.isEmpty())
        return Error{action + QLatin1Char('.')};
    return Error{QStringLiteral("%1: %2").arg(action, trimmed)};
}

Error describe(const QString &action, const QSqlError &error)
{
    const QString detail = error.databaseText().trimmed();
    return describe(action, detail.isEmpty() ? error.driverText() : detail);
}

} // namespace SqlErrors

sqlite3 *SqlStatement::handle(const QSqlDatabase &database)
{
    const QSqlDriver *driver = database.driver();
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

SqlStatement::SqlStatement(const QSqlDatabase &database, const QString &sql) : m_db(handle(database))
{
    if (!m_db) {
        m_resultCode = SQLITE_MISUSE;
        m_errorMessage = QStringLiteral("not an open SQLite connection");
        return;
    }
    const QByteArray text = sql.toUtf8();
    const int code = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr);
    if (code != SQLITE_OK) {
        recordFailure(code);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_statement);
}

void SqlStatement::keepBound(int position, const QByteArray &bytes)
{
    if (std::size_t(position) >= m_bound.size())
        m_bound.resize(std::size_t(position) + 1);
    m_bound[std::size_t(position)] = bytes;
}

void SqlStatement::recordFailure(int code)
{
    m_resultCode = code & 0xff;
    m_errorMessage = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code));
}

void SqlStatement::bind(int position, const QVariant &value)
{
    if (!m_statement)
        return;
    // SQLite refuses new values while a run is under way.
    if (m_stepped)
        reset();
    const int index = position + 1;
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(m_statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isNull())
            sqlite3_bind_null(m_statement, index);
        else
            sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
        keepBound(position, bytes);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_statement, index, value.toDouble());
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(m_statement, index, value.toLongLong());
        break;
    default: {
        const QString text = value.toString();
        if (text.isNull()) {
            sqlite3_bind_null(m_statement, index);
        } else {
            const QByteArray utf8 = text.toUtf8();
            // A non-null pointer keeps an empty text a value rather than NULL.
            sqlite3_bind_text64(m_statement, index, utf8.isNull() ? "" : utf8.constData(),
                                sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
            keepBound(position, utf8);
        }
        break;
    }
    }
}

Status SqlStatement::exec()
{
    if (!m_statement)
        return error();
    sqlite3_reset(m_statement);
    m_resultCode = 0;
    m_errorMessage.clear();
    m_stepped = true;
    const int code = sqlite3_step(m_statement);
    m_rowPending = code == SQLITE_ROW;
    m_done = code == SQLITE_DONE;
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        recordFailure(code);
        sqlite3_reset(m_statement);
        return error();
    }
    return {};
}

bool SqlStatement::next()
{
    if (!m_statement || m_done || m_resultCode != 0)
        return false;
    if (m_rowPending) {
        m_rowPending = false;
        return true;
    }
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    m_done = true;
    if (code != SQLITE_DONE)
        recordFailure(code);
    return false;
}

QVariant SqlStatement::value(int column) const
{
    switch (type(column)) {
    case Type::integer:
        return qlonglong(integer(column));
    case Type::real:
        return real(column);
    case Type::text:
        return text(column);
    case Type::blob:
        return blob(column);
    case Type::null:
        break;
    }
    return QVariant();
}

SqlStatement::Type SqlStatement::type(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Type::integer;
    case SQLITE_FLOAT:
        return Type::real;
    case SQLITE_TEXT:
        return Type::text;
    case SQLITE_BLOB:
        return Type::blob;
    default:
        return Type::null;
    }
}

qint64 SqlStatement::integer(int column) const
{
    return qint64(sqlite3_column_int64(m_statement, column));
}

double SqlStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QByteArrayView SqlStatement::utf8(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) : QByteArrayView("", 0);
}

QString SqlStatement::text(int column) const
{
    const QByteArrayView bytes = utf8(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

QByteArray SqlStatement::blob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? QByteArray(data, size) : QByteArray("", 0);
}

qint64 SqlStatement::lastInsertRowId() const
{
    return m_db ? qint64(sqlite3_last_insert_rowid(m_db)) : 0;
}

void SqlStatement::reset()
{
    if (m_statement)
        sqlite3_reset(m_statement);
    m_stepped = false;
    m_rowPending = false;
    m_done = true;
}

Error SqlStatement::error() const
{
    return SqlErrors::describe(QStringLiteral("The notebook store reported an error"), m_errorMessage);
}
