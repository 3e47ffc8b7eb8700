#include "NotebookDatabase.h"

#include "NoteContentReadAhead.h"
#include "NotebookRowCodec.h"
#include "QuillsteadCoreDataModel.h"
#include "Models/Store/Sql/SqlStatement.h"
#include "Models/Store/Sql/SqlTransaction.h"
#include "StoreReadCancellation.h"
#include "StoredValueRead.h"

#include "Utilities/Process/BackgroundPriority.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/JsonCodec.h"
#include "Utilities/Process/LargePages.h"
#include "Platform/MainThread.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonArray>
#include <QtEndian>
#include <QSet>
#include <QSqlError>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>
#include <type_traits>

#include <sqlite3.h>

namespace {

const QString metaKey = QStringLiteral("main");

// A statement's row as a record's attributes, after `offset` columns of its own.
class StatementColumns final : public NotebookRowCodec::ColumnReader {
public:
    StatementColumns(const SqlStatement &statement, int offset) : m_statement(statement), m_offset(offset) {}

    Type type(int attribute) const override
    {
        switch (m_statement.type(attribute + m_offset)) {
        case SqlStatement::Type::integer:
            return Type::integer;
        case SqlStatement::Type::real:
            return Type::real;
        case SqlStatement::Type::text:
            return Type::text;
        case SqlStatement::Type::blob:
            return Type::blob;
        case SqlStatement::Type::null:
            break;
        }
        return Type::null;
    }
    qint64 integer(int attribute) const override { return m_statement.integer(attribute + m_offset); }
    double real(int attribute) const override { return m_statement.real(attribute + m_offset); }
    QByteArrayView utf8(int attribute) const override { return m_statement.utf8(attribute + m_offset); }
    QString text(int attribute) const override { return m_statement.text(attribute + m_offset); }
    QByteArray bytes(int attribute) const override { return m_statement.blob(attribute + m_offset); }

private:
    const SqlStatement &m_statement;
    int m_offset;
};

// A note's content values read in place, each straight into the buffer that
// keeps it, by the types a statement gave. Stops reading at the first value
// that fails or that SQLite can't open this way.
class StoredValueColumns final : public NotebookRowCodec::ColumnReader {
public:
    struct Where {
        sqlite3 *connection;
        const QByteArray &table;
        const std::vector<QByteArray> &columns;
        qint64 row;
        qint64 largestValue;
        const StoreReadCancellation *reads;
    };
    StoredValueColumns(const Where &where, std::vector<Type> types) : m_where(where), m_types(std::move(types)) {}

    Type type(int attribute) const override { return m_types.at(std::size_t(attribute)); }
    // Content values are read only as text or bytes.
    qint64 integer(int) const override { return 0; }
    double real(int) const override { return 0; }
    QByteArrayView utf8(int) const override { return {}; }
    QString text(int attribute) const override
    {
        return read(attribute, [](StoredValueRead &value, const StoreReadCancellation *reads) { return value.text(reads); });
    }
    QByteArray bytes(int attribute) const override
    {
        return read(attribute, [](StoredValueRead &value, const StoreReadCancellation *reads) { return value.bytes(reads); });
    }

    bool unavailable() const { return m_unavailable; }
    const std::optional<Error> &failure() const { return m_failure; }

private:
    template <typename Read>
    auto read(int attribute, Read readValue) const
        -> typename std::invoke_result_t<Read, StoredValueRead &, const StoreReadCancellation *>::value_type
    {
        if (m_unavailable || m_failure)
            return {};
        StoredValueRead value(m_where.connection, m_where.table, m_where.columns.at(std::size_t(attribute)), m_where.row,
                              m_where.largestValue);
        if (!value.isOpen()) {
            m_unavailable = true;
            return {};
        }
        auto read = readValue(value, m_where.reads);
        if (!read) {
            m_failure = value.error();
            return {};
        }
        return std::move(*read);
    }

    Where m_where;
    std::vector<Type> m_types;
    mutable bool m_unavailable = false;
    mutable std::optional<Error> m_failure;
};

template <typename Record>
struct RowTraits;

template <>
struct RowTraits<FolderRecord> {
    static constexpr auto kind = UnreadableStoredRow::Kind::folder;
    static constexpr int entity = 0;
    static constexpr int nameAttribute = 1;
    static std::optional<FolderRecord> map(const NotebookRowCodec::ColumnReader &column,
                                           NotebookRowCodec::TagListCache &tags)
    {
        return NotebookRowCodec::mapFolder(column, tags);
    }
    static int unreadableAttribute(const NotebookRowCodec::ColumnReader &column)
    {
        return NotebookRowCodec::unreadableFolderAttribute(column);
    }
    static QVariantList values(const FolderRecord &folder) { return NotebookRowCodec::folderValues(folder); }
};

template <>
struct RowTraits<NoteRecord> {
    static constexpr auto kind = UnreadableStoredRow::Kind::note;
    static constexpr int entity = 1;
    static constexpr int nameAttribute = NotebookRowCodec::noteTitleAttribute;
    static std::optional<NoteRecord> map(const NotebookRowCodec::ColumnReader &column,
                                         NotebookRowCodec::TagListCache &tags)
    {
        return NotebookRowCodec::mapNote(column, tags);
    }
    static int unreadableAttribute(const NotebookRowCodec::ColumnReader &column)
    {
        return NotebookRowCodec::unreadableNoteAttribute(column);
    }
    static QVariantList values(const NoteRecord &note) { return NotebookRowCodec::noteValues(note); }
};

// What the user is told of a row that gave no record.
template <typename Record>
UnreadableStoredRow unreadableRow(const NotebookRowCodec::ColumnReader &column, qint64 row, int missingAttribute)
{
    using Type = NotebookRowCodec::ColumnReader::Type;
    const auto textAt = [&column](int attribute) {
        return column.type(attribute) == Type::text ? std::optional<QString>(column.text(attribute)) : std::nullopt;
    };
    const auto attributes = QuillsteadCoreDataModel::make().at(RowTraits<Record>::entity).attributes;
    return {RowTraits<Record>::kind, row, textAt(0), textAt(RowTraits<Record>::nameAttribute),
            missingAttribute >= 0 && missingAttribute < attributes.size() ? attributes.at(missingAttribute).name : QString()};
}

QStringList columnNames(const QuillsteadCoreDataModel::Entity &entity)
{
    QStringList names;
    for (const auto &attribute : entity.attributes)
        names.append(attribute.name);
    return names;
}

QString columnDefinition(const QuillsteadCoreDataModel::Attribute &attribute)
{
    QString definition = attribute.name + QLatin1Char(' ') + QuillsteadCoreDataModel::sqlType(attribute.type);
    if (attribute.required)
        definition += QStringLiteral(" NOT NULL");
    return definition;
}

// A column added to an earlier store's table: its rows take the record's
// default at once, with none of them rewritten.
QString addedColumnDefinition(const QuillsteadCoreDataModel::Attribute &attribute)
{
    if (attribute.addedDefault.isEmpty())
        return columnDefinition(attribute);
    return columnDefinition(attribute) + QStringLiteral(" DEFAULT ") + attribute.addedDefault;
}

QString createTableStatement(const QuillsteadCoreDataModel::Entity &entity)
{
    QStringList columns;
    for (const auto &attribute : entity.attributes)
        columns.append(columnDefinition(attribute));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(entity.name, columns.join(QStringLiteral(", ")));
}

// Whether `sql` makes the table as the app does: its columns in their order,
// each as the app creates it or, for a column a later build added at the
// end, as the app adds it. No definition holds ", " within it.
bool isOwnTableDefinition(const QString &sql, const QString &table,
                          const QList<QuillsteadCoreDataModel::Attribute> &columns)
{
    const QString start = QStringLiteral("CREATE TABLE %1 (").arg(table);
    if (!sql.startsWith(start) || !sql.endsWith(QLatin1Char(')')))
        return false;
    const QStringList definitions = sql.mid(start.size(), sql.size() - start.size() - 1).split(QStringLiteral(", "));
    if (definitions.size() != columns.size())
        return false;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (definitions.at(i) != columnDefinition(columns.at(i)) && definitions.at(i) != addedColumnDefinition(columns.at(i)))
            return false;
    }
    return true;
}

// A note read without its content keeps its body only when its title is
// blank (the list shows the body's first line then), and its embedded file
// when that alone makes it a PDF note (a type and no asset id); the blanks
// trimmed are those QString::trimmed() removes. A body of the wrong type is
// read as it is, so the note is refused as in a full read.
struct OutlineSql {
    QString body;
    QString embeddedFile;
    // True exactly for the rows where either of the two keeps something.
    QString needsContent;
};

OutlineSql outlineSql(const QuillsteadCoreDataModel::Entity &notes)
{
    const auto column = [&notes](int attribute) { return notes.attributes.at(attribute).name; };
    const QString blanks = QStringLiteral("char(32, 9, 10, 11, 12, 13, 133, 160, 5760, 8192, 8193, 8194, 8195, 8196, "
                                          "8197, 8198, 8199, 8200, 8201, 8202, 8232, 8233, 8239, 8287, 12288)");
    const QString bodyKept = QStringLiteral("typeof(%1) <> 'text' OR trim(%2, %3) = ''")
                                 .arg(column(NotebookRowCodec::noteBodyAttribute),
                                      column(NotebookRowCodec::noteTitleAttribute), blanks);
    const QString fileKept = QStringLiteral("typeof(%1) = 'text' AND (typeof(%2) <> 'text' OR trim(%2, %3) = '')")
                                 .arg(column(NotebookRowCodec::noteEmbeddedFileTypeAttribute),
                                      column(NotebookRowCodec::noteEmbeddedFileAssetAttribute), blanks);
    return {QStringLiteral("CASE WHEN %1 THEN %2 ELSE '' END").arg(bodyKept, column(NotebookRowCodec::noteBodyAttribute)),
            QStringLiteral("CASE WHEN %1 THEN %2 END").arg(fileKept, column(NotebookRowCodec::noteEmbeddedFileAttribute)),
            QStringLiteral("%1 OR (%2)").arg(bodyKept, fileKept)};
}

// The two indexes that let the outline be read without touching the rows,
// whose content would make SQLite walk every row's overflow pages: one
// holding exactly the outline's columns, one listing the rows that keep
// some content (normally few or none).
const QString outlineIndexName = QStringLiteral("QuillNote_outline");
const QString outlineContentIndexName = QStringLiteral("QuillNote_outlineContent");

QStringList outlineIndexStatements(const QuillsteadCoreDataModel::Entity &notes)
{
    QStringList columns;
    for (int i = 0; i < notes.attributes.size(); ++i) {
        if (!NotebookRowCodec::isNoteContentAttribute(i))
            columns.append(notes.attributes.at(i).name);
    }
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                .arg(outlineIndexName, notes.name, columns.join(QStringLiteral(", "))),
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3) WHERE %4")
                .arg(outlineContentIndexName, notes.name, notes.attributes.at(0).name, outlineSql(notes).needsContent)};
}

// The indexes that let a window's first rows be read before the rest of the
// notes: each container's notes most recently updated first, and the pinned
// notes. Ties keep store order (the rowid ends every index's key). A note is
// pinned when the flag is a non-zero number, as a read decodes it.
const QString containerOrderIndexName = QStringLiteral("QuillNote_containerOrder");
const QString pinnedIndexName = QStringLiteral("QuillNote_pinned");

QString pinnedCondition(const QuillsteadCoreDataModel::Entity &notes)
{
    const QString pinned = notes.attributes.at(NotebookRowCodec::notePinnedAttribute).name;
    return QStringLiteral("typeof(%1) IN ('integer', 'real') AND %1 <> 0").arg(pinned);
}

QStringList readAheadIndexStatements(const QuillsteadCoreDataModel::Entity &notes)
{
    const QString folder = notes.attributes.at(NotebookRowCodec::noteFolderAttribute).name;
    const QString updated = notes.attributes.at(NotebookRowCodec::noteUpdatedAttribute).name;
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3, %4 DESC)")
                .arg(containerOrderIndexName, notes.name, folder, updated),
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3 DESC) WHERE %4")
                .arg(pinnedIndexName, notes.name, updated, pinnedCondition(notes))};
}

QString idIndexStatement(const QString &table)
{
    // Saves look rows up by id; the schema itself declares no index.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1_id ON %1 (id)").arg(table);
}

// Each index the app makes, by name, as SQLite keeps its statement (without
// "IF NOT EXISTS"). Every earlier build made them with these same statements.
const QHash<QString, QString> &ownIndexDefinitions()
{
    static const QHash<QString, QString> definitions = [] {
        const QList<QuillsteadCoreDataModel::Entity> entities = QuillsteadCoreDataModel::make();
        QStringList statements;
        for (const auto &entity : entities)
            statements.append(idIndexStatement(entity.name));
        statements += outlineIndexStatements(entities.at(1));
        statements += readAheadIndexStatements(entities.at(1));
        QHash<QString, QString> byName;
        for (QString statement : std::as_const(statements)) {
            statement.remove(QStringLiteral("IF NOT EXISTS "));
            byName.insert(statement.section(QLatin1Char(' '), 2, 2), statement);
        }
        return byName;
    }();
    return definitions;
}

// A table SQLite makes itself for AUTOINCREMENT and never lets go of.
const QString sequenceTable = QStringLiteral("sqlite_sequence");

// Each part removed rewrites the schema table, so a store of very many
// costs far more than any store of notes: it is refused instead.
constexpr qsizetype maxForeignParts = 1000;
// How many parts a message names before it counts the rest.
constexpr qsizetype namedForeignParts = 10;

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A store may come from anywhere. Ordinary SQL on the connection can't
// corrupt its file (DEFENSIVE), and the functions its schema names run only
// when they are harmless (trusted_schema off).
bool makeDefensive(sqlite3 *handle)
{
    int defensive = 0;
    int trusted = 1;
    return handle && sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) == SQLITE_OK && defensive == 1
        && sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trusted) == SQLITE_OK && trusted == 0;
}

// The whole store as the connection reads it, log included, into a new file.
Status copyStore(sqlite3 *source, const QString &copyPath)
{
    sqlite3 *copy = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &copy,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Status copied;
    if (opened != SQLITE_OK || !makeDefensive(copy)) {
        copied = Error{QStringLiteral("The copy of the store couldn't be made: %1").arg(QString::fromUtf8(sqlite3_errmsg(copy)))};
    } else if (sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main")) {
        const int stepped = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE)
            copied = Error{QStringLiteral("The store couldn't be copied: %1").arg(QString::fromUtf8(sqlite3_errstr(stepped)))};
    } else {
        copied = Error{QStringLiteral("The store couldn't be copied: %1").arg(QString::fromUtf8(sqlite3_errmsg(copy)))};
    }
    sqlite3_close(copy);
    return copied;
}

// The order a load hands out: folders oldest first, notes most recently
// changed first (ties in store order, which the read keeps).
bool folderBefore(const FolderRecord &a, const FolderRecord &b)
{
    return a.createdAt < b.createdAt;
}

bool noteBefore(const NoteRecord &a, const NoteRecord &b)
{
    return a.updatedAt > b.updatedAt;
}

std::atomic<int> busyTimeoutMilliseconds{5000};
constexpr int failingWriteBusyTimeoutMilliseconds = 100;

QString busyTimeoutOption()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMilliseconds.load());
}

// Every connection is made here, so SQLite is set up before its first use.
// Without memory statistics its allocator takes no process-wide lock: with
// them, the store's check and preview threads, at background priority, held
// that lock at every allocation (this SQLite has no lookaside) and the main
// thread queued behind them while it read the outline.
QSqlDatabase addConnection(const QString &name)
{
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

QString nextConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("Quillstead.NotebookDatabase.%1").arg(++counter);
}

} // namespace

NotebookDatabase::NotebookDatabase(const QString &filePath) : m_filePath(filePath) {}

int NotebookDatabase::busyTimeout()
{
    return busyTimeoutMilliseconds.load();
}

void NotebookDatabase::setBusyTimeout(int milliseconds)
{
    busyTimeoutMilliseconds.store(milliseconds);
}

NotebookDatabase::~NotebookDatabase()
{
    close();
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::failure(int resultCode, const Error &error)
{
    // Only a file SQLite itself calls damaged is unloadable. One it cannot
    // open (permissions, no free file descriptors, a read-only folder) may be
    // perfectly sound and must never be moved aside.
    const int primary = resultCode & 0xff;
    const bool unloadable = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    return OpenFailure{unloadable ? FailureKind::Unloadable : FailureKind::Other, error, primary};
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::failure(const SqlStatement &statement)
{
    return failure(statement.resultCode(), statement.error());
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::openFailure(const QSqlError &error)
{
    // The driver gives SQLite's result code as the native code.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return failure(ok ? code : SQLITE_CANTOPEN, SqlErrors::describe(QStringLiteral("The store couldn't be opened"), error));
}

template <typename Read>
std::future<Result<QHash<UuidKey, QString>>> NotebookDatabase::readBodyPrefixesBeside(Read read, quint64 &readNumber)
{
    readNumber = ++m_bodyPrefixReadsStarted;
    return std::async(std::launch::async, [read = std::move(read), report = m_bodyPrefixesRead, number = readNumber,
                                           reads = m_reads]() mutable {
        Result<QHash<UuidKey, QString>> result = read();
        // The result is stored as this returns: the main thread's get() waits that long at most.
        if (report && !reads->isCancelled())
            report(number);
        return result;
    });
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::open(std::optional<int> bodyPrefixReadAhead,
                                                                    std::function<void()> verdictArrived)
{
    assertMainThread();
    close();
    if (auto newer = newerSchema(storedSchemaVersionInHeader(m_filePath)))
        return newer;
    m_reads = std::make_shared<StoreReadCancellation>();
    // A damaged file is examined read-only first: a connection that wrote,
    // or check-pointed on close, would change the "-wal" file that may hold
    // the newest committed notes of a store about to be set aside. The check
    // reads the whole file, so it runs on a thread of its own while this
    // connection, writing nothing until the verdict, reads the outline.
    const QFileInfo file(m_filePath);
    // A rollback journal left by a crash would be rolled back by the first
    // read of a writable connection: only read once the check has passed.
    const bool readsBeforeVerdict = !QFileInfo::exists(m_filePath + QStringLiteral("-journal"));
    std::future<std::optional<OpenFailure>> check;
    // The body starts are read once this connection has read the outline and
    // taken the store's version: a commit from elsewhere after that shows as
    // a new version, and the read is then not used. This connection reads
    // rows until the check is done; the checking thread reads the rest, after
    // the last row read here, once the store has passed.
    std::promise<std::optional<qint64>> readAheadAfterRow;
    std::future<Result<QHash<UuidKey, QString>>> readAhead;
    quint64 readAheadNumber = 0;
    const bool opensAheadOfVerdict = verdictArrived && readsBeforeVerdict;
    if (file.exists() && file.size() > 0) {
        if (opensAheadOfVerdict) {
            check = std::async(std::launch::async, &NotebookDatabase::inspectThenReport, m_filePath,
                               std::move(verdictArrived), m_reads);
        } else if (bodyPrefixReadAhead && readsBeforeVerdict) {
            std::promise<std::optional<OpenFailure>> verdict;
            check = verdict.get_future();
            readAhead = readBodyPrefixesBeside(
                [filePath = m_filePath, length = *bodyPrefixReadAhead, verdict = std::move(verdict),
                 afterRow = readAheadAfterRow.get_future(), reads = m_reads]() mutable {
                    return inspectThenReadBodyPrefixes(filePath, length, std::move(verdict), std::move(afterRow), reads);
                },
                readAheadNumber);
        } else {
            check = std::async(std::launch::async, &NotebookDatabase::inspect, m_filePath, m_reads);
        }
    }

    std::optional<SchemaInfo> schema;
    std::optional<OpenFailure> problem = connect(schema);
    // One another program is writing would only be refused once shown, by
    // then in place of a project that was open: it is refused now, before
    // the check could start writing the indexes it adds.
    if (!problem && opensAheadOfVerdict && check.valid()) {
        if (std::optional<OpenFailure> busy = tryWriteLock()) {
            close();
            return busy;
        }
    }
    if (!problem && schema && check.valid() && readsBeforeVerdict)
        preloadOutline(*schema, opensAheadOfVerdict);
    // A store read without a fault is shown while it is checked; its schema
    // is brought up to date, and anything written, once it passed.
    if (!problem && opensAheadOfVerdict && (m_preloadedOutline || m_preloadedHead)) {
        m_pendingVerdict = std::move(check);
        m_open = true;
        if (bodyPrefixReadAhead)
            prefetchBodyPrefixes(*bodyPrefixReadAhead);
        return std::nullopt;
    }
    std::optional<qint64> readAheadVersion;
    QHash<UuidKey, QString> readAheadFirstRows;
    if (readAhead.valid()) {
        std::optional<qint64> lastRowRead;
        if (m_preloadedOutline) {
            if (const Result<qint64> version = dataVersion()) {
                lastRowRead = readBodyPrefixesUntil(check, *bodyPrefixReadAhead, readAheadFirstRows);
                if (lastRowRead)
                    readAheadVersion = *version;
            }
        }
        readAheadAfterRow.set_value(lastRowRead);
    }
    if (check.valid()) {
        // A newer version's store is left alone even where this one's check finds fault with it.
        if (auto damaged = check.get(); damaged && !(problem && problem->kind == FailureKind::NewerVersion))
            problem = std::move(damaged);
    }
    if (!problem)
        problem = prepareSchema(m_database);
    // The outline's read prepared the statements already.
    if (!problem && !m_preloadedOutline) {
        if (Status prepared = prepareStatements(); !prepared)
            problem = OpenFailure{FailureKind::Other, prepared.error()};
    }
    if (problem) {
        close();
        return problem;
    }
    setCheckpointOnClose(true);
    m_open = true;
    if (readAheadVersion)
        m_bodyPrefixPrefetch = BodyPrefixPrefetch{*bodyPrefixReadAhead, *readAheadVersion, false, std::move(readAhead),
                                                  std::move(readAheadFirstRows), readAheadNumber};
    return std::nullopt;
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::tryWriteLock()
{
    // Takes the lock a write takes and lets it go: nothing reaches the file.
    SqlStatement begin(m_database, QStringLiteral("BEGIN IMMEDIATE"));
    if (!begin.exec())
        return failure(begin);
    SqlStatement rollback(m_database, QStringLiteral("ROLLBACK"));
    if (!rollback.exec())
        return failure(rollback);
    return std::nullopt;
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::connect(std::optional<SchemaInfo> &schema)
{
    m_connectionName = nextConnectionName();
    m_database = addConnection(m_connectionName);
    const std::optional<OpenFailure> opened = openConnection(m_database, m_filePath, busyTimeoutOption());
    setCheckpointOnClose(false);
    if (opened)
        return opened;
    // SQLite falls back to reading a file it may not write (its companions
    // beside it); every save would then fail.
    if (sqlite3 *handle = SqlStatement::handle(m_database); handle && sqlite3_db_readonly(handle, "main") == 1)
        return failure(SQLITE_READONLY, Error{QStringLiteral("The store is read-only.")});
    // Before anything is written, even the journal mode: the version in the
    // file's header may be older than the one its log holds. A file that
    // does not read is left to the reads that follow to report.
    {
        SqlStatement version(m_database, QStringLiteral("PRAGMA user_version"));
        if (version.exec() && version.next()) {
            if (auto newer = newerSchema(version.value(0).toLongLong()))
                return newer;
        }
    }
    // Before the store is read for the window, and long before any write:
    // one holding SQL of its own is cleared first (removeForeignSchema()).
    SchemaInfo info;
    if (readSchema(m_database, info))
        return std::nullopt;
    schema = std::move(info);
    return foreignSchemaPart(*schema);
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::openConnection(QSqlDatabase &database,
                                                                              const QString &filePath,
                                                                              const QString &options)
{
    database.setDatabaseName(filePath);
    database.setConnectOptions(options);
    if (!database.open())
        return openFailure(database.lastError());
    if (!makeDefensive(SqlStatement::handle(database)))
        return failure(SQLITE_ERROR, Error{QStringLiteral("The store's connection couldn't be made defensive.")});
    return std::nullopt;
}

std::optional<qint64> NotebookDatabase::storedSchemaVersionInHeader(const QString &filePath)
{
    // An SQLite file's header holds the user version big-endian at byte 60.
    const auto header = BoundedFileRead::readStart(filePath, 100);
    if (!header || header->size() < 100 || !header->startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return std::nullopt;
    return qFromBigEndian<qint32>(header->constData() + 60);
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::newerSchema(std::optional<qint64> storedVersion)
{
    if (!storedVersion || *storedVersion <= QuillsteadCoreDataModel::schemaVersion)
        return std::nullopt;
    return OpenFailure{FailureKind::NewerVersion,
                       Error{QStringLiteral("The store was saved in version %1 of its format by a newer Quillstead; "
                                            "this one reads up to version %2.")
                                 .arg(*storedVersion)
                                 .arg(QuillsteadCoreDataModel::schemaVersion)}};
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::takeVerdict()
{
    assertMainThread();
    if (!m_pendingVerdict.valid())
        return std::nullopt;
    std::optional<OpenFailure> problem = m_pendingVerdict.get();
    if (!problem)
        problem = prepareSchema(m_database);
    if (problem) {
        close();
        return problem;
    }
    setCheckpointOnClose(true);
    return std::nullopt;
}

void NotebookDatabase::setCheckpointOnClose(bool enabled)
{
    if (sqlite3 *handle = SqlStatement::handle(m_database))
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, enabled ? 0 : 1, nullptr);
}

void NotebookDatabase::preloadOutline(const SchemaInfo &info, bool notesApart)
{
    // Only a store whose schema and indexes need no change is read before it is set up;
    // any failure leaves the read to the first load.
    if (info.tables.isEmpty() || missingSchemaPart(info) || !info.indexes.contains(outlineIndexName)
        || !info.indexes.contains(outlineContentIndexName))
        return;
    for (const auto &entity : QuillsteadCoreDataModel::make()) {
        const QSet<QString> columns = info.columns.value(entity.name);
        for (const auto &attribute : entity.attributes) {
            if (!columns.contains(attribute.name))
                return;
        }
    }
    if (!prepareStatements())
        return;
    // The notes of a large project are most of its outline, and the window
    // shows few of them at first: those are read ahead by the window's
    // wishes, the rest on a connection of its own. A small one is read here
    // whole, in less time than reading it in two parts takes.
    if (notesApart && hasReadAheadIndexes(info) && holdsManyNotes()) {
        Contents head;
        SqlTransaction transaction(m_database, SqlTransaction::Mode::Read);
        const auto version = dataVersion();
        bool complete = transaction.isActive() && version.ok();
        head.folders = readTable<FolderRecord>(m_folders, *m_folders.selectAll, &complete, folderBefore, head.unreadable);
        complete = readMeta(head) && complete;
        // Notes without any folder are gathered into a new folder, which only a whole read can do.
        if (complete && transaction.commit() && !head.folders.isEmpty()) {
            m_preloadedHead = std::move(head);
            m_restDataVersion = *version;
            m_restReads = std::make_shared<StoreReadCancellation>();
            m_restOfOutline =
                std::async(std::launch::async, &NotebookDatabase::readOutlineApart, m_filePath, m_notesRead, m_restReads);
            return;
        }
        invalidateIndex();
    }
    Contents contents = readContents(NoteContent::leftOut);
    if (m_indexValid)
        m_preloadedOutline = std::move(contents);
}

bool NotebookDatabase::holdsManyNotes()
{
    constexpr int manyNotes = 2000;
    SqlStatement count(m_database, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT %2)")
                                       .arg(m_notes.name)
                                       .arg(manyNotes));
    return count.exec() && count.next() && count.integer(0) >= manyNotes;
}

bool NotebookDatabase::hasReadAheadIndexes(const SchemaInfo &info)
{
    return info.indexes.contains(containerOrderIndexName) && info.indexes.contains(pinnedIndexName);
}

NotebookDatabase::OutlineRead NotebookDatabase::readOutlineApart(const QString &filePath, const std::function<void()> &done,
                                                                 const Reads &reads)
{
    // The window is shown meanwhile: the read takes what the main thread leaves.
    BackgroundPriority::applyToCurrentThread();
    OutlineRead read;
    {
        NotebookDatabase reader(filePath);
        if (!reader.openReadOnlyConnection()) {
            const StoreReadCancellation::Watch watch(reads, SqlStatement::handle(reader.m_database));
            read.contents = reader.readContents(NoteContent::leftOut, reads.get());
            read.complete = reader.m_indexValid && !reads->isCancelled();
            read.folderIndex = std::move(reader.m_folders.index);
            read.noteIndex = std::move(reader.m_notes.index);
            read.unreadableFolders = std::move(reader.m_folders.unreadable);
            read.unreadableNotes = std::move(reader.m_notes.unreadable);
            read.meta = reader.m_meta;
        }
    }
    if (done && !reads->isCancelled())
        done();
    return read;
}

void NotebookDatabase::settleRestOfOutline()
{
    if (!m_restOfOutline.valid())
        return;
    OutlineRead read = m_restOfOutline.get();
    m_preloadedHead.reset();
    // The read saw the store as this connection did when it began, unless
    // another connection wrote since; then the next load reads it again here.
    const auto version = dataVersion();
    if (!read.complete || !version || *version != m_restDataVersion) {
        invalidateIndex();
        return;
    }
    m_folders.index = std::move(read.folderIndex);
    m_folders.known = read.contents.folders;
    m_folders.unreadable = std::move(read.unreadableFolders);
    m_notes.index = std::move(read.noteIndex);
    m_notes.known = read.contents.notes;
    m_notes.unreadable = std::move(read.unreadableNotes);
    m_meta = read.meta;
    m_indexValid = true;
    m_indexDataVersion = *version;
    m_preloadedOutline = std::move(read.contents);
}

void NotebookDatabase::stopReadingRestOfOutline()
{
    assertMainThread();
    if (!m_restOfOutline.valid())
        return;
    m_restReads->cancel();
    // Waits only for the read to stop.
    m_restOfOutline = {};
    m_preloadedHead.reset();
    invalidateIndex();
}

NotebookDatabase::Contents NotebookDatabase::readOutlineHead()
{
    assertMainThread();
    if (m_preloadedHead)
        return *m_preloadedHead;
    return readAll(NoteContent::leftOut);
}

int NotebookDatabase::countNotes(const std::optional<QUuid> &container, int atMost)
{
    assertMainThread();
    if (!m_open || atMost <= 0)
        return 0;
    SqlStatement &count = container ? *m_countContainerRows : *m_countPinnedRows;
    int bound = 0;
    if (container)
        count.bind(bound++, JsonCodec::uuidString(*container));
    count.bind(bound, atMost);
    const int counted = count.exec() && count.next() ? int(count.integer(0)) : 0;
    count.reset();
    return counted;
}

int NotebookDatabase::countNotesBesides(const QUuid &container, const QList<QUuid> &except)
{
    assertMainThread();
    if (!m_open)
        return 0;
    QJsonArray ids;
    for (const QUuid &id : except)
        ids.append(JsonCodec::uuidString(id));
    SqlStatement &count = *m_countContainerRowsBesides;
    count.bind(0, JsonCodec::uuidString(container));
    count.bind(1, QString::fromUtf8(JsonCodec::compactBytes(ids)));
    const int counted = count.exec() && count.next() ? int(count.integer(0)) : 0;
    count.reset();
    return counted;
}

QList<NoteRecord> NotebookDatabase::readNotesAhead(const NotesAhead &ahead)
{
    assertMainThread();
    QList<NoteRecord> notes;
    if (!m_open)
        return notes;
    SqlTransaction transaction(m_database, SqlTransaction::Mode::Read);
    if (!transaction.isActive())
        return notes;
    QSet<qint64> rows;
    const auto collect = [&rows](SqlStatement &select) {
        if (select.exec()) {
            while (select.next())
                rows.insert(select.integer(0));
        }
        select.reset();
    };
    for (const QUuid &id : ahead.ids) {
        if (const Result<std::optional<qint64>> row = storedNoteRow(id); row && *row)
            rows.insert(**row);
    }
    for (const auto &[container, count] : ahead.containers) {
        m_selectContainerRows->bind(0, JsonCodec::uuidString(container));
        m_selectContainerRows->bind(1, count);
        collect(*m_selectContainerRows);
    }
    if (ahead.pinned > 0) {
        m_selectPinnedRows->bind(0, ahead.pinned);
        collect(*m_selectPinnedRows);
    }

    // Each row as the outline reads it: the columns an outline keeps, then
    // the content such a note keeps, then whether it keeps any.
    struct Read {
        qint64 row;
        NoteRecord note;
    };
    std::vector<Read> read;
    read.reserve(size_t(rows.size()));
    NotebookRowCodec::TagListCache tags;
    SqlStatement &select = *m_selectNoteOutlineByRow;
    const StatementColumns column(select, 1);
    const int kept = 1 + int(QuillsteadCoreDataModel::make().at(1).attributes.size());
    for (const qint64 row : std::as_const(rows)) {
        select.bind(0, row);
        if (select.exec() && select.next()) {
            std::optional<NoteRecord> note = RowTraits<NoteRecord>::map(column, tags);
            if (note) {
                note->contentLoaded = false;
                if (select.integer(kept + 2) != 0 && !keepOutlineContent(*note, {select.value(kept), select.value(kept + 1)}))
                    note.reset();
            }
            if (note)
                read.push_back({row, std::move(*note)});
        }
        select.reset();
    }
    // Load order: most recently updated first, ties in store order. The
    // keys are sorted, not the records: moving a record is dear, and a
    // folder's notes read ahead may be a hundred thousand.
    struct Key {
        qint64 updated;
        qint64 row;
        size_t at;
    };
    std::vector<Key> order;
    order.reserve(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        const QDateTime &updated = read[i].note.updatedAt;
        // An invalid time sorts before every valid one, as QDateTime compares them.
        order.push_back({updated.isValid() ? updated.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), read[i].row, i});
    }
    std::sort(order.begin(), order.end(),
              [](const Key &a, const Key &b) { return a.updated != b.updated ? a.updated > b.updated : a.row < b.row; });
    notes.reserve(qsizetype(read.size()));
    for (const Key &key : order)
        notes.append(std::move(read[key.at].note));
    return notes;
}



std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::openReadOnly()
{
    assertMainThread();
    return openReadOnlyConnection();
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::openReadOnlyConnection()
{
    close();
    m_reads = std::make_shared<StoreReadCancellation>();
    if (!QFileInfo(m_filePath).isFile())
        return OpenFailure{FailureKind::Other, Error{QStringLiteral("The store does not exist.")}};
    m_connectionName = nextConnectionName();
    m_database = addConnection(m_connectionName);
    if (auto result = openConnection(m_database, m_filePath, QStringLiteral("QSQLITE_OPEN_READONLY;") + busyTimeoutOption())) {
        close();
        return result;
    }
    SchemaInfo info;
    std::optional<OpenFailure> problem = readSchema(m_database, info);
    if (!problem)
        problem = missingSchemaPart(info);
    if (!problem && info.tables.isEmpty())
        problem = OpenFailure{FailureKind::Other, Error{QStringLiteral("The store is empty.")}};
    if (!problem) {
        if (Status prepared = prepareStatements(&info.columns); !prepared)
            problem = OpenFailure{FailureKind::Other, prepared.error()};
    }
    if (problem) {
        close();
        return problem;
    }
    m_open = true;
    return std::nullopt;
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::readSchema(const QSqlDatabase &database,
                                                                          SchemaInfo &info)
{
    // The first read of the file: a file that is not SQLite fails here.
    // Reading the schema runs none of it.
    SqlStatement objects(database, QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    if (!objects.exec())
        return failure(objects);
    const QList<QuillsteadCoreDataModel::Entity> entities = QuillsteadCoreDataModel::make();
    const auto isOwnTable = [&entities](const QString &name) {
        return std::any_of(entities.begin(), entities.end(), [&name](const auto &entity) { return entity.name == name; });
    };
    // The statement each of the app's tables was made with.
    QHash<QString, QString> tableDefinitions;
    while (objects.next()) {
        SchemaObject object{objects.text(0), objects.text(1), objects.text(2)};
        if (object.type == QLatin1String("table")) {
            info.tables.insert(object.name);
            if (isOwnTable(object.name))
                tableDefinitions.insert(object.name, object.sql);
            else if (object.name != sequenceTable)
                info.foreign.append(std::move(object));
        } else if (object.type == QLatin1String("index")) {
            info.indexes.insert(object.name);
            // One without a statement is SQLite's own for a table's
            // constraint, which none of the app's tables has: it goes with its table.
            if (objects.type(2) != SqlStatement::Type::null && ownIndexDefinitions().value(object.name) != object.sql)
                info.foreign.append(std::move(object));
        } else {
            info.foreign.append(std::move(object));
        }
    }
    if (objects.failed())
        return failure(objects);

    SqlStatement columns(database, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    for (const auto &entity : entities) {
        if (!info.tables.contains(entity.name))
            continue;
        columns.bind(0, entity.name);
        if (!columns.exec())
            return failure(columns);
        QSet<QString> &names = info.columns[entity.name];
        QList<QuillsteadCoreDataModel::Attribute> attributes;
        bool ownColumns = true;
        while (columns.next()) {
            const QString name = columns.text(0);
            names.insert(name);
            const qsizetype attribute = entity.indexOf(name);
            if (attribute < 0)
                ownColumns = false;
            else
                attributes.append(entity.attributes.at(attribute));
        }
        if (columns.failed())
            return failure(columns);
        columns.reset();
        if (!ownColumns || !isOwnTableDefinition(tableDefinitions.value(entity.name), entity.name, attributes))
            info.redefinedTables.append(entity.name);
    }
    return std::nullopt;
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::missingSchemaPart(const SchemaInfo &info)
{
    // A file without any table is a new store; anything else must hold ours.
    if (info.tables.isEmpty())
        return std::nullopt;
    for (const auto &entity : QuillsteadCoreDataModel::make()) {
        if (!info.tables.contains(entity.name))
            return OpenFailure{FailureKind::Unloadable,
                               Error{QStringLiteral("The store has no table “%1”.").arg(entity.name)}, SQLITE_CORRUPT};
        const QSet<QString> columns = info.columns.value(entity.name);
        for (const auto &attribute : entity.attributes) {
            if (attribute.required && !columns.contains(attribute.name))
                return OpenFailure{FailureKind::Unloadable,
                                   Error{QStringLiteral("The store's table “%1” has no column “%2”.")
                                             .arg(entity.name, attribute.name)},
                                   SQLITE_CORRUPT};
        }
    }
    return std::nullopt;
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::foreignSchemaPart(const SchemaInfo &info)
{
    const QStringList parts = describeForeignParts(info);
    if (parts.isEmpty())
        return std::nullopt;
    QString named = parts.mid(0, namedForeignParts).join(QStringLiteral(", "));
    if (parts.size() > namedForeignParts)
        named += QStringLiteral(" and %1 more").arg(parts.size() - namedForeignParts);
    return OpenFailure{FailureKind::ForeignSchema,
                       Error{QStringLiteral("The store holds parts Quillstead did not make: %1.").arg(named)}};
}

QStringList NotebookDatabase::describeForeignParts(const SchemaInfo &info)
{
    QStringList parts;
    for (const SchemaObject &object : info.foreign)
        parts.append(QStringLiteral("%1 “%2”").arg(object.type, object.name));
    for (const QString &table : info.redefinedTables)
        parts.append(QStringLiteral("a changed definition of table “%1”").arg(table));
    return parts;
}

Result<QStringList> NotebookDatabase::repairApart(const QString &filePath, const QString &purpose,
                                                  const std::function<Result<QStringList>(const QSqlDatabase &, SqlTransaction &)> &repair)
{
    const QString name = nextConnectionName() + QLatin1Char('.') + purpose;
    Result<QStringList> repaired = Error{QStringLiteral("The store couldn't be opened.")};
    {
        QSqlDatabase database = addConnection(name);
        const auto run = [&]() -> Result<QStringList> {
            if (std::optional<OpenFailure> problem = openConnection(database, filePath, busyTimeoutOption()))
                return problem->error;
            // With neither triggers nor views on this connection, nothing the
            // store holds runs as it is repaired.
            sqlite3 *handle = SqlStatement::handle(database);
            int triggers = 1;
            int views = 1;
            if (sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &triggers) != SQLITE_OK || triggers != 0
                || sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &views) != SQLITE_OK || views != 0)
                return Error{QStringLiteral("The store's connection couldn't be made defensive.")};
            // A read first, as SQLite copies a store only while its connection
            // is not writing: the copy is of the state the repair then starts
            // from, and a write from elsewhere in between makes the repair fail.
            SqlTransaction transaction(database, SqlTransaction::Mode::Read);
            if (Status begun = transaction.begun(); !begun)
                return begun.error();
            return repair(database, transaction);
        };
        repaired = run();
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return repaired;
}

Result<QStringList> NotebookDatabase::removeForeignSchema(const QString &filePath, const QString &copyPath)
{
    return repairApart(filePath, QStringLiteral("foreign"), [&copyPath](const QSqlDatabase &database, SqlTransaction &transaction) {
        return removeForeignSchemaOn(database, transaction, copyPath);
    });
}

Result<QStringList> NotebookDatabase::removeForeignSchemaOn(const QSqlDatabase &database, SqlTransaction &transaction,
                                                            const QString &copyPath)
{
    // Dropping runs nothing, and the rows are copied once the store's own
    // triggers are gone.
    sqlite3 *handle = SqlStatement::handle(database);
    SchemaInfo info;
    if (std::optional<OpenFailure> problem = readSchema(database, info))
        return problem->error;
    if (std::optional<OpenFailure> problem = missingSchemaPart(info))
        return problem->error;
    const QStringList parts = describeForeignParts(info);
    if (parts.size() > maxForeignParts)
        return Error{QStringLiteral("The store holds %1 parts Quillstead did not make, too many to remove.").arg(parts.size())};
    if (Status copied = copyStore(handle, copyPath); !copied)
        return copied.error();

    const auto run = [&database](const QString &sql) -> Status {
        SqlStatement statement(database, sql);
        return statement.exec();
    };
    // Triggers and views first, as they name tables; a virtual table
    // before the tables that keep its content, which go with it.
    const auto rank = [](const SchemaObject &object) {
        if (object.type == QLatin1String("table"))
            return object.sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive) ? 2 : 3;
        return object.type == QLatin1String("trigger") ? 0 : object.type == QLatin1String("view") ? 1 : 4;
    };
    QList<SchemaObject> foreign = info.foreign;
    std::stable_sort(foreign.begin(), foreign.end(),
                     [&rank](const SchemaObject &a, const SchemaObject &b) { return rank(a) < rank(b); });
    for (const SchemaObject &object : std::as_const(foreign)) {
        // An index or a table's content may already have gone with its table.
        if (Status dropped = run(QStringLiteral("DROP %1 IF EXISTS %2").arg(object.type.toUpper(), quotedName(object.name)));
            !dropped)
            return dropped.error();
    }
    // A table of the app's defined otherwise (a constraint that replaces
    // rows, a column type that changes values…) is made again as the app
    // makes it, with its rows, each at its rowid; its indexes follow when
    // the store opens.
    for (const auto &entity : QuillsteadCoreDataModel::make()) {
        if (!info.redefinedTables.contains(entity.name))
            continue;
        const QString earlier = quotedName(entity.name + QStringLiteral("_replaced"));
        // A column it lacks takes the record's default where there is one.
        QStringList columns;
        QStringList values;
        for (const auto &attribute : entity.attributes) {
            const bool kept = info.columns.value(entity.name).contains(attribute.name);
            if (!kept && attribute.addedDefault.isEmpty())
                continue;
            columns.append(attribute.name);
            values.append(kept ? attribute.name : attribute.addedDefault);
        }
        if (Status renamed = run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(entity.name, earlier)); !renamed)
            return renamed.error();
        // A table without rowids has no order of its own to keep.
        if (SqlStatement rowids(database, QStringLiteral("SELECT rowid FROM %1").arg(earlier)); rowids.isPrepared()) {
            columns.prepend(QStringLiteral("rowid"));
            values.prepend(QStringLiteral("rowid"));
        }
        for (const QString &statement :
             {createTableStatement(entity),
              QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                  .arg(entity.name, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), earlier),
              QStringLiteral("DROP TABLE %1").arg(earlier)}) {
            if (Status ran = run(statement); !ran)
                return ran.error();
        }
    }
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return parts;
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::inspect(const QString &filePath, const Reads &reads)
{
    const QString name = nextConnectionName() + QStringLiteral(".inspect");
    std::optional<OpenFailure> problem;
    {
        QSqlDatabase database = addConnection(name);
        problem = openConnection(database, filePath, QStringLiteral("QSQLITE_OPEN_READONLY;") + busyTimeoutOption());
        SchemaInfo info;
        {
            // The check walks the file in one step, right after its statement's
            // first jump: a look at every step sees a cancel that came just
            // before the statement began, which forgot the interrupt.
            const StoreReadCancellation::Watch watch(reads, problem ? nullptr : SqlStatement::handle(database), 1);
            if (!problem)
                problem = readSchema(database, info);
            // One holding parts the app did not make is checked again once they are gone.
            if (!problem)
                problem = integrityProblem(database, foreignSchemaPart(info) ? IndexComparison::skipped
                                                                             : IndexComparison::compared);
            if (!problem)
                problem = missingSchemaPart(info);
        }
        // A check stopped part way may have seen anything: it says nothing of the store.
        if (reads->isCancelled())
            problem = OpenFailure{FailureKind::Other, Error{QStringLiteral("The store's check was stopped.")}, SQLITE_INTERRUPT};
        database.close();
        // Nothing is written to a store holding parts the app did not make
        // before they are gone (open() and the move apart find them).
        if (!problem && !info.tables.isEmpty() && !hasReadAheadIndexes(info) && !foreignSchemaPart(info))
            addReadAheadIndexes(filePath, reads);
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::integrityProblem(const QSqlDatabase &database,
                                                                                IndexComparison indexes,
                                                                                QStringList *mismatchedIndexes)
{
    // The whole check compares every index with its table: a store whose
    // indexes lie shows wrong notes through them. It computes each index's
    // expressions, which for an index the app did not make may fail.
    SqlStatement check(database, indexes == IndexComparison::compared ? QStringLiteral("PRAGMA integrity_check")
                                                                     : QStringLiteral("PRAGMA quick_check"));
    // A part so damaged that the check cannot walk it stops the check.
    const auto stopped = [&check] {
        std::optional<OpenFailure> stop = failure(check);
        if (stop->kind == FailureKind::Unloadable)
            stop->error.message = QStringLiteral("The store is damaged: %1").arg(check.error().message);
        return stop;
    };
    if (!check.exec())
        return stopped();
    QStringList findings;
    while (check.next())
        findings.append(check.text(0));
    if (check.failed())
        return stopped();
    if (findings == QStringList{QStringLiteral("ok")})
        return std::nullopt;
    // What SQLite says of an index whose entries and rows differ, and of nothing else.
    static const QRegularExpression indexFinding(
        QStringLiteral("^(?:row -?\\d+ missing from|wrong # of entries in|non-unique entry in) index (.+)$"));
    QStringList mismatched;
    for (const QString &finding : std::as_const(findings)) {
        const QRegularExpressionMatch match = indexFinding.match(finding);
        if (!match.hasMatch())
            return OpenFailure{FailureKind::Unloadable, Error{QStringLiteral("The store is damaged: %1").arg(finding)},
                               SQLITE_CORRUPT};
        const QString index = QStringLiteral("index “%1”").arg(match.captured(1));
        if (!mismatched.contains(index))
            mismatched.append(index);
    }
    if (mismatched.isEmpty())
        return OpenFailure{FailureKind::Unloadable, Error{QStringLiteral("The store is damaged.")}, SQLITE_CORRUPT};
    if (mismatchedIndexes)
        *mismatchedIndexes = mismatched;
    return OpenFailure{FailureKind::MismatchedIndexes,
                       Error{QStringLiteral("The store's indexes don't match its notes: %1.")
                                 .arg(mismatched.join(QStringLiteral(", ")))},
                       SQLITE_CORRUPT};
}

Result<QStringList> NotebookDatabase::rebuildIndexes(const QString &filePath, const QString &copyPath)
{
    return repairApart(filePath, QStringLiteral("reindex"), [&copyPath](const QSqlDatabase &database, SqlTransaction &transaction) {
        return rebuildIndexesOn(database, transaction, copyPath);
    });
}

Result<QStringList> NotebookDatabase::rebuildIndexesOn(const QSqlDatabase &database, SqlTransaction &transaction,
                                                       const QString &copyPath)
{
    sqlite3 *handle = SqlStatement::handle(database);
    QStringList indexes;
    const std::optional<OpenFailure> found = integrityProblem(database, IndexComparison::compared, &indexes);
    if (!found)
        return Error{QStringLiteral("The store's indexes match its notes: there was nothing to rebuild.")};
    if (found->kind != FailureKind::MismatchedIndexes)
        return found->error;
    if (Status copied = copyStore(handle, copyPath); !copied)
        return copied.error();
    SqlStatement reindex(database, QStringLiteral("REINDEX"));
    if (Status rebuilt = reindex.exec(); !rebuilt)
        return rebuilt.error();
    if (const std::optional<OpenFailure> left = integrityProblem(database, IndexComparison::compared))
        return Error{QStringLiteral("Its indexes were rebuilt, and still: %1").arg(left->error.message)};
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return indexes;
}

void NotebookDatabase::addReadAheadIndexes(const QString &filePath, const Reads &reads)
{
    // Built once, on a store made before them, here rather than on the main
    // thread: on a large store that reads every note's row. Only a store in
    // WAL mode without a crash's journal is written here, so the main
    // thread's reads go on meanwhile; otherwise the store opens without them.
    if (QFileInfo::exists(filePath + QStringLiteral("-journal")))
        return;
    const QString name = nextConnectionName() + QStringLiteral(".indexes");
    {
        QSqlDatabase database = addConnection(name);
        if (!openConnection(database, filePath, busyTimeoutOption())) {
            // Stopped part way, the rollback leaves the store as it was.
            const StoreReadCancellation::Watch watch(reads, SqlStatement::handle(database));
            SqlStatement mode(database, QStringLiteral("PRAGMA journal_mode"));
            const bool wal = mode.exec() && mode.next() && mode.value(0).toString() == QLatin1String("wal");
            mode.reset();
            if (wal) {
                SqlTransaction transaction(database, SqlTransaction::Mode::Write);
                bool built = transaction.isActive();
                for (const QString &statement : readAheadIndexStatements(QuillsteadCoreDataModel::make().at(1))) {
                    SqlStatement create(database, statement);
                    built = built && create.exec();
                }
                // Anything failed: the rollback leaves the store as it was, and
                // the next check tries again.
                if (built)
                    static_cast<void>(transaction.commit());
            }
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::prepareSchema(const QSqlDatabase &database)
{
    SchemaInfo info;
    if (auto problem = readSchema(database, info))
        return problem;
    if (auto problem = missingSchemaPart(info))
        return problem;

    const auto run = [&database](const QString &sql) -> std::optional<OpenFailure> {
        SqlStatement statement(database, sql);
        if (!statement.exec())
            return failure(statement);
        return std::nullopt;
    };
    if (auto problem = run(QStringLiteral("PRAGMA journal_mode = WAL")))
        return problem;
    if (auto problem = run(QStringLiteral("PRAGMA synchronous = FULL")))
        return problem;

    SqlTransaction transaction(database, SqlTransaction::Mode::Write);
    if (!transaction.isActive())
        return failure(transaction.resultCode(), transaction.begun().error());

    const bool fresh = info.tables.isEmpty();
    for (const auto &entity : QuillsteadCoreDataModel::make()) {
        if (fresh) {
            if (auto problem = run(createTableStatement(entity)))
                return problem;
            continue;
        }
        const QSet<QString> columns = info.columns.value(entity.name);
        for (const auto &attribute : entity.attributes) {
            if (columns.contains(attribute.name))
                continue;
            // Lightweight migration: an optional attribute added by a later build.
            if (auto problem = run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(entity.name, addedColumnDefinition(attribute))))
                return problem;
        }
    }

    for (const auto &entity : QuillsteadCoreDataModel::make()) {
        if (auto problem = run(idIndexStatement(entity.name)))
            return problem;
    }
    // Built once when a store made before them opens; older builds keep them up to date too.
    for (const QString &statement : outlineIndexStatements(QuillsteadCoreDataModel::make().at(1))) {
        if (auto problem = run(statement))
            return problem;
    }
    // A store made before these gets them from its check (see inspect()).
    if (fresh) {
        for (const QString &statement : readAheadIndexStatements(QuillsteadCoreDataModel::make().at(1))) {
            if (auto problem = run(statement))
                return problem;
        }
    }

    SqlStatement version(database, QStringLiteral("PRAGMA user_version"));
    if (!version.exec() || !version.next())
        return failure(version);
    const int stored = version.value(0).toInt();
    version.reset();
    if (stored < QuillsteadCoreDataModel::schemaVersion) {
        if (auto problem = run(QStringLiteral("PRAGMA user_version = %1").arg(QuillsteadCoreDataModel::schemaVersion)))
            return problem;
    }

    if (Status committed = transaction.commit(); !committed)
        return failure(transaction.resultCode(), committed.error());
    return std::nullopt;
}

void NotebookDatabase::prepare(std::unique_ptr<SqlStatement> &statement, const QString &sql)
{
    statement = std::make_unique<SqlStatement>(m_database, sql);
    m_statements.push_back(&statement);
}

Status NotebookDatabase::prepareStatements(const QHash<QString, QSet<QString>> *storedColumns)
{
    // An optional attribute an earlier store lacks (one opened only to read,
    // which gains nothing) reads as no value; such a store takes no write.
    QList<QuillsteadCoreDataModel::Entity> entities = QuillsteadCoreDataModel::make();
    m_writable = true;
    if (storedColumns) {
        for (auto &entity : entities) {
            for (auto &attribute : entity.attributes) {
                if (!attribute.required && !storedColumns->value(entity.name).contains(attribute.name)) {
                    attribute.name = QStringLiteral("NULL");
                    m_writable = false;
                }
            }
        }
    }
    m_statements.clear();
    const auto setUp = [this](auto &table, const QuillsteadCoreDataModel::Entity &entity) {
        table.name = entity.name;
        const QStringList names = columnNames(entity);
        QStringList placeholders;
        QStringList assignments;
        for (const QString &column : names) {
            placeholders.append(QStringLiteral("?"));
            assignments.append(column + QStringLiteral(" = ?"));
        }
        const QString columns = names.join(QStringLiteral(", "));
        if (m_writable) {
            prepare(table.insert, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(entity.name, columns, placeholders.join(QStringLiteral(", "))));
            prepare(table.update, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                        .arg(entity.name, assignments.join(QStringLiteral(", "))));
            prepare(table.remove, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(entity.name));
        }
        prepare(table.selectAll, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(columns, entity.name));
        // The attributes every record needs, but a note's body, whose type
        // alone would make SQLite read every row: the last read knows it.
        // Without an order, the notes' are read from the outline index alone;
        // in store order, the dates after a long body would be reached
        // through all its overflow pages.
        const bool notes = entity.name == QLatin1String(QuillsteadCoreDataModel::noteEntityName);
        QStringList required;
        for (int i = 0; i < entity.attributes.size(); ++i) {
            if (entity.attributes.at(i).required)
                required.append(notes && i == NotebookRowCodec::noteBodyAttribute ? QStringLiteral("''")
                                                                                   : entity.attributes.at(i).name);
        }
        prepare(table.selectIds, QStringLiteral("SELECT rowid, %1 FROM %2").arg(required.join(QStringLiteral(", ")), entity.name));
    };
    setUp(m_folders, entities.at(0));
    setUp(m_notes, entities.at(1));

    // The outline comes without an order, so SQLite can answer it from the
    // outline index alone; the rows are put in store order after reading.
    const QuillsteadCoreDataModel::Entity &notes = entities.at(1);
    const OutlineSql outline = outlineSql(notes);
    QStringList outlineColumns;
    QStringList outlineAssignments;
    QStringList contentColumns;
    QStringList contentTypes;
    m_notesTable = notes.name.toUtf8();
    m_noteColumns.clear();
    for (int i = 0; i < notes.attributes.size(); ++i) {
        const QString &name = notes.attributes.at(i).name;
        const bool content = NotebookRowCodec::isNoteContentAttribute(i);
        if (i == NotebookRowCodec::noteBodyAttribute)
            outlineColumns.append(QStringLiteral("''"));
        else
            outlineColumns.append(content ? QStringLiteral("NULL") : name);
        if (!content)
            outlineAssignments.append(name + QStringLiteral(" = ?"));
        contentColumns.append(content ? name : QStringLiteral("NULL"));
        contentTypes.append(content ? QStringLiteral("typeof(%1)").arg(name) : QStringLiteral("NULL"));
        m_noteColumns.push_back(name.toUtf8());
    }
    prepare(m_selectNoteOutlines, QStringLiteral("SELECT rowid, %1 FROM %2").arg(outlineColumns.join(QStringLiteral(", ")), notes.name));
    prepare(m_selectOutlineContent, QStringLiteral("SELECT rowid, %1, %2 FROM %3 WHERE %4")
                .arg(outline.body, outline.embeddedFile, notes.name, outline.needsContent));
    if (m_writable)
        prepare(m_updateNoteOutline, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                    .arg(notes.name, outlineAssignments.join(QStringLiteral(", "))));
    prepare(m_selectNoteContent, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                .arg(contentColumns.join(QStringLiteral(", ")), notes.name));
    // typeof() reads a value's type from the row's header, not the value.
    prepare(m_selectNoteContentTypes, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                .arg(contentTypes.join(QStringLiteral(", ")), notes.name));
    prepare(m_pageCount, QStringLiteral("PRAGMA page_count"));
    prepare(m_pageSize, QStringLiteral("PRAGMA page_size"));
    prepare(m_selectNoteOutlineByRow, QStringLiteral("SELECT rowid, %1, %2, %3, %4 FROM %5 WHERE rowid = ?")
                .arg(outlineColumns.join(QStringLiteral(", ")), outline.body, outline.embeddedFile,
                     outline.needsContent, notes.name));
    // The row a save would update: the last of any that share the id.
    prepare(m_selectNoteRowByID, QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ? ORDER BY rowid DESC LIMIT 1")
                .arg(notes.name, notes.attributes.at(0).name));
    // A container's notes and the pinned ones, most recently updated first,
    // and how many there are up to a bound: each walks its index only.
    const QString updated = notes.attributes.at(NotebookRowCodec::noteUpdatedAttribute).name;
    const QString inContainer = QStringLiteral("FROM %1 WHERE %2 = ? ORDER BY %3 DESC, rowid LIMIT ?")
                                    .arg(notes.name, notes.attributes.at(NotebookRowCodec::noteFolderAttribute).name, updated);
    const QString pinned = QStringLiteral("FROM %1 WHERE %2 ORDER BY %3 DESC, rowid LIMIT ?")
                               .arg(notes.name, pinnedCondition(notes), updated);
    prepare(m_selectContainerRows, QStringLiteral("SELECT rowid ") + inContainer);
    prepare(m_selectPinnedRows, QStringLiteral("SELECT rowid ") + pinned);
    prepare(m_countContainerRows, QStringLiteral("SELECT count(*) FROM (SELECT 1 %1)").arg(inContainer));
    prepare(m_countPinnedRows, QStringLiteral("SELECT count(*) FROM (SELECT 1 %1)").arg(pinned));
    prepare(m_countContainerRowsBesides, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND %3 NOT IN (SELECT value FROM json_each(?))")
                .arg(notes.name, notes.attributes.at(NotebookRowCodec::noteFolderAttribute).name,
                     notes.attributes.at(0).name));
    prepare(m_selectBodyPrefixes, bodyPrefixesStatement());
    prepare(m_selectBodyPrefix, QStringLiteral("SELECT substr(%1, 1, ?) FROM %2 WHERE rowid = ? AND typeof(%1) = 'text'")
                .arg(notes.attributes.at(NotebookRowCodec::noteBodyAttribute).name, notes.name));

    const QuillsteadCoreDataModel::Entity &meta = entities.at(2);
    const QString layout = meta.attributes.at(1).name;
    prepare(m_selectMeta, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE id = ? ORDER BY rowid LIMIT 1").arg(layout, meta.name));
    if (m_writable) {
        prepare(m_insertMeta, QStringLiteral("INSERT INTO %1 (id, %2) VALUES (?, ?)").arg(meta.name, layout));
        prepare(m_updateMeta, QStringLiteral("UPDATE %1 SET id = ?, %2 = ? WHERE rowid = ?").arg(meta.name, layout));
    }
    prepare(m_dataVersion, QStringLiteral("PRAGMA data_version"));
    const bool prepared = std::all_of(m_statements.cbegin(), m_statements.cend(),
                                      [](const std::unique_ptr<SqlStatement> *statement) { return (*statement)->isPrepared(); });
    if (!prepared)
        return Error{QStringLiteral("The store's statements couldn't be prepared.")};
    // A store in another encoding holds its texts in bytes a read in place can't give.
    SqlStatement encoding(m_database, QStringLiteral("PRAGMA encoding"));
    m_contentReadInPlace = encoding.exec() && encoding.next() && encoding.type(0) == SqlStatement::Type::text
        && encoding.utf8(0) == "UTF-8";
    return {};
}

void NotebookDatabase::close()
{
    if (m_reads)
        m_reads->cancel();
    if (m_restReads)
        m_restReads->cancel();
    // Each statement is finalized, or the connection would not close.
    for (std::unique_ptr<SqlStatement> *statement : m_statements)
        statement->reset();
    m_statements.clear();
    // Waits for a check still running, and for notes still read apart, to stop.
    m_pendingVerdict = {};
    m_restOfOutline = {};
    m_preloadedHead.reset();
    m_preloadedOutline.reset();
    // Waits for a read still running on its own connection to stop.
    m_bodyPrefixPrefetch.reset();
    m_contentReadAhead.reset();
    m_reads.reset();
    m_restReads.reset();
    m_folders.index.clear();
    m_notes.index.clear();
    invalidateIndex();
    m_open = false;
    if (m_connectionName.isEmpty())
        return;
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

Result<qint64> NotebookDatabase::dataVersion()
{
    if (Status ran = m_dataVersion->exec(); !ran)
        return ran.error();
    if (!m_dataVersion->next()) {
        const Error error = m_dataVersion->error();
        m_dataVersion->reset();
        return error;
    }
    const qint64 version = m_dataVersion->value(0).toLongLong();
    m_dataVersion->reset();
    return version;
}

void NotebookDatabase::invalidateIndex()
{
    m_indexValid = false;
    m_meta = MetaRow{};
}

template <typename Record>
Status NotebookDatabase::rebuildIndex(Table<Record> &table)
{
    table.index.clear();
    table.known.clear();
    if (Status ran = table.selectIds->exec(); !ran)
        return ran;
    // A row the last read could not map, or whose required attributes do
    // not read, is left out, as a read leaves it out. Of rows that share an
    // id, the last in store order is the one saves update.
    const StatementColumns column(*table.selectIds, 1);
    while (table.selectIds->next()) {
        const qint64 rowid = table.selectIds->integer(0);
        if (table.unreadable.contains(rowid) || RowTraits<Record>::unreadableAttribute(column) >= 0)
            continue;
        const QString id = table.selectIds->text(1);
        if (const auto found = table.index.constFind(id); found == table.index.cend() || found->rowid < rowid)
            table.index.insert(id, IndexedRow{rowid, -1});
    }
    const bool failed = table.selectIds->failed();
    const Error error = table.selectIds->error();
    table.selectIds->reset();
    if (failed)
        return error;
    return {};
}

Status NotebookDatabase::ensureIndex()
{
    auto version = dataVersion();
    if (!version)
        return version.error();
    if (m_indexValid && *version == m_indexDataVersion)
        return {};

    invalidateIndex();
    if (Status built = rebuildIndex(m_folders); !built)
        return built;
    if (Status built = rebuildIndex(m_notes); !built)
        return built;
    m_selectMeta->bind(0, metaKey);
    if (Status ran = m_selectMeta->exec(); !ran)
        return ran;
    if (m_selectMeta->next())
        m_meta.rowid = m_selectMeta->value(0).toLongLong();
    m_selectMeta->reset();
    m_indexValid = true;
    m_indexDataVersion = *version;
    return {};
}

template <typename Record>
QList<Record> NotebookDatabase::readTable(Table<Record> &table, SqlStatement &select, bool *ok,
                                          bool (*before)(const Record &, const Record &),
                                          QList<UnreadableStoredRow> &unreadable,
                                          const QHash<qint64, OutlineContent> *outlineContent,
                                          const StoreReadCancellation *reads)
{
    QList<Record> records;
    table.index.clear();
    table.known.clear();
    if (!select.exec()) {
        *ok = false;
        return records;
    }
    // Records go straight into their list, sized up front, and are put in
    // order there: a read in a new process pays more for every fresh page it
    // touches than for the rows themselves, so nothing large is copied or
    // grown step by step.
    struct Key {
        qint64 rowid = 0;
        std::optional<QString> id;
        qsizetype record = -1;
    };
    records.reserve(rowCountHint(table));
    LargePages::advise(records.data(), size_t(records.capacity()) * sizeof(Record));
    std::vector<Key> keys;
    keys.reserve(size_t(records.capacity()));
    SqlStatement &statement = select;
    const StatementColumns column(statement, 1);
    NotebookRowCodec::TagListCache tags;
    table.unreadable.clear();
    while (statement.next()) {
        Key key;
        key.rowid = statement.integer(0);
        std::optional<Record> record = RowTraits<Record>::map(column, tags);
        int missingAttribute = -1;
        if (!record)
            missingAttribute = RowTraits<Record>::unreadableAttribute(column);
        if constexpr (std::is_same_v<Record, NoteRecord>) {
            if (record && &select == m_selectNoteOutlines.get())
                record->contentLoaded = false;
            // The content an outline row keeps stands in for the statement's blanks.
            if (record && outlineContent) {
                const auto found = outlineContent->constFind(key.rowid);
                if (found != outlineContent->cend() && !keepOutlineContent(*record, *found)) {
                    record.reset();
                    missingAttribute = NotebookRowCodec::noteBodyAttribute;
                }
            }
        }
        if (record) {
            key.record = records.size();
            records.append(std::move(*record));
            if (statement.type(1) == SqlStatement::Type::text)
                key.id = statement.text(1);
        } else {
            table.unreadable.insert(key.rowid);
            unreadable.append(unreadableRow<Record>(column, key.rowid, missingAttribute));
        }
        keys.push_back(std::move(key));
    }
    if (statement.failed())
        *ok = false;
    statement.reset();
    if (reads && reads->isCancelled()) {
        *ok = false;
        return {};
    }
    // Store order, as for the records.
    std::sort(unreadable.begin(), unreadable.end(), [](const UnreadableStoredRow &a, const UnreadableStoredRow &b) {
        return a.kind != b.kind ? a.kind < b.kind : a.row < b.row;
    });

    // Store order, then the caller's order with ties kept in store order; the
    // outline arrives in the outline index's order.
    const auto byRowid = [](const Key &a, const Key &b) { return a.rowid < b.rowid; };
    if (!std::is_sorted(keys.cbegin(), keys.cend(), byRowid))
        std::sort(keys.begin(), keys.end(), byRowid);
    std::vector<qsizetype> order;
    order.reserve(size_t(records.size()));
    for (const Key &key : keys) {
        if (key.record >= 0)
            order.push_back(key.record);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&records, before](qsizetype a, qsizetype b) { return before(records.at(a), records.at(b)); });
    std::vector<qsizetype> target(size_t(records.size()));
    for (size_t position = 0; position < order.size(); ++position)
        target[size_t(order[position])] = qsizetype(position);
    for (Key &key : keys) {
        if (key.record >= 0)
            key.record = target[size_t(key.record)];
    }
    // Each record swaps straight into its place, one cycle at a time.
    for (size_t i = 0; i < target.size(); ++i) {
        while (size_t(target[i]) != i) {
            const size_t j = size_t(target[i]);
            std::swap(records[qsizetype(i)], records[qsizetype(j)]);
            std::swap(target[i], target[j]);
        }
    }
    table.index.reserve(qsizetype(keys.size()));
    // A later row with the same id text is the one saves update; an
    // unreadable row is none of theirs.
    for (const Key &key : keys) {
        if (key.id)
            table.index.insert(*key.id, IndexedRow{key.rowid, key.record});
    }
    table.known = records;
    return records;
}

template <typename Record>
qsizetype NotebookDatabase::rowCountHint(const Table<Record> &table) const
{
    // The last read's size, or before any read the largest rowid: found in a
    // few page reads, and never below the row count, as deleted rows only
    // leave gaps. Capped, since an explicit rowid can be anything.
    if (!table.index.isEmpty())
        return table.index.size();
    SqlStatement largest(m_database, QStringLiteral("SELECT max(rowid) FROM %1").arg(table.name));
    if (!largest.exec() || !largest.next())
        return 0;
    constexpr qint64 cap = 1 << 17;
    return qsizetype(std::clamp<qint64>(largest.value(0).toLongLong(), 0, cap));
}

bool NotebookDatabase::keepOutlineContent(NoteRecord &note, const OutlineContent &content)
{
    std::optional<QString> body = NotebookRowCodec::decodeText(content.body);
    if (!body)
        return false;
    note.body = std::move(*body);
    note.embeddedFilePayload = NotebookRowCodec::decodeBytes(content.embeddedFile);
    return true;
}

bool NotebookDatabase::readOutlineContent(QHash<qint64, OutlineContent> &kept)
{
    SqlStatement &select = *m_selectOutlineContent;
    if (!select.exec())
        return false;
    while (select.next())
        kept.insert(select.value(0).toLongLong(), OutlineContent{select.value(1), select.value(2)});
    const bool read = !select.failed();
    select.reset();
    return read;
}

NotebookDatabase::Contents NotebookDatabase::readAll(NoteContent noteContent)
{
    assertMainThread();
    if (!m_open)
        return {};
    settleRestOfOutline();
    if (std::optional<Contents> preloaded = std::exchange(m_preloadedOutline, std::nullopt)) {
        if (noteContent == NoteContent::leftOut && m_indexValid) {
            const auto version = dataVersion();
            if (version && *version == m_indexDataVersion)
                return std::move(*preloaded);
        }
    }
    return readContents(noteContent);
}

NotebookDatabase::Contents NotebookDatabase::readContents(NoteContent noteContent, const StoreReadCancellation *reads)
{
    Contents contents;
    invalidateIndex();
    SqlTransaction transaction(m_database, SqlTransaction::Mode::Read);
    const auto version = dataVersion();
    bool complete = transaction.isActive() && version.ok();
    // An interrupted statement ends its own part only. Going on would sort and
    // index what was read, then read and parse the layout, which at a million
    // notes is tens of megabytes: seconds a closing store would wait for.
    const auto stopped = [&] {
        if (!reads || !reads->isCancelled())
            return false;
        invalidateIndex();
        contents = {};
        return true;
    };
    contents.folders = readTable<FolderRecord>(m_folders, *m_folders.selectAll, &complete, folderBefore,
                                               contents.unreadable);
    if (stopped())
        return contents;
    if (noteContent == NoteContent::included) {
        contents.notes = readTable<NoteRecord>(m_notes, *m_notes.selectAll, &complete, noteBefore, contents.unreadable,
                                               nullptr, reads);
    } else {
        QHash<qint64, OutlineContent> kept;
        if (!readOutlineContent(kept))
            complete = false;
        if (stopped())
            return contents;
        contents.notes = readTable<NoteRecord>(m_notes, *m_selectNoteOutlines, &complete, noteBefore, contents.unreadable,
                                               &kept, reads);
    }
    if (stopped())
        return contents;

    complete = readMeta(contents) && complete;

    if (complete && transaction.commit()) {
        m_indexValid = true;
        m_indexDataVersion = *version;
    } else {
        invalidateIndex();
    }
    return contents;
}

bool NotebookDatabase::readMeta(Contents &contents)
{
    m_selectMeta->bind(0, metaKey);
    const bool read = m_selectMeta->exec().ok();
    if (read && m_selectMeta->next()) {
        m_meta.rowid = m_selectMeta->value(0).toLongLong();
        m_meta.layoutJSON = NotebookRowCodec::decodeBytes(m_selectMeta->value(1));
        m_meta.contentKnown = true;
        if (m_meta.layoutJSON && !m_meta.layoutJSON->isEmpty()) {
            if (auto layout = BinderLayoutSnapshot::decode(*m_meta.layoutJSON))
                contents.layout = std::move(layout).value();
        }
    }
    m_selectMeta->reset();
    return read;
}

Result<std::optional<qint64>> NotebookDatabase::storedNoteRow(const QUuid &id)
{
    // Reading one note needs no index of every row: without a current one
    // (the notes still arriving, another connection's commit) it is looked up.
    if (m_indexValid) {
        const auto version = dataVersion();
        if (!version)
            return version.error();
        if (*version == m_indexDataVersion) {
            const auto found = m_notes.index.constFind(JsonCodec::uuidString(id));
            if (found == m_notes.index.cend())
                return std::optional<qint64>();
            return std::optional<qint64>(found->rowid);
        }
    }
    SqlStatement &select = *m_selectNoteRowByID;
    select.bind(0, JsonCodec::uuidString(id));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    std::optional<qint64> row;
    if (select.next())
        row = select.integer(0);
    const bool failed = select.failed();
    const Error error = failed ? select.error() : Error{};
    select.reset();
    if (failed)
        return error;
    return row;
}

Status NotebookDatabase::readNoteContent(NoteRecord &note, std::optional<qsizetype> editableCharacters)
{
    assertMainThread();
    if (!m_open)
        return Error{QStringLiteral("The notebook store isn't open.")};
    if (m_contentReadAhead) {
        if (const auto version = dataVersion(); version && m_contentReadAhead->take(note, editableCharacters, *version))
            return {};
    }
    return readNoteContentHere(note, editableCharacters);
}

void NotebookDatabase::readNoteContentAhead(const QUuid &id, std::optional<qsizetype> editableCharacters)
{
    assertMainThread();
    const auto version = m_open ? dataVersion() : Result<qint64>(Error{});
    if (!version)
        return;
    if (!m_contentReadAhead) {
        m_contentReadAhead = std::make_unique<NoteContentReadAhead>(
            [filePath = m_filePath](const QUuid &note, std::optional<qsizetype> editable, const Reads &reads) {
                return readNoteContentApart(filePath, note, editable, reads);
            });
    }
    m_contentReadAhead->start(id, editableCharacters, *version);
}

Result<NoteRecord> NotebookDatabase::readNoteContentApart(const QString &filePath, const QUuid &id,
                                                          std::optional<qsizetype> editableCharacters, const Reads &reads)
{
    NotebookDatabase reader(filePath);
    if (const std::optional<OpenFailure> failed = reader.openReadOnlyConnection())
        return failed->error;
    NoteRecord note;
    note.id = id;
    Status read;
    {
        const StoreReadCancellation::Watch watch(reads, SqlStatement::handle(reader.m_database));
        read = reader.readNoteContentHere(note, editableCharacters, reads.get());
    }
    if (!read)
        return read.error();
    if (reads->isCancelled())
        return Error{QStringLiteral("The read was stopped.")};
    return note;
}

Status NotebookDatabase::readNoteContentHere(NoteRecord &note, std::optional<qsizetype> editableCharacters,
                                             const StoreReadCancellation *reads)
{
    SqlTransaction transaction(m_database, SqlTransaction::Mode::Read);
    if (!transaction.isActive())
        return Error{QStringLiteral("The notebook store couldn't be read.")};
    const Result<std::optional<qint64>> row = storedNoteRow(note.id);
    if (!row)
        return row.error();
    if (!*row)
        return Error{QStringLiteral("The note is no longer in the store.")};
    if (editableCharacters) {
        if (std::optional<QString> beginning = cutBodyAt(**row, *editableCharacters)) {
            note.unloadContent();
            note.body = std::move(*beginning);
            note.bodyCut = true;
            return {};
        }
    }
    return readNoteContentAt(**row, note, reads);
}

Status NotebookDatabase::readNoteContentAt(qint64 row, NoteRecord &note, const StoreReadCancellation *reads)
{
    if (m_contentReadInPlace) {
        if (std::optional<Status> read = readNoteContentInPlace(row, note, reads))
            return *read;
    }
    SqlStatement &select = *m_selectNoteContent;
    select.bind(0, row);
    if (Status ran = select.exec(); !ran)
        return ran;
    NoteRecord loaded = note;
    const bool read = select.next()
        && NotebookRowCodec::mapNoteContent(StatementColumns(select, 0), loaded);
    const Error error = select.failed() ? select.error() : Error{QStringLiteral("The note's stored content can't be read.")};
    select.reset();
    if (!read)
        return error;
    loaded.bodyCut = false;
    note = std::move(loaded);
    return {};
}

std::optional<Status> NotebookDatabase::readNoteContentInPlace(qint64 row, NoteRecord &note,
                                                              const StoreReadCancellation *reads)
{
    using Type = NotebookRowCodec::ColumnReader::Type;
    const auto integerOf = [](SqlStatement &statement) -> std::optional<qint64> {
        std::optional<qint64> value;
        if (statement.exec() && statement.next() && statement.type(0) == SqlStatement::Type::integer)
            value = statement.integer(0);
        statement.reset();
        return value;
    };
    const std::optional<qint64> pages = integerOf(*m_pageCount);
    const std::optional<qint64> pageSize = integerOf(*m_pageSize);
    SqlStatement &select = *m_selectNoteContentTypes;
    select.bind(0, row);
    std::vector<Type> types;
    if (select.exec() && select.next()) {
        static const QHash<QByteArray, Type> named{{"integer", Type::integer}, {"real", Type::real},
                                                   {"text", Type::text}, {"blob", Type::blob}};
        for (std::size_t column = 0; column < m_noteColumns.size(); ++column)
            types.push_back(named.value(select.utf8(int(column)).toByteArray(), Type::null));
    }
    select.reset();
    // Anything unusual is read, and reported, as a row.
    if (types.empty() || !pages || !pageSize)
        return std::nullopt;
    const StoredValueColumns columns({SqlStatement::handle(m_database), m_notesTable, m_noteColumns, row,
                                      *pages * *pageSize, reads},
                                     std::move(types));
    NoteRecord loaded = note;
    const bool read = NotebookRowCodec::mapNoteContent(columns, loaded);
    if (columns.unavailable())
        return std::nullopt;
    if (columns.failure())
        return Status(*columns.failure());
    if (!read)
        return Status(Error{QStringLiteral("The note's stored content can't be read.")});
    loaded.bodyCut = false;
    note = std::move(loaded);
    return Status{};
}

std::optional<QString> NotebookDatabase::cutBodyAt(qint64 row, qsizetype editableCharacters)
{
    const QString body = QuillsteadCoreDataModel::make().at(1).attributes.at(NotebookRowCodec::noteBodyAttribute).name;
    // typeof() reads the row's header only, never the value.
    SqlStatement type(m_database, QStringLiteral("SELECT typeof(%1) = 'text' FROM %2 WHERE rowid = ?").arg(body, m_notes.name));
    type.bind(0, row);
    if (!type.exec() || !type.next() || type.integer(0) != 1)
        return std::nullopt;
    type.reset();
    sqlite3 *handle = SqlStatement::handle(m_database);
    sqlite3_blob *blob = nullptr;
    if (!handle
        || sqlite3_blob_open(handle, "main", m_notes.name.toUtf8().constData(), body.toUtf8().constData(), row, 0, &blob)
            != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return std::nullopt;
    }
    // A UTF-16 unit takes at most three bytes of UTF-8: a body of more bytes
    // than three per editable character surely holds more characters.
    const qint64 bytes = sqlite3_blob_bytes(blob);
    std::optional<QString> beginning;
    if (bytes / 3 > editableCharacters) {
        QByteArray head(qsizetype(std::min<qint64>(bytes, 3 * NoteRecord::cutBodyCharacters + 3)), Qt::Uninitialized);
        if (sqlite3_blob_read(blob, head.data(), int(head.size()), 0) == SQLITE_OK) {
            // The last character read may be cut in two: only whole ones are kept.
            QString text = QString::fromUtf8(head).left(NoteRecord::cutBodyCharacters);
            if (!text.isEmpty() && text.back().isHighSurrogate())
                text.chop(1);
            beginning = std::move(text);
        }
    }
    sqlite3_blob_close(blob);
    return beginning;
}

Result<QHash<UuidKey, QString>> NotebookDatabase::readBodyPrefixes(int length)
{
    assertMainThread();
    if (!m_open)
        return Error{QStringLiteral("The notebook store isn't open.")};
    if (std::optional<BodyPrefixPrefetch> prefetch = std::exchange(m_bodyPrefixPrefetch, std::nullopt)) {
        Result<QHash<UuidKey, QString>> read = prefetch->result.get();
        // Another connection's commit shows as a new data version.
        const auto version = dataVersion();
        if (read && !prefetch->stale && prefetch->length == length && version && *version == prefetch->dataVersion) {
            read->insert(prefetch->readHere);
            return read;
        }
    }
    SqlTransaction transaction(m_database, SqlTransaction::Mode::Read);
    if (!transaction.isActive())
        return Error{QStringLiteral("The notebook store couldn't be read.")};
    return collectBodyPrefixes(*m_selectBodyPrefixes, length);
}

Result<QString> NotebookDatabase::readBodyPrefix(const QUuid &id, int length)
{
    assertMainThread();
    if (!m_open)
        return Error{QStringLiteral("The notebook store isn't open.")};
    SqlTransaction transaction(m_database, SqlTransaction::Mode::Read);
    if (!transaction.isActive())
        return Error{QStringLiteral("The notebook store couldn't be read.")};
    const Result<std::optional<qint64>> row = storedNoteRow(id);
    if (!row)
        return row.error();
    if (!*row)
        return QString();
    SqlStatement &select = *m_selectBodyPrefix;
    select.bind(0, length);
    select.bind(1, **row);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    const QString prefix = select.next() ? select.text(0) : QString();
    const bool failed = select.failed();
    const Error error = failed ? select.error() : Error{};
    select.reset();
    if (failed)
        return error;
    return prefix;
}

void NotebookDatabase::prefetchBodyPrefixes(int length)
{
    assertMainThread();
    if (!m_open || m_bodyPrefixPrefetch)
        return;
    const auto version = dataVersion();
    if (!version)
        return;
    quint64 number = 0;
    std::future<Result<QHash<UuidKey, QString>>> read = readBodyPrefixesBeside(
        [filePath = m_filePath, length, reads = m_reads] { return readBodyPrefixesApart(filePath, length, reads); }, number);
    m_bodyPrefixPrefetch = BodyPrefixPrefetch{length, *version, false, std::move(read), {}, number};
}

bool NotebookDatabase::bodyPrefixesArrived(quint64 read)
{
    assertMainThread();
    if (!m_bodyPrefixPrefetch || m_bodyPrefixPrefetch->number != read)
        return false;
    m_bodyPrefixPrefetch->arrived = true;
    return true;
}

QString NotebookDatabase::bodyPrefixesStatement(bool withRowNumber)
{
    const auto notes = QuillsteadCoreDataModel::make().at(1);
    return QStringLiteral("SELECT %1%2, substr(%3, 1, ?) FROM %4 WHERE typeof(%3) = 'text'")
        .arg(withRowNumber ? QStringLiteral("rowid, ") : QString(), notes.attributes.at(0).name,
             notes.attributes.at(NotebookRowCodec::noteBodyAttribute).name, notes.name);
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::inspectThenReport(const QString &filePath,
                                                                                const std::function<void()> &verdictArrived,
                                                                                const Reads &reads)
{
    // The window is built meanwhile: the check takes what the main thread leaves.
    BackgroundPriority::applyToCurrentThread();
    std::optional<OpenFailure> problem = inspect(filePath, reads);
    if (!reads->isCancelled())
        verdictArrived();
    return problem;
}

Result<QHash<UuidKey, QString>> NotebookDatabase::inspectThenReadBodyPrefixes(const QString &filePath, int length,
                                                                            std::promise<std::optional<OpenFailure>> verdict,
                                                                            std::future<std::optional<qint64>> afterRow,
                                                                            const Reads &reads)
{
    std::optional<OpenFailure> problem = inspect(filePath, reads);
    const bool passed = !problem;
    verdict.set_value(std::move(problem));
    const std::optional<qint64> after = afterRow.get();
    if (!passed || !after)
        return Error{QStringLiteral("The notebook store couldn't be read.")};
    // The verdict is given: what is left is not on the way to the first window.
    BackgroundPriority::applyToCurrentThread();
    return readBodyPrefixesApart(filePath, length, reads, *after);
}

std::optional<qint64> NotebookDatabase::readBodyPrefixesUntil(const std::future<std::optional<OpenFailure>> &check,
                                                             int length, QHash<UuidKey, QString> &prefixes)
{
    // In row order, so that the rest is every row after the last one read.
    SqlStatement select(m_database, bodyPrefixesStatement(true) + QStringLiteral(" ORDER BY rowid"));
    select.bind(0, length);
    if (!select.exec())
        return std::nullopt;
    qint64 last = std::numeric_limits<qint64>::min();
    int sinceLooked = 0;
    while (select.next()) {
        last = select.integer(0);
        addBodyPrefix(select, 1, prefixes);
        if (++sinceLooked == 64) {
            sinceLooked = 0;
            if (check.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                break;
        }
    }
    if (select.failed())
        return std::nullopt;
    select.reset();
    return last;
}

void NotebookDatabase::addBodyPrefix(const SqlStatement &select, int idColumn, QHash<UuidKey, QString> &prefixes)
{
    // Read as the notes' own ids are: a row no note was read from has no preview to give.
    const std::optional<QUuid> id = JsonCodec::parseUuidUtf8(select.utf8(idColumn));
    if (id && !id->isNull())
        prefixes.insert(*id, select.text(idColumn + 1));
}

void NotebookDatabase::readApart(const QString &filePath, const QString &purpose, const Reads &reads,
                                 const std::function<void(const QSqlDatabase &)> &read)
{
    const QString name = nextConnectionName() + QLatin1Char('.') + purpose;
    {
        QSqlDatabase database = addConnection(name);
        if (!openConnection(database, filePath, QStringLiteral("QSQLITE_OPEN_READONLY;") + busyTimeoutOption())) {
            const StoreReadCancellation::Watch watch(reads, SqlStatement::handle(database));
            read(database);
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

Result<QHash<UuidKey, QString>> NotebookDatabase::readBodyPrefixesApart(const QString &filePath, int length,
                                                                         const Reads &reads, std::optional<qint64> afterRow)
{
    Result<QHash<UuidKey, QString>> result = Error{QStringLiteral("The notebook store couldn't be read.")};
    readApart(filePath, QStringLiteral("prefixes"), reads, [&](const QSqlDatabase &database) {
        SqlStatement select(database, bodyPrefixesStatement()
                                          + (afterRow ? QStringLiteral(" AND rowid > %1").arg(*afterRow) : QString()));
        result = collectBodyPrefixes(select, length);
    });
    return result;
}

Result<QList<NoteHeading>> NotebookDatabase::readNoteHeadingsApart(const QString &filePath, const Reads &reads)
{
    Result<QList<NoteHeading>> result = Error{QStringLiteral("The notebook store couldn't be read.")};
    readApart(filePath, QStringLiteral("headings"), reads, [&](const QSqlDatabase &database) {
        // Both statements read the same state of the store.
        SqlTransaction transaction(database, SqlTransaction::Mode::Read);
        if (transaction.isActive())
            result = readNoteHeadings(database);
    });
    if (reads->isCancelled())
        return Error{QStringLiteral("The read was stopped.")};
    return result;
}

Result<QList<NoteHeading>> NotebookDatabase::readNoteHeadings(const QSqlDatabase &database)
{
    const auto notes = QuillsteadCoreDataModel::make().at(1);
    const auto column = [&notes](int attribute) { return notes.attributes.at(attribute).name; };
    const OutlineSql outline = outlineSql(notes);
    // The bodies the outline keeps (those of blank titles, normally few),
    // through their own index; absent where the body is no text.
    SqlStatement kept(database, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3").arg(outline.body, notes.name, outline.needsContent));
    if (Status ran = kept.exec(); !ran)
        return ran.error();
    QHash<qint64, std::optional<QString>> bodies;
    while (kept.next())
        bodies.insert(kept.integer(0), kept.type(1) == SqlStatement::Type::text ? std::optional(kept.text(1)) : std::nullopt);
    if (kept.failed())
        return kept.error();

    // Columns the outline index holds, so the rows themselves are not read.
    SqlStatement select(database, QStringLiteral("SELECT rowid, %1, %2, %3, %4 FROM %5")
                                      .arg(column(0), column(NotebookRowCodec::noteFolderAttribute),
                                           column(NotebookRowCodec::noteTitleAttribute), column(NotebookRowCodec::noteTitleRTFAttribute), notes.name));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    const auto uuidAt = [&select](int index) {
        return select.type(index) == SqlStatement::Type::text ? JsonCodec::parseUuidUtf8(select.utf8(index)) : std::nullopt;
    };
    QList<NoteHeading> headings;
    while (select.next()) {
        const std::optional<QUuid> id = uuidAt(1);
        const std::optional<QUuid> folder = uuidAt(2);
        if (!id || !folder || select.type(3) != SqlStatement::Type::text)
            continue;
        QString body;
        if (const auto found = bodies.constFind(select.integer(0)); found != bodies.cend()) {
            if (!*found)
                continue;
            body = **found;
        }
        std::optional<QByteArray> titleRTF;
        if (select.type(4) == SqlStatement::Type::blob)
            titleRTF = select.blob(4);
        headings.append({*id, *folder, NoteRecord::titleForList(titleRTF, select.text(3), body)});
    }
    if (select.failed())
        return select.error();
    return headings;
}

Result<QHash<UuidKey, QString>> NotebookDatabase::collectBodyPrefixes(SqlStatement &select, int length)
{
    select.bind(0, length);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QHash<UuidKey, QString> prefixes;
    while (select.next())
        addBodyPrefix(select, 0, prefixes);
    const bool failed = select.failed();
    const Error error = failed ? select.error() : Error{};
    select.reset();
    if (failed)
        return error;
    return prefixes;
}

Result<QHash<UuidKey, QString>> NotebookDatabase::readBodiesContaining(const QStringList &needles)
{
    assertMainThread();
    if (!m_open)
        return Error{QStringLiteral("The notebook store isn't open.")};
    if (needles.isEmpty())
        return QHash<UuidKey, QString>();
    const auto notes = QuillsteadCoreDataModel::make().at(1);
    const QString body = notes.attributes.at(NotebookRowCodec::noteBodyAttribute).name;
    QStringList tests;
    for (qsizetype i = 0; i < needles.size(); ++i)
        tests.append(QStringLiteral("instr(lower(%1), ?) > 0").arg(body));
    SqlTransaction transaction(m_database, SqlTransaction::Mode::Read);
    if (!transaction.isActive())
        return Error{QStringLiteral("The notebook store couldn't be read.")};
    SqlStatement select(m_database, QStringLiteral("SELECT %1, %2 FROM %3 WHERE typeof(%2) = 'text' AND (%4)")
                                        .arg(notes.attributes.at(0).name, body, notes.name,
                                             tests.join(QStringLiteral(" OR "))));
    for (qsizetype i = 0; i < needles.size(); ++i)
        select.bind(int(i), needles.at(i).toLower());
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QHash<UuidKey, QString> bodies;
    while (select.next())
        addBodyPrefix(select, 0, bodies);
    if (select.failed())
        return select.error();
    return bodies;
}

Result<bool> NotebookDatabase::hasFoldersOrNotes()
{
    assertMainThread();
    if (!m_open)
        return Error{QStringLiteral("The notebook store isn't open.")};
    for (const QString &table : {m_folders.name, m_notes.name}) {
        SqlStatement count(m_database, QStringLiteral("SELECT count(*) FROM %1").arg(table));
        if (Status ran = count.exec(); !ran)
            return ran.error();
        if (!count.next())
            return count.error();
        if (count.value(0).toLongLong() > 0)
            return true;
    }
    return false;
}

template <typename Record>
Status NotebookDatabase::upsert(Table<Record> &table, const Record &record)
{
    const QString key = JsonCodec::uuidString(record.id);
    const auto found = table.index.find(key);
    if (found != table.index.end() && found->known >= 0 && table.known.at(found->known) == record)
        return {};

    bool outlineOnly = false;
    if constexpr (std::is_same_v<Record, NoteRecord>)
        outlineOnly = !record.contentLoaded;
    if (outlineOnly && found == table.index.end())
        return Error{QStringLiteral("A note whose content wasn't read can't be added to the store.")};

    if (found != table.index.end()) {
        if constexpr (std::is_same_v<Record, NoteRecord>) {
            if (outlineOnly) {
                if (Status written = updateNoteOutline(found->rowid, record); !written)
                    return written;
            }
        }
        if (!outlineOnly) {
            const QVariantList values = RowTraits<Record>::values(record);
            for (int i = 0; i < values.size(); ++i)
                table.update->bind(i, values.at(i));
            table.update->bind(int(values.size()), found->rowid);
            if (Status ran = table.update->exec(); !ran)
                return ran;
            table.update->reset();
        }
        if (found->known >= 0) {
            table.known[found->known] = record;
        } else {
            found->known = table.known.size();
            table.known.append(record);
        }
        return {};
    }

    const QVariantList values = RowTraits<Record>::values(record);
    for (int i = 0; i < values.size(); ++i)
        table.insert->bind(i, values.at(i));
    if (Status ran = table.insert->exec(); !ran)
        return ran;
    const qint64 rowid = table.insert->lastInsertRowId();
    table.insert->reset();
    table.index.insert(key, IndexedRow{rowid, table.known.size()});
    table.known.append(record);
    return {};
}

Status NotebookDatabase::updateNoteOutline(qint64 rowid, const NoteRecord &note)
{
    const QVariantList values = NotebookRowCodec::noteValues(note);
    int bound = 0;
    for (int i = 0; i < values.size(); ++i) {
        if (!NotebookRowCodec::isNoteContentAttribute(i))
            m_updateNoteOutline->bind(bound++, values.at(i));
    }
    m_updateNoteOutline->bind(bound, rowid);
    if (Status ran = m_updateNoteOutline->exec(); !ran)
        return ran;
    m_updateNoteOutline->reset();
    return {};
}

template <typename Record>
Status NotebookDatabase::sync(Table<Record> &table, const QList<Record> &records)
{
    QSet<QString> kept;
    kept.reserve(records.size());
    for (const Record &record : records)
        kept.insert(JsonCodec::uuidString(record.id));
    for (auto it = table.index.begin(); it != table.index.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        table.remove->bind(0, it->rowid);
        if (Status ran = table.remove->exec(); !ran)
            return ran;
        table.remove->reset();
        it = table.index.erase(it);
    }
    for (const Record &record : records) {
        if (Status written = upsert(table, record); !written)
            return written;
    }
    return {};
}

template <typename Record>
Status NotebookDatabase::erase(Table<Record> &table, const QUuid &id)
{
    const auto found = table.index.find(JsonCodec::uuidString(id));
    if (found == table.index.end())
        return {};
    table.remove->bind(0, found->rowid);
    if (Status ran = table.remove->exec(); !ran)
        return ran;
    table.remove->reset();
    table.index.erase(found);
    return {};
}

Status NotebookDatabase::writeMeta(const std::optional<QByteArray> &layoutJSON)
{
    if (m_meta.rowid >= 0 && m_meta.contentKnown && m_meta.layoutJSON == layoutJSON)
        return {};
    const QVariant value = layoutJSON ? QVariant(*layoutJSON) : QVariant();
    SqlStatement &statement = m_meta.rowid >= 0 ? *m_updateMeta : *m_insertMeta;
    statement.bind(0, metaKey);
    statement.bind(1, value);
    if (m_meta.rowid >= 0)
        statement.bind(2, m_meta.rowid);
    if (Status ran = statement.exec(); !ran)
        return ran;
    if (m_meta.rowid < 0)
        m_meta.rowid = statement.lastInsertRowId();
    statement.reset();
    m_meta.layoutJSON = layoutJSON;
    m_meta.contentKnown = true;
    return {};
}

Status NotebookDatabase::prepareWrite()
{
    assertMainThread();
    m_lastWriteFoundDamage = false;
    m_lastWriteFailureCode = 0;
    if (!m_open)
        return Error{QStringLiteral("The notebook store isn't open.")};
    if (!m_writable)
        return Error{QStringLiteral("The notebook store is open only to be read.")};
    // The owner takes the verdict before writing; this only makes sure.
    if (m_pendingVerdict.valid())
        return Error{QStringLiteral("The notebook store hasn't been checked yet.")};
    // A write takes the index of the notes read apart, and the next load
    // reads what it wrote.
    settleRestOfOutline();
    m_preloadedOutline.reset();
    if (m_bodyPrefixPrefetch)
        m_bodyPrefixPrefetch->stale = true;
    if (m_contentReadAhead)
        m_contentReadAhead->forget();
    // A store file deleted or moved away while open still takes writes, into
    // a file nobody will open again: that is a failed save, not a saved one.
    int moved = 0;
    if (sqlite3 *handle = SqlStatement::handle(m_database);
        handle && sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return Error{QStringLiteral("The project's store file was moved or deleted while the project was open.")};
    return {};
}

template <typename Operation>
Status NotebookDatabase::inTransaction(Operation operation)
{
    if (Status prepared = prepareWrite(); !prepared)
        return prepared;
    return writeInTransaction(operation);
}

template <typename Operation>
Status NotebookDatabase::writeInTransaction(Operation operation)
{
    SqlTransaction transaction(m_database, SqlTransaction::Mode::Write);
    Status result = transaction.begun();
    if (result)
        result = ensureIndex();
    if (result)
        result = operation();
    if (result)
        result = transaction.commit();
    // The rollback leaves rows the index no longer describes; start over next time.
    if (!result)
        invalidateIndex();
    // Read before the rollback, which would answer for itself.
    const int lastCode = result ? SQLITE_OK : sqlite3_errcode(SqlStatement::handle(m_database)) & 0xff;
    m_lastWriteFoundDamage = lastCode == SQLITE_CORRUPT || lastCode == SQLITE_NOTADB;
    m_lastWriteFailureCode = lastCode;
    // While the store is held elsewhere, every autosave would otherwise
    // freeze the window for the whole wait; the first write that works
    // waits as long as before again.
    if (m_writesFailing == result.ok()) {
        m_writesFailing = !result.ok();
        if (sqlite3 *handle = SqlStatement::handle(m_database))
            sqlite3_busy_timeout(handle, m_writesFailing ? std::min(failingWriteBusyTimeoutMilliseconds, busyTimeout())
                                                          : busyTimeout());
    }
    return result;
}

Status NotebookDatabase::writeSnapshot(const NotebookSnapshot &snapshot)
{
    return inTransaction([&]() -> Status {
        if (Status written = sync(m_folders, snapshot.folders); !written)
            return written;
        if (Status written = sync(m_notes, snapshot.notes); !written)
            return written;
        return writeMeta(snapshot.binderLayout ? std::optional<QByteArray>(snapshot.binderLayout->encoded())
                                               : std::nullopt);
    });
}

Status NotebookDatabase::writeRows(const std::vector<PendingStoreWrites::Write> &writes)
{
    if (Status prepared = prepareWrite(); !prepared)
        return prepared;
    return writePreparedRows(writes);
}

Status NotebookDatabase::writePreparedRows(const std::vector<PendingStoreWrites::Write> &writes)
{
    return writeInTransaction([&]() -> Status {
        for (const PendingStoreWrites::Write &write : writes) {
            Status written;
            if (const auto *note = std::get_if<NoteRecord>(&write)) {
                written = upsert(m_notes, *note);
            } else if (const auto *folder = std::get_if<FolderRecord>(&write)) {
                written = upsert(m_folders, *folder);
            } else if (const auto *erasure = std::get_if<PendingStoreWrites::Erasure>(&write)) {
                for (const QUuid &id : erasure->notes) {
                    if (written)
                        written = erase(m_notes, id);
                }
                for (const QUuid &id : erasure->folders) {
                    if (written)
                        written = erase(m_folders, id);
                }
            } else {
                written = writeMeta(std::get<BinderLayoutSnapshot>(write).encoded());
            }
            if (!written)
                return written;
        }
        return {};
    });
}

std::optional<NotebookDatabase::OpenFailure> NotebookDatabase::moveNotesToContainerApart(
    const QString &filePath, const QUuid &from, const QUuid &to, const std::function<Status()> &beforeCommit,
    const Reads &reads)
{
    if (auto newer = newerSchema(storedSchemaVersionInHeader(filePath)))
        return newer;
    if (auto problem = inspect(filePath, reads))
        return problem;
    const auto move = [&](const QSqlDatabase &database) -> std::optional<OpenFailure> {
        // Left as it is until opened, which removes those parts first.
        SchemaInfo info;
        if (auto problem = readSchema(database, info))
            return problem;
        if (auto foreign = foreignSchemaPart(info))
            return foreign;
        SqlStatement version(database, QStringLiteral("PRAGMA user_version"));
        if (!version.exec() || !version.next())
            return failure(version);
        const qint64 stored = version.value(0).toLongLong();
        version.reset();
        if (auto newer = newerSchema(stored))
            return newer;
        if (stored < QuillsteadCoreDataModel::schemaVersion) {
            // Its indexes are built over every note: a quit stops them, and the rollback undoes the update.
            const StoreReadCancellation::Watch watch(reads, SqlStatement::handle(database));
            if (auto problem = prepareSchema(database))
                return problem;
        }
        SqlTransaction transaction(database, SqlTransaction::Mode::Write);
        if (Status begun = transaction.begun(); !begun)
            return OpenFailure{FailureKind::Other, begun.error(), transaction.resultCode()};
        const auto &notes = QuillsteadCoreDataModel::make().at(1);
        SqlStatement update(database, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                                          .arg(notes.name, notes.attributes.at(NotebookRowCodec::noteFolderAttribute).name));
        update.bind(0, JsonCodec::uuidString(to));
        update.bind(1, JsonCodec::uuidString(from));
        if (!update.exec())
            return failure(update);
        update.reset();
        const QString meta = QString::fromLatin1(QuillsteadCoreDataModel::metaEntityName);
        SqlStatement select(database, QStringLiteral("SELECT rowid, binderLayoutJSON FROM %1 WHERE id = ? ORDER BY rowid LIMIT 1").arg(meta));
        select.bind(0, metaKey);
        if (!select.exec())
            return failure(select);
        if (select.next()) {
            const qint64 row = select.value(0).toLongLong();
            const std::optional<QByteArray> json = NotebookRowCodec::decodeBytes(select.value(1));
            select.reset();
            Result<BinderLayoutSnapshot> layout = json && !json->isEmpty() ? BinderLayoutSnapshot::decode(*json)
                                                                           : Result<BinderLayoutSnapshot>(Error{});
            if (layout) {
                for (BinderNoteOrderEntry &entry : layout->noteOrderEntries) {
                    if (entry.folderID == from)
                        entry.folderID = to;
                }
                SqlStatement write(database, QStringLiteral("UPDATE %1 SET binderLayoutJSON = ? WHERE rowid = ?").arg(meta));
                write.bind(0, QVariant(layout->encoded()));
                write.bind(1, row);
                if (!write.exec())
                    return failure(write);
            }
        }
        if (Status before = beforeCommit(); !before)
            return OpenFailure{FailureKind::Other, before.error()};
        if (Status committed = transaction.commit(); !committed)
            return OpenFailure{FailureKind::Other, committed.error(), transaction.resultCode()};
        return std::nullopt;
    };
    const QString name = nextConnectionName() + QStringLiteral(".move");
    std::optional<OpenFailure> problem;
    {
        QSqlDatabase database = addConnection(name);
        problem = openConnection(database, filePath, busyTimeoutOption());
        if (!problem)
            problem = move(database);
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}
