#include "StoreSchemaVersion.h"

#include <QFile>

#include <sqlite3.h>

bool setStoreSchemaVersion(const QString &storePath, int version)
{
    sqlite3 *db = nullptr;
    const QByteArray sql = "PRAGMA user_version = " + QByteArray::number(version);
    const bool set = sqlite3_open(QFile::encodeName(storePath).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return set;
}
