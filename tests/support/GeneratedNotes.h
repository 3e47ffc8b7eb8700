#pragma once

// Many short plain notes written straight into a closed store, for the
// projects of a hundred thousand or a million notes that tests and
// benchmarks open. Header only: the benchmarks include it too.

#include "Models/Records/FolderRecord.h"
#include "Platform/JsonCodec.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <array>
#include <vector>

#include <sqlite3.h>

namespace GeneratedNotes {

namespace Detail {

inline bool run(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

using IdText = std::array<char, 36>;

// Random version-4 ids in the stored form, sorted: written in that order
// they land at the ends of the store's id indexes instead of all over them.
inline std::vector<IdText> sortedIds(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<IdText> ids(size_t(std::max(count, 0)));
    static constexpr char hex[] = "0123456789ABCDEF";
    for (IdText &id : ids) {
        std::array<quint32, 4> words;
        random.fillRange(words.data(), int(words.size()));
        auto *bytes = reinterpret_cast<unsigned char *>(words.data());
        bytes[6] = (bytes[6] & 0x0f) | 0x40;
        bytes[8] = (bytes[8] & 0x3f) | 0x80;
        int at = 0;
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10)
                id[size_t(at++)] = '-';
            id[size_t(at++)] = hex[bytes[i] >> 4];
            id[size_t(at++)] = hex[bytes[i] & 15];
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace Detail

// Adds `count` short plain notes ("Generated note N", a one-line body, no
// tags, or with `tagEvery` every so many notes one of six tags, "tag1" to
// "tag6", in turn) to the closed store at `path`, in turn over its folders
// outside the Trash, each updated a second after the one before, after the
// store's earliest note. One prepared statement in one transaction, written
// without a journal: a failure leaves a store to throw away. The store is in
// WAL mode again afterwards. Empty on success, else SQLite's message.
inline QString addPlainNotes(const QString &path, int count, quint32 seed = 1, int tagEvery = 0)
{
    sqlite3 *db = nullptr;
    QString error;
    const auto failed = [&error, &db] {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    };
    const auto write = [&]() {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return failed();
        if (!Detail::run(db, "PRAGMA journal_mode = DELETE; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                             "PRAGMA cache_size = -65536; BEGIN"))
            return failed();
        std::vector<QByteArray> folders;
        double start = 0;
        {
            sqlite3_stmt *select = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT id FROM QuillFolder WHERE id <> ? ORDER BY rowid", -1, &select, nullptr)
                != SQLITE_OK)
                return failed();
            const QByteArray trash = JsonCodec::uuidString(FolderRecord::trashFolderID).toLatin1();
            sqlite3_bind_text(select, 1, trash.constData(), int(trash.size()), SQLITE_STATIC);
            while (sqlite3_step(select) == SQLITE_ROW)
                folders.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(select, 0)));
            sqlite3_finalize(select);
            if (sqlite3_prepare_v2(db, "SELECT coalesce(min(createdAt), 0) FROM QuillNote", -1, &select, nullptr) != SQLITE_OK)
                return failed();
            if (sqlite3_step(select) == SQLITE_ROW)
                start = sqlite3_column_double(select, 0);
            sqlite3_finalize(select);
        }
        if (folders.empty()) {
            error = QStringLiteral("The store has no folder to put notes in.");
            return false;
        }
        sqlite3_stmt *insert = nullptr;
        if (sqlite3_prepare_v2(db,
                               "INSERT INTO QuillNote (id, folderID, title, body, createdAt, updatedAt, tagsJSON, isPinned)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
                               -1, &insert, nullptr)
            != SQLITE_OK)
            return failed();
        const std::vector<Detail::IdText> ids = Detail::sortedIds(count, seed);
        bool inserted = true;
        for (int i = 0; i < count && inserted; ++i) {
            const QByteArray &folder = folders[size_t(i) % folders.size()];
            const QByteArray title = "Generated note " + QByteArray::number(i + 1);
            const QByteArray body = "Line " + QByteArray::number(i + 1) + " of the generated notes";
            sqlite3_bind_text(insert, 1, ids[size_t(i)].data(), int(ids[size_t(i)].size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, folder.constData(), int(folder.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, title.constData(), int(title.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, body.constData(), int(body.size()), SQLITE_STATIC);
            sqlite3_bind_double(insert, 5, start + i + 1);
            sqlite3_bind_double(insert, 6, start + i + 1);
            const QByteArray tags = tagEvery > 0 && i % tagEvery == 0
                ? "[\"tag" + QByteArray::number(i / tagEvery % 6 + 1) + "\"]"
                : QByteArray("[]");
            sqlite3_bind_text(insert, 7, tags.constData(), int(tags.size()), SQLITE_TRANSIENT);
            inserted = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (!inserted || !Detail::run(db, "COMMIT; PRAGMA journal_mode = WAL"))
            return failed();
        return true;
    };
    write();
    sqlite3_close(db);
    return error;
}

} // namespace GeneratedNotes
