#pragma once

// A store whose indexes lie: the app's own index names and statements, their
// entries made from a copy of the notes' table in which the first two notes'
// ids are swapped. SQLite's quick check finds nothing wrong with it; reads
// through those indexes give each of the two notes the other's id, and a
// write of either fails as damaged. Header only.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace LyingIndexes {

// Makes the indexes of the store at `path` lie (its connections may be
// open elsewhere). Empty on success, else SQLite's message.
inline QString makeLie(const QString &path)
{
    static const char *columns = "id, folderID, title, createdAt, updatedAt, tagsJSON, titleRTF, iconName, "
                                 "embeddedFileType, embeddedFileAssetID, isPinned, pdfSourceURLString";
    const QByteArray list(columns);
    const QByteArray swap =
        "CREATE TABLE liar AS SELECT " + list + " FROM QuillNote WHERE 0;"
        "INSERT INTO liar (rowid, " + list + ") SELECT rowid, " + list + " FROM QuillNote;"
        "CREATE TEMP TABLE pair AS SELECT (SELECT id FROM QuillNote ORDER BY rowid LIMIT 1) AS a,"
        " (SELECT id FROM QuillNote ORDER BY rowid LIMIT 1 OFFSET 1) AS b;"
        "UPDATE liar SET id = CASE id WHEN (SELECT a FROM pair) THEN (SELECT b FROM pair) ELSE (SELECT a FROM pair) END"
        " WHERE id IN (SELECT a FROM pair UNION SELECT b FROM pair);"
        "CREATE INDEX liar_outline ON liar (" + list + ");"
        "CREATE INDEX liar_id ON liar (id);"
        "CREATE TEMP TABLE roots AS SELECT name, rootpage FROM sqlite_master"
        " WHERE name IN ('QuillNote_outline', 'liar_outline', 'QuillNote_id', 'liar_id');"
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM temp.roots WHERE temp.roots.name ="
        " CASE sqlite_master.name WHEN 'QuillNote_outline' THEN 'liar_outline' WHEN 'liar_outline' THEN 'QuillNote_outline'"
        " WHEN 'QuillNote_id' THEN 'liar_id' ELSE 'QuillNote_id' END)"
        " WHERE name IN ('QuillNote_outline', 'liar_outline', 'QuillNote_id', 'liar_id');"
        "PRAGMA writable_schema = OFF;";
    // The copy goes on a connection that reads the changed schema afresh,
    // taking the indexes' earlier entries with it.
    for (const QByteArray &sql : {swap, QByteArray("DROP TABLE liar;")}) {
        sqlite3 *db = nullptr;
        QString error;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

} // namespace LyingIndexes
