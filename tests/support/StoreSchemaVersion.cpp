/*
 * Opens the store through SQLite directly, runs the SQL and closes it again; setting the version
 * is one such statement.
 */
#include "StoreSchemaVersion.h"

#include <QFile>

#include <sqlite3.h>

bool setStoreSchemaVersion(const QString &storePath, int version)
{
    return executeInStore(storePath, ("PRAGMA user_version = " + QByteArray::number(version)).constData());
}

bool executeInStore(const QString &storePath, const char *sql)
{
    sqlite3 *db = nullptr;
    const bool done = sqlite3_open(QFile::encodeName(storePath).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed after a failed open too, as SQLite usually hands back a handle even then; a null one
    // is ignored.
    sqlite3_close(db);
    return done;
}
