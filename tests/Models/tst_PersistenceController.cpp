/*
 * Runs the notebook store through its life on real files: creation, whole and single-row saves,
 * full and outline loads, content read ahead, opening before the check's verdict, recovery,
 * removal of foreign schema parts, index rebuilding and legacy JSON import. The tests drive
 * PersistenceController, or the classes it rests on, and compare its answers with what RawStore
 * sees on a second connection and what RowWrites records from SQLite's update hook. A store has
 * one holder at a time, so a controller must be gone before another opens the same folder; the
 * nested blocks and reset() calls see to that. init() gives a test its own temporary folder and
 * cleanup() deletes it. A slot ending in _data supplies the rows that its namesake fetches.
 */
#include "support/GeneratedNotes.h"
#include "support/LyingIndexes.h"
#include "support/SmallFileSystem.h"
#include "support/StderrCapture.h"
#include "support/TestEnvironment.h"

#include "Models/Binder/BinderDisplayOrdering.h"
#include "Models/Store/NoteContentReadAhead.h"
#include "Models/Store/StoreReadCancellation.h"
#include "Models/Store/NotebookDatabase.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/QuillsteadCoreDataModel.h"
#include "Models/Store/Sql/SqlStatement.h"

#include "Platform/JsonCodec.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

#include <sqlite3.h>

namespace {

// Times are offsets in seconds from one fixed UTC instant, so results depend on neither the clock
// nor the time zone. The product is cut to whole milliseconds: at(0.25) is 250 ms after 09:00:00
// and at(10.125) is 10125 ms after it. Negative offsets would give earlier instants.
QDateTime at(double seconds)
{
    return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).addMSecs(qint64(seconds * 1000));
}

// Leaves parent, icon, tags and pin at the record's defaults, so a test sets just what it is
// about. The creation time matters beyond the value itself: folders load oldest first, and the
// tests choose it to fix the order they expect.
FolderRecord makeFolder(const QString &name, double created)
{
    FolderRecord folder;
    folder.id = QUuid::createUuid();
    folder.name = name;
    folder.createdAt = at(created);
    return folder;
}

// The folder id is taken as given and need not belong to a folder that exists; some tests rely on
// that. The body is derived from the title, so "Stored" gives "Stored body", which the body prefix
// tests count on. Notes load newest update first, so the last argument decides a note's place in a
// loaded list.
NoteRecord makeNote(const QString &title, const QUuid &folderID, double updated)
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.folderID = folderID;
    note.title = title;
    note.body = title + QStringLiteral(" body");
    note.createdAt = at(0);
    note.updatedAt = at(updated);
    return note;
}

// A second connection straight to the file, as another program would see it.
class RawStore {
public:
    // Qt keeps connections in a registry by name, and adding one under a name in use replaces the
    // earlier one. The counter gives each instance its own name, so two can be open at once.
    // SQLite creates the file when the path has none, which some tests use to build a store by
    // hand.
    explicit RawStore(const QString &path)
    {
        m_name = QStringLiteral("raw-%1").arg(++s_counter);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~RawStore()
    {
        m_db.close();
        // The member must let go of the connection before it is removed by name. Qt warns that the
        // connection is still in use, and leaves its queries unusable, when a QSqlDatabase copy
        // outlives removeDatabase().
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Runs one statement with its values bound by position. Qt's SQLite driver refuses several
    // statements in one string, so callers split scripts beforehand. A failure is printed with the
    // SQL and returned as false, so callers wrap the call in QVERIFY.
    bool exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(m_db);
        query.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        const bool ok = query.exec();
        if (!ok)
            qWarning() << sql << query.lastError().text();
        return ok;
    }

    // Collects the first column of the result, in row order. A query that fails yields an empty
    // list just as one without rows does, so an expectation of "nothing" cannot tell the two
    // apart.
    QVariantList column(const QString &sql)
    {
        QSqlQuery query(m_db);
        query.exec(sql);
        QVariantList values;
        while (query.next())
            values.append(query.value(0));
        return values;
    }

    // QList::value() gives an invalid QVariant when there is no row, and that converts to 0, an
    // empty string or null. A count query returns a row even for an empty table, so there the 0 is
    // a real answer.
    QVariant scalar(const QString &sql) { return column(sql).value(0); }

    // Every row of every table, for whole-state comparisons.
    QStringList dump()
    {
        // The rowid is part of the dump, so a row deleted and inserted again under another rowid
        // shows as a change. The type name follows each value, so the integer 1 and the text "1"
        // differ although both print as 1.
        QStringList rows;
        for (const char *table : {"QuillFolder", "QuillNote", "QuillNotebookMeta"}) {
            QSqlQuery query(m_db);
            query.exec(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
            while (query.next()) {
                QStringList fields;
                for (int i = 0; i < query.record().count(); ++i)
                    fields.append(query.value(i).toString() + QLatin1Char(':') + QLatin1String(query.value(i).typeName()));
                rows.append(QLatin1String(table) + QLatin1Char('|') + fields.join(QLatin1Char('|')));
            }
        }
        return rows;
    }

private:
    // Shared by all instances, since the connection registry it keeps names apart in is shared
    // too.
    static inline int s_counter = 0;
    QString m_name;
    // A handle on the registered connection. It is set by the constructor and emptied by the
    // destructor before the name is removed.
    QSqlDatabase m_db;
};

// Every row the store connections open on this thread write from now on,
// seen through SQLite's update hook: triggers of a test's own in the store
// would be taken out as parts the app did not make. Made after the
// controller and gone before it.
class RowWrites {
public:
    RowWrites()
    {
        // An update hook belongs to one connection, so it must be set on the connection that
        // writes. The prefix holds two dots by itself; a name with a third dot is one of the read
        // connections beside the main one and is passed over. Writes made through RawStore are
        // therefore not recorded.
        for (const QString &name : QSqlDatabase::connectionNames()) {
            // The controllers' own connections; the ones beside them only read.
            if (!name.startsWith(QLatin1String("Quillstead.NotebookDatabase.")) || name.count(QLatin1Char('.')) != 2)
                continue;
            // Passing false asks for the connection as it is, without opening it as a side effect.
            // The hook has to go on the handle the controller already writes through.
            sqlite3 *handle = SqlStatement::handle(QSqlDatabase::database(name, false));
            sqlite3_update_hook(handle, &RowWrites::record, this);
            m_handles.push_back(handle);
        }
    }
    ~RowWrites()
    {
        // SQLite keeps the raw pointer to this object. Clearing the hook first keeps a later write
        // from calling record() on an object that is gone, and it needs the handles still open,
        // hence the order of lifetimes asked for above.
        for (sqlite3 *handle : m_handles)
            sqlite3_update_hook(handle, nullptr, nullptr);
    }
    // A test checks this first. With no connection matched, take() would return an empty list for
    // any save, and checks that nothing was written would pass without having watched anything.
    bool isWatching() const { return !m_handles.empty(); }
    // The rows written since the last call, as "<table> <INSERT|UPDATE|DELETE>".
    QStringList take() { return std::exchange(m_writes, {}); }

private:
    // SQLite calls this as a plain C function, so it is static and gets the object back through
    // the pointer given at registration. The database name and the rowid are ignored; the tests
    // care about which table was touched, how, and how many times.
    static void record(void *self, int operation, const char *, const char *table, sqlite3_int64)
    {
        const char *kind = operation == SQLITE_INSERT ? "INSERT" : operation == SQLITE_UPDATE ? "UPDATE" : "DELETE";
        static_cast<RowWrites *>(self)->m_writes.append(QStringLiteral("%1 %2").arg(QLatin1String(table), QLatin1String(kind)));
    }

    std::vector<sqlite3 *> m_handles;
    QStringList m_writes;
};

// Truncates what the file held before. Empty bytes still create the file, with size 0, and count
// as success because 0 bytes written equals 0 asked for. The folder must exist already.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give an empty array, so comparisons against known
// non-empty bytes also prove that the file was there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Matches folders by the dash after the prefix, which leaves out the marker file
// PersistentStoreRecovery.latest.json. The result is sorted by name and holds names, not paths.
QStringList recoveryFolders(const QString &directory)
{
    return QDir(directory).entryList({QStringLiteral("PersistentStoreRecovery-*")}, QDir::Dirs, QDir::Name);
}

} // namespace

// The fixture: one temporary folder per test run, with the store two levels down in it. The inner
// folders do not exist until a controller or a test makes them, so a fresh open has to create them
// itself. QVERIFY and QCOMPARE leave just the function they stand in, so a failure inside a helper
// or lambda is recorded but the calling test goes on.
class PersistenceControllerTest : public QObject {
    Q_OBJECT
private:
    // Held by pointer so that init() can replace it and cleanup() can delete the folder at a
    // definite moment, between one data row and the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString dataFolder() const { return m_dir->filePath(QStringLiteral("project/.quillstead")); }
    QString storePath() const { return dataFolder() + QStringLiteral("/Quillstead.store"); }

    // A store that exists and holds the schema, closed again.
    void createEmptyStore()
    {
        // Leaving the scope closes the store and gives up its hold on the file. The caller can
        // then fill in rows by hand and open a controller of its own.
        PersistenceController controller(dataFolder());
        QVERIFY(controller.isStoreLoaded());
    }

private slots:
    // Qt Test calls this before every test function and again for each of its data rows, so rows
    // cannot see each other's stores.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    void freshDirectoryGetsEmptyWalStore()
    {
        PersistenceController controller(dataFolder());
        QVERIFY(QFileInfo(dataFolder()).isDir());
        QCOMPARE(controller.storeURL(), storePath());
        // This flag tells what was there before the open, not after it. The controller has just
        // made the store, yet the answer stays false.
        QVERIFY(!controller.hadExistingPersistentStore());
        QVERIFY(!controller.persistentStoreRecovery());
        QVERIFY(controller.isStoreLoaded());
        const NotebookSnapshot empty = controller.load();
        QVERIFY(empty.folders.isEmpty() && empty.notes.isEmpty() && !empty.binderLayout);

        RawStore raw(storePath());
        QCOMPARE(raw.scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
        // The folder's 8 columns are 3 required ones and 5 that may hold no value. The note's 18
        // are 6 required and 12 optional, which is why the count of NOT NULL columns below is 6.
        // Adding an attribute to the model changes these numbers.
        QCOMPARE(raw.scalar("SELECT count(*) FROM pragma_table_info('QuillFolder')").toInt(), 8);
        QCOMPARE(raw.scalar("SELECT count(*) FROM pragma_table_info('QuillNote')").toInt(), 18);
        QCOMPARE(raw.scalar("SELECT count(*) FROM pragma_table_info('QuillNotebookMeta')").toInt(), 2);
        QCOMPARE(raw.scalar("SELECT count(*) FROM pragma_table_info('QuillNote') WHERE \"notnull\" = 1").toInt(), 6);
        QCOMPARE(raw.scalar("PRAGMA user_version").toInt(), 1);
        QVERIFY(!QFileInfo::exists(dataFolder() + "/PersistentStoreRecovery.latest.json"));

        // Single-row saves leave the meta row alone; a layout save makes it.
        QVERIFY(controller.saveNote(makeNote("n", QUuid::createUuid(), 1)));
        QCOMPARE(raw.scalar("SELECT count(*) FROM QuillNotebookMeta").toInt(), 0);
        QVERIFY(controller.saveLayout(BinderLayoutSnapshot{}));
        QCOMPARE(raw.column("SELECT id FROM QuillNotebookMeta"), QVariantList{"main"});
        QVERIFY(controller.load().binderLayout.has_value());
    }

    void storeFileChoice_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("hadExisting");
        // The current name is chosen when nothing is there. A companion file by itself counts as
        // an existing store: a lone "-wal" selects the earlier name, and a lone "-shm" of the
        // current name wins over a whole store under the earlier one.
        QTest::newRow("none") << QStringList() << "Quillstead.store" << false;
        QTest::newRow("earlier wal only") << QStringList{"Quillbook.store-wal"} << "Quillbook.store" << true;
        QTest::newRow("earlier store") << QStringList{"Quillbook.store"} << "Quillbook.store" << true;
        QTest::newRow("both names") << QStringList{"Quillbook.store", "Quillstead.store-shm"} << "Quillstead.store" << true;
    }
    void storeFileChoice()
    {
        QFETCH(QStringList, existing);
        QDir().mkpath(dataFolder());
        // The files are created with no bytes. SQLite takes a file of length 0 for a new, empty
        // database, so the store opens and is filled without recovery setting anything aside.
        for (const QString &name : existing)
            QVERIFY(writeFile(dataFolder() + '/' + name, {}));
        PersistenceController controller(dataFolder());
        QTEST(QFileInfo(controller.storeURL()).fileName(), "chosen");
        QTEST(controller.hadExistingPersistentStore(), "hadExisting");
        QVERIFY(controller.isStoreLoaded());
        QVERIFY(!controller.persistentStoreRecovery());
        // True just for the row with both names. The store that was not chosen must keep its 0
        // bytes, which shows that it was neither opened for writing nor merged.
        if (existing.contains("Quillbook.store") && existing.size() > 1)
            QCOMPARE(QFileInfo(dataFolder() + "/Quillbook.store").size(), 0);
    }

    void everyAttributeRoundTrips()
    {
        // The fractions of a second are sums of powers of two (0.25, 0.125, 0.375), so a REAL
        // column holds them exactly and the times can be compared for equality after the round
        // trip.
        FolderRecord parent = makeFolder(QStringLiteral("Parent ✎"), 0.25);
        FolderRecord child = makeFolder(QString(), 1.5);
        child.parentFolderID = parent.id;
        child.iconName = QStringLiteral("emoji:🌿");
        child.titleRTF = QByteArray("{\\rtf1 Child}");
        child.tags = {QStringLiteral("Blue"), QStringLiteral("a \"quoted\" tag")};
        child.isPinned = true;

        NoteRecord full = makeNote(QStringLiteral("Full"), child.id, 10.125);
        full.body = QStringLiteral("Line one\nLine two — ünïcode");
        full.createdAt = at(3.375);
        full.tags = {QStringLiteral("x")};
        full.bodyRTF = QByteArray("{\\rtf1 body}");
        // The length is passed because the first byte is 0: as a C string the value would end
        // before it began. It also has 0xff, which is not valid UTF-8, so the payload must travel
        // as bytes and not as text.
        full.richContentPayload = QByteArray("\x00\x01\x02\xff", 4);
        full.editorTypingAttributesPayload = QByteArray("typing");
        full.titleRTF = QByteArray("{\\rtf1 title}");
        full.iconName = QStringLiteral("sf:doc");
        full.embeddedFileType = QStringLiteral("com.adobe.pdf");
        full.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        full.embeddedFilePayload = QByteArray("%PDF-1.4");
        full.isPinned = true;
        full.shapesPayload = QByteArray("[{\"kind\":\"rect\"}]");
        full.pdfSourceURLString = QStringLiteral("quillstead://pdf/A?page=1");
        NoteRecord sparse = makeNote(QString(), parent.id, 5);
        // The body column is NOT NULL, so a null QString has to be stored as empty text. The
        // comparison further down still holds, because Qt treats a null and an empty QString as
        // equal.
        sparse.body = QString();
        // Present but empty is not the same as absent.
        sparse.bodyRTF = QByteArray();
        sparse.iconName = QString();

        NotebookSnapshot snapshot;
        // Both lists are already in load order: the parent is created at 0.25 s and the child at
        // 1.5 s, and the notes were updated at 10.125 s and 5 s. Otherwise the whole-list
        // comparisons below would fail on order alone.
        snapshot.folders = {parent, child};
        snapshot.notes = {full, sparse};
        snapshot.binderLayout = BinderDisplayOrdering::defaultLayout(snapshot.folders, snapshot.notes);
        {
            PersistenceController controller(dataFolder());
            QVERIFY(controller.save(snapshot));
        }
        // A second controller reads the file itself, so nothing the first one kept in memory can
        // make the comparison pass.
        PersistenceController reopened(dataFolder());
        QVERIFY(reopened.hadExistingPersistentStore());
        const NotebookSnapshot loaded = reopened.load();
        QCOMPARE(loaded.folders, snapshot.folders);
        QCOMPARE(loaded.notes, snapshot.notes);
        QVERIFY(loaded.notes.at(1).bodyRTF.has_value());
        QVERIFY(loaded.notes.at(1).iconName.has_value());
        QVERIFY(loaded.binderLayout.has_value());
        QCOMPARE(loaded.binderLayout->toJson(), snapshot.binderLayout->toJson());
    }

    // Opening reads notes without their content; it is read on demand, and
    // saves of such notes write only the rest.
    void outlinesLeaveContentInTheStore()
    {
        // Four notes with rising update times load in reverse: index 0 is the asset PDF, 1 the
        // embedded PDF, 2 the blank title and 3 the full note. The indexes used below rest on that
        // order.
        const FolderRecord folder = makeFolder("F", 0);
        NoteRecord full = makeNote("Full", folder.id, 1);
        full.bodyRTF = QByteArray("{\\rtf1 body}");
        full.richContentPayload = QByteArray("\x00\x01\xff", 3);
        full.editorTypingAttributesPayload = QByteArray("typing");
        full.embeddedFilePayload = QByteArray("%PDF");
        full.shapesPayload = QByteArray("[]");
        full.titleRTF = QByteArray("{\\rtf1 title}");
        full.tags = {QStringLiteral("t")};
        // Blank by QString::trimmed(), Unicode spaces included: the body stays for the list.
        NoteRecord blank = makeNote(QStringLiteral(" \u2003\t\u3000"), folder.id, 2);
        blank.body = QStringLiteral("\n\u00a0Lead line\nrest");
        blank.bodyRTF = QByteArray("{\\rtf1 lead}");
        // A PDF note known only by its embedded file keeps it; one with an asset id does not.
        NoteRecord embeddedPDF = makeNote("Embedded PDF", folder.id, 3);
        embeddedPDF.embeddedFileType = QStringLiteral("pdf");
        // The id is made of white space alone and counts as no id, so the embedded bytes are the
        // one way left to know the file and must stay in the outline. The copy below has a real
        // asset id, and its bytes can be left out.
        embeddedPDF.embeddedFileAssetID = QStringLiteral(" \u2003");
        embeddedPDF.embeddedFilePayload = QByteArray("%PDF-1.4 embedded");
        NoteRecord assetPDF = embeddedPDF;
        assetPDF.id = QUuid::createUuid();
        assetPDF.title = QStringLiteral("Asset PDF");
        assetPDF.updatedAt = at(4);
        assetPDF.embeddedFileAssetID = QStringLiteral("asset");
        // One controller holds the store at a time: this one gives it up while others read.
        std::optional<PersistenceController> controller(std::in_place, dataFolder());
        QVERIFY(controller->save({{folder}, {full, blank, embeddedPDF, assetPDF}, std::nullopt}));
        RawStore raw(storePath());
        // The body is bound as bytes. SQLite's TEXT affinity leaves a blob as it is, so the row
        // holds a body of the wrong type and neither kind of load can read it. It makes 5 stored
        // rows of which 4 are loaded.
        QVERIFY(raw.exec("INSERT INTO QuillNote (id, folderID, title, body, createdAt, updatedAt, tagsJSON) "
                         "VALUES (?, ?, 'Blob body', ?, 1.0, 2.0, '[]')",
                         {JsonCodec::uuidString(QUuid::createUuid()), JsonCodec::uuidString(folder.id),
                          QByteArray("not text")}));

        const NotebookSnapshot loaded = controller->load();
        QCOMPARE(loaded.notes.size(), 4);
        // Builds the expected outline from the full load: a fully read record with its content
        // unloaded must equal the outline's record, field for field. That leaves unloadContent()
        // and the outline query agreeing on what counts as content.
        const auto checkOutline = [&loaded](const NotebookSnapshot &outline) {
            QCOMPARE(outline.folders, loaded.folders);
            QCOMPARE(outline.notes.size(), loaded.notes.size());
            for (qsizetype i = 0; i < outline.notes.size(); ++i) {
                NoteRecord expected = loaded.notes.at(i);
                expected.unloadContent();
                QCOMPARE(outline.notes.at(i), expected);
                QVERIFY(!outline.notes.at(i).richContentPayload);
            }
            QVERIFY(!outline.notes.at(0).embeddedFilePayload);
            QCOMPARE(outline.notes.at(1).embeddedFilePayload.value_or(QByteArray()), QByteArray("%PDF-1.4 embedded"));
            // The title is white space, so the list shows the body's first line that has text. The
            // body is "\n", a no-break space, then "Lead line", which gives "Lead line" once
            // trimmed. Without the body in the outline there would be nothing to show.
            QCOMPARE(outline.notes.at(2).titleForList(), QStringLiteral("Lead line"));
            QVERIFY(outline.notes.at(3).body.isEmpty());
        };
        // Read by this controller, then by one that reads it while checking the store.
        checkOutline(controller->loadOutline());
        // The next controller would be refused while this one holds the store. It also has to be a
        // new one: it reads the outline during its opening check, which is another path than the
        // call just made.
        controller.reset();
        {
            PersistenceController reopened(dataFolder());
            checkOutline(reopened.loadOutline());
        }
        // A store made before the outline's indexes gets them, and reads the same.
        QVERIFY(raw.exec("DROP INDEX QuillNote_outline"));
        QVERIFY(raw.exec("DROP INDEX QuillNote_outlineContent"));
        {
            PersistenceController upgraded(dataFolder());
            checkOutline(upgraded.loadOutline());
            QCOMPARE(raw.column("SELECT name FROM sqlite_master WHERE name LIKE 'QuillNote_outline%' ORDER BY name"),
                     (QVariantList{"QuillNote_outline", "QuillNote_outlineContent"}));
        }
        controller.emplace(dataFolder());
        RowWrites writes;
        QVERIFY(writes.isWatching());
        // Older code reads such a store as it always did: the indexes change no table.
        QCOMPARE(raw.scalar("SELECT count(*) FROM QuillNote").toInt(), 5);
        // The outline's records carry no content. Saving them whole must neither count the absent
        // content as a change nor write it over the stored values, so the update hook has to stay
        // silent.
        NotebookSnapshot outline = controller->loadOutline();

        NoteRecord read = outline.notes.at(3);
        QVERIFY(controller->loadNoteContent(read));
        QCOMPARE(read, loaded.notes.at(3));

        // The row neither load could read stays as it is through a whole save.
        QVERIFY(controller->save(outline));
        QCOMPARE(writes.take(), QStringList());
        QCOMPARE(raw.scalar("SELECT count(*) FROM QuillNote").toInt(), 5);
        NoteRecord retitled = outline.notes.at(3);
        retitled.title = QStringLiteral("Retitled");
        retitled.isPinned = true;
        QVERIFY(controller->saveNote(retitled));
        QCOMPARE(writes.take(), QStringList{"QuillNote UPDATE"});
        // The edit was made on an outline record. Expecting the full record with just title and
        // pin changed proves that the update left body, formatted text and payloads in place.
        NoteRecord expected = loaded.notes.at(3);
        expected.title = retitled.title;
        expected.isPinned = true;
        QCOMPARE(controller->load().notes.at(3), expected);

        // A note without its content cannot become a new row, nor be read once gone.
        NoteRecord stray = retitled;
        // A new id has no stored row whose content the save could leave alone, so writing the
        // record would create a note with its content lost. The save is refused instead, and a
        // read by that id finds nothing.
        stray.id = QUuid::createUuid();
        QVERIFY(!controller->saveNote(stray));
        QVERIFY(!controller->loadNoteContent(stray));
    }

    // A body that surely holds more characters than a note is edited with
    // (more than three bytes of UTF-8 for each) is read only as far as it is
    // shown, never cut inside a character, and a save of the cut record keeps
    // the stored body whole.
    void bodiesTooLongToEditAreReadCut_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("editableCharacters");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("cut");
        const QString ascii = QString(33, QLatin1Char('a'));
        // 33 bytes are more than 3 × 10 = 30, so the body surely has more than 10 characters and
        // is marked as cut. The text still comes back whole, since 33 characters fit into what is
        // shown of a cut body.
        QTest::newRow("more bytes than three a character") << ascii << 10 << ascii << true;
        // Ten euro signs take 3 bytes each, 30 in all, which is not more than 3 × 10. Ten
        // characters are within the bound, so this body must be read normally. It is the largest
        // size that is not cut.
        QTest::newRow("three-byte characters at the bound") << QString(10, QChar(0x20ac)) << 10
                                                            << QString(10, QChar(0x20ac)) << false;
        QTest::newRow("no bound") << ascii << -1 << ascii << false;
        // The emoji takes two UTF-16 units and begins at the last place shown. Its first half
        // would still fit and its second would not, so it is dropped whole and the text ends one
        // unit short of the limit.
        const QString shown(NoteRecord::cutBodyCharacters - 1, QLatin1Char('s'));
        QTest::newRow("a pair across the shown end") << shown + QStringLiteral("😀 rest") << 10 << shown << true;
    }

    void bodiesTooLongToEditAreReadCut()
    {
        QFETCH(QString, body);
        QFETCH(int, editableCharacters);
        QFETCH(QString, read);
        QFETCH(bool, cut);
        const FolderRecord folder = makeFolder("F", 0);
        NoteRecord note = makeNote(QStringLiteral("Long"), folder.id, 1);
        note.body = body;
        note.bodyRTF = QByteArray("{\\rtf1 long}");
        {
            PersistenceController controller(dataFolder());
            QVERIFY(controller.save({{folder}, {note}, std::nullopt}));
        }
        PersistenceController controller(dataFolder());
        NoteRecord shown = controller.loadOutline().notes.at(0);
        // The data rows write "no bound" as a negative number, because an int column has no empty
        // state. Here it becomes the nullopt that the reading call understands.
        const std::optional<qsizetype> bound =
            editableCharacters < 0 ? std::nullopt : std::optional<qsizetype>(editableCharacters);
        QVERIFY(controller.loadNoteContent(shown, bound));
        QCOMPARE(shown.body, read);
        QCOMPARE(shown.bodyCut, cut);
        // A cut record still counts as one without its content, and its formatted text stays away.
        // That is what keeps the following save from taking the shortened body for the user's
        // text.
        QCOMPARE(shown.contentLoaded, !cut);
        QCOMPARE(shown.bodyRTF.has_value(), !cut);

        // Changes a field outside the content. The row is rewritten with the new title while body
        // and bodyRTF must come back exactly as first stored, however short the text in this
        // record is.
        shown.title = QStringLiteral("Renamed");
        QVERIFY(controller.saveNote(shown));
        const NoteRecord stored = controller.load().notes.at(0);
        QCOMPARE(stored.title, shown.title);
        QCOMPARE(stored.body, body);
        QCOMPARE(stored.bodyRTF, note.bodyRTF);
    }

    // A body stored as something else than text is never cut: it fails to read as before.
    void bodyOfAnotherTypeIsNotCut()
    {
        const FolderRecord folder = makeFolder("F", 0);
        const NoteRecord note = makeNote(QStringLiteral("Blob"), folder.id, 1);
        {
            PersistenceController controller(dataFolder());
            QVERIFY(controller.save({{folder}, {note}, std::nullopt}));
        }
        {
            RawStore raw(storePath());
            // 100 zero bytes are more than 3 × 10 = 30, so by size alone the body would count as
            // too long and be cut. The value's type has to be looked at before its length.
            QVERIFY(raw.exec(QStringLiteral("UPDATE QuillNote SET body = zeroblob(100)")));
        }
        PersistenceController controller(dataFolder());
        NoteRecord shown = note;
        shown.unloadContent();
        QVERIFY(!controller.loadNoteContent(shown, 10));
        QVERIFY(!shown.bodyCut);
    }

    // A note's content is read as stored, whatever its size or bytes: texts
    // with broken or no ASCII at all across hundreds of kilobytes, a byte
    // order mark, empty values, and values of another type than expected.
    void contentIsReadAsStored_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariant>("payload");
        QByteArray mixed;
        // Seven steps add 71 bytes: one line of 5 bytes and six pieces of 11. As 71 shares no
        // factor with a power of two, the two-, three- and four-byte characters fall at shifting
        // places around boundaries such as 262144, and some are split there.
        for (int i = 0; mixed.size() < 700'000; ++i)
            mixed += i % 7 ? QByteArray("w\xc3\xa9rds \xe2\x82\xac ") : QByteArray("\xf0\x9f\x98\x80\n");
        QByteArray broken = mixed;
        // Cut sequences and stray bytes near the ends of the pieces read.
        for (const int at : {262'142, 262'143, 524'287, 524'288})
            broken[at] = char(at % 2 ? 0xe2 : 0x80);
        const QByteArray blob(1'500'000, '\x7f');
        QTest::newRow("long, every kind of character") << mixed << QVariant(blob);
        QTest::newRow("long, broken sequences") << broken << QVariant(QByteArray("small"));
        // The first two bytes form a valid character. What follows is a long run of continuation
        // bytes with no start, then a three-byte character that lacks its last byte. The payload
        // is a null array, which is stored as NULL and must read as unset.
        QTest::newRow("long, no ASCII, cut at the end") << QByteArray(600'000, '\xa9').prepend("\xc3") + "\xe2\x82"
                                                         << QVariant(QByteArray());
        // The payload here is empty but not null, so it must come back as a set, empty value,
        // unlike the null one in the row above. The marks at both ends of the body show how a
        // leading one and a later one are treated.
        QTest::newRow("byte order marks") << QByteArray("\xef\xbb\xbfmarked\xef\xbb\xbf") << QVariant(QByteArray(""));
        QTest::newRow("empty, payload as text") << QByteArray("") << QVariant(QStringLiteral("text"));
    }

    void contentIsReadAsStored()
    {
        QFETCH(QByteArray, body);
        QFETCH(QVariant, payload);
        const FolderRecord folder = makeFolder("F", 0);
        const NoteRecord note = makeNote(QStringLiteral("Stored"), folder.id, 1);
        {
            PersistenceController controller(dataFolder());
            QVERIFY(controller.save({{folder}, {note}, std::nullopt}));
        }
        {
            RawStore raw(storePath());
            // The body is bound as bytes and cast to TEXT. SQLite does not check the bytes of such
            // a cast, so broken UTF-8 lands in a value of type text, which a bound QString could
            // not produce.
            QVERIFY(raw.exec("UPDATE QuillNote SET body = CAST(? AS TEXT), richContentPayload = ?", {body, payload}));
        }
        PersistenceController controller(dataFolder());
        NoteRecord shown = controller.loadOutline().notes.at(0);
        QVERIFY(controller.loadNoteContent(shown));
        // QString::fromUtf8() over the whole value sets the expectation, replacement characters
        // included. A body read in pieces must decode as if it had been read at once, so a
        // character split between pieces may not turn into two errors.
        QCOMPARE(shown.body, QString::fromUtf8(body));
        QVERIFY(!shown.body.isNull());
        // Works out the expected payload from the bound value: bytes that are not null come back
        // as they are, while text in this column and NULL both read as unset.
        const std::optional<QByteArray> expected = payload.typeId() == QMetaType::QByteArray && !payload.toByteArray().isNull()
            ? std::optional<QByteArray>(payload.toByteArray())
            : std::nullopt;
        QCOMPARE(shown.richContentPayload, expected);
        QCOMPARE(shown.richContentPayload && shown.richContentPayload->isNull(), false);
    }

    // A long note whose stored pages were damaged after it was written fails
    // to read with the store's own words, on the main thread and ahead.
    void damagedLongContentFailsToRead()
    {
        const FolderRecord folder = makeFolder("F", 0);
        NoteRecord note = makeNote(QStringLiteral("Damaged"), folder.id, 1);
        // Values of 300,000 bytes are far larger than a database page, so SQLite spreads them over
        // a chain of overflow pages. The test breaks one link of that chain, which leaves the
        // row's other columns readable.
        note.body = QString(300'000, QLatin1Char('d'));
        note.richContentPayload = QByteArray(300'000, 'p');
        {
            PersistenceController controller(dataFolder());
            QVERIFY(controller.save({{folder}, {note}, std::nullopt}));
        }
        int pageSize = 0;
        {
            RawStore raw(storePath());
            pageSize = raw.scalar("PRAGMA page_size").toInt();
            // Moves what is in the log into the main file and empties the log. The bytes are then
            // edited in the main file, and a page still held in the log would be read instead of
            // the edited one.
            QVERIFY(raw.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        {
            // An overflow page of the payload, its next page pointed past the file's end.
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray bytes = file.readAll();
            // Each overflow page: the next one's number, then the value's bytes.
            const qsizetype inside = bytes.indexOf(QByteArray(pageSize - 4, 'p'));
            QVERIFY(inside > 0);
            QCOMPARE(inside % pageSize, 4);
            QVERIFY(file.seek(inside - 4));
            // The link is a big-endian page number. 0x7fffffff lies far past the end of this file,
            // so following the chain fails in the middle of the value and the read must not return
            // the part it already has.
            QVERIFY(file.write(QByteArray("\x7f\xff\xff\xff", 4)) == 4);
        }
        // Read as another program would, the store unchecked.
        NotebookDatabase store(storePath());
        // An empty result means the store opened; a value would describe the problem.
        // NotebookDatabase is used directly because the damage has to reach the content read, not
        // a controller's opening check.
        QVERIFY(!store.openReadOnly());
        for (const bool ahead : {false, true}) {
            NoteRecord shown = note;
            shown.unloadContent();
            // The second pass starts the same read in the background first. Its failure must come
            // out of readNoteContent() just like that of a direct read, with the record still
            // marked as not loaded.
            if (ahead)
                store.readNoteContentAhead(shown.id, std::nullopt);
            const Status read = store.readNoteContent(shown);
            QVERIFY(!read);
            QVERIFY2(read.error().message.contains(QLatin1String("malformed")), qPrintable(read.error().message));
            QVERIFY(!shown.contentLoaded);
        }
    }

    // Reads ahead beyond the bound stop the oldest under way, whose row was
    // left since: the newest is read, and the stopped one is never given.
    void aReadAheadBeyondTheBoundStopsTheOldest()
    {
        // These three are declared before the reader that captures them, so they are destroyed
        // after it. The callback runs on other threads, hence the atomic flag and the mutex around
        // the list.
        std::atomic<bool> release{false};
        std::mutex mutex;
        QList<QUuid> stopped;
        NoteContentReadAhead ahead([&](const QUuid &id, std::optional<qsizetype>, const std::shared_ptr<StoreReadCancellation> &reads)
                                       -> Result<NoteRecord> {
            // Stands in for a slow read: it polls until it is released or cancelled. The
            // cancellation is tested again after the loop, so a read that is released and
            // cancelled together still ends as stopped.
            while (!release && !reads->isCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (reads->isCancelled()) {
                const std::lock_guard lock(mutex);
                stopped.append(id);
                return Error{QStringLiteral("stopped")};
            }
            NoteRecord note;
            note.id = id;
            note.body = QStringLiteral("read");
            note.contentLoaded = true;
            return note;
        });
        QList<QUuid> ids;
        for (int i = 0; i < 4; ++i) {
            ids.append(QUuid::createUuid());
            ahead.start(ids.last(), std::nullopt, 1);
        }
        // Four reads are started and just the first is stopped, so three may be under way at once.
        // The callback cannot finish before release is set, which means the stop came from the
        // fourth start and not from a read that ended by itself.
        QTRY_COMPARE(([&] { const std::lock_guard lock(mutex); return stopped; }()), QList<QUuid>{ids.first()});
        release = true;
        for (int i = 0; i < ids.size(); ++i) {
            NoteRecord note;
            note.id = ids.at(i);
            // For the first id take() returns false and leaves the record's body empty; the other
            // three give the text "read". The bound and the last number repeat what start() was
            // given.
            QCOMPARE(ahead.take(note, std::nullopt, 1), i > 0);
            QCOMPARE(note.body, i > 0 ? QStringLiteral("read") : QString());
        }
    }

    // A note's content read ahead is what a read at once gives, as long as
    // nothing was written since it began: after a save here or by another
    // program, or for a read with another bound, the store is read again.
    void contentReadAheadIsGivenOnlyWhileCurrent_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("aheadBound");
        QTest::addColumn<int>("readBound");
        QTest::addColumn<bool>("given");
        QTest::newRow("nothing") << QString() << -1 << -1 << true;
        // The body has 40 characters and the bound is 10. As 40 bytes exceed 3 × 10, both the read
        // ahead and the later read are cut, and with equal bounds the one can stand for the other.
        QTest::newRow("cut body") << QString() << 10 << 10 << true;
        // What was read under a bound of 10 lacks content that an unbounded read must return, so
        // it may not be handed out.
        QTest::newRow("another bound") << QString() << 10 << -1 << false;
        // The save concerns another note, yet the read ahead is dropped. The rule looks at whether
        // the store was written since the read began, not at which row was written.
        QTest::newRow("another note saved here") << QStringLiteral("own") << -1 << -1 << false;
        QTest::newRow("saved by another program") << QStringLiteral("other") << -1 << -1 << false;
    }

    void contentReadAheadIsGivenOnlyWhileCurrent()
    {
        QFETCH(QString, between);
        QFETCH(int, aheadBound);
        QFETCH(int, readBound);
        QFETCH(bool, given);
        const auto bound = [](int characters) {
            return characters < 0 ? std::nullopt : std::optional<qsizetype>(characters);
        };
        const FolderRecord folder = makeFolder("F", 0);
        NoteRecord note = makeNote("Ahead", folder.id, 1);
        note.body = QString(40, QLatin1Char('a'));
        note.bodyRTF = QByteArray("{\\rtf1 ahead}");
        note.richContentPayload = QByteArray("payload");
        note.shapesPayload = QByteArray("[]");
        const NoteRecord other = makeNote("Other", folder.id, 2);
        PersistenceController controller(dataFolder());
        QVERIFY(controller.save({{folder}, {note, other}, std::nullopt}));
        const NotebookSnapshot outline = controller.loadOutline();
        // Looks the record up by id, because the outline is ordered by time and not as the notes
        // were saved. The result is dereferenced without a test, so the id must be one the outline
        // holds.
        const auto outlineOf = [&outline](const QUuid &id) {
            return *std::find_if(outline.notes.cbegin(), outline.notes.cend(), [&id](const NoteRecord &each) { return each.id == id; });
        };

        controller.readNoteContentAhead(note.id, bound(aheadBound));
        if (between == QLatin1String("own")) {
            NoteRecord retitled = outlineOf(other.id);
            retitled.title = QStringLiteral("Retitled");
            QVERIFY(controller.saveNote(retitled));
        } else if (between == QLatin1String("other")) {
            RawStore raw(storePath());
            QVERIFY(raw.exec("UPDATE QuillNote SET body = 'Theirs', richContentPayload = NULL WHERE title = 'Ahead'"));
        }
        // The counter is shared by all readers in the process and rises when a read ahead is used.
        // The test compares differences, so earlier tests do not disturb it.
        const quint64 givenBefore = NoteContentReadAhead::notesGiven();
        NoteRecord shown = outlineOf(note.id);
        QVERIFY(controller.loadNoteContent(shown, bound(readBound)));
        QCOMPARE(NoteContentReadAhead::notesGiven() - givenBefore, quint64(given ? 1 : 0));
        // A read ahead can be used once. The second load finds none waiting, goes to the store and
        // leaves the counter alone, which makes it the plain read that the first result is
        // compared with.
        NoteRecord readAtOnce = outlineOf(note.id);
        QVERIFY(controller.loadNoteContent(readAtOnce, bound(readBound)));
        QCOMPARE(NoteContentReadAhead::notesGiven() - givenBefore, quint64(given ? 1 : 0));
        QCOMPARE(shown, readAtOnce);
        QCOMPARE(shown.body, between == QLatin1String("other") ? QStringLiteral("Theirs") : note.body);
        QCOMPARE(shown.bodyCut, readBound >= 0);
        QCOMPARE(shown.richContentPayload.has_value(), between != QLatin1String("other") && readBound < 0);
    }

    void loadOrderKeepsStoreOrderOnTies()
    {
        const FolderRecord late = makeFolder("late", 9);
        const FolderRecord tieA = makeFolder("tie A", 1);
        const FolderRecord tieB = makeFolder("tie B", 1);
        // Ids in the reverse of store order, so the outline index gives the rows in another order.
        const auto withID = [](NoteRecord note, const char *id) {
            note.id = QUuid::fromString(QLatin1String(id));
            return note;
        };
        // The notes are saved as n1 to n4 with ids running from D down to A, so an index ordered
        // by id yields n4, n3, n2, n1. Sorting that by time alone would put n3 before n2, which
        // share time 3. Store order has to break the tie, giving n2, n3, n4, n1.
        const NoteRecord n1 = withID(makeNote("n1", late.id, 1), "DDDDDDDD-0000-4000-8000-000000000000");
        const NoteRecord n2 = withID(makeNote("n2", late.id, 3), "CCCCCCCC-0000-4000-8000-000000000000");
        const NoteRecord n3 = withID(makeNote("n3", late.id, 3), "BBBBBBBB-0000-4000-8000-000000000000");
        const NoteRecord n4 = withID(makeNote("n4", late.id, 2), "AAAAAAAA-0000-4000-8000-000000000000");
        std::optional<PersistenceController> controller(std::in_place, dataFolder());
        QVERIFY(controller->save({{late, tieA, tieB}, {n1, n2, n3, n4}, std::nullopt}));
        const NotebookSnapshot loaded = controller->load();
        // Folders run the other way from notes, oldest first: the two made at 1 s keep the order
        // in which they were saved and the one made at 9 s comes last, although it was stored
        // first.
        QCOMPARE(loaded.folders, (QList<FolderRecord>{tieA, tieB, late}));
        QCOMPARE(loaded.notes, (QList<NoteRecord>{n2, n3, n4, n1}));

        // The outline is read in its index's order (by id) and put in the same order.
        const auto ids = [](const QList<NoteRecord> &notes) {
            QList<QUuid> list;
            for (const NoteRecord &note : notes)
                list.append(note.id);
            return list;
        };
        const QList<QUuid> expected{n2.id, n3.id, n4.id, n1.id};
        QCOMPARE(ids(controller->loadOutline().notes), expected);
        // The first outline came from a call on an open controller. A reopened controller may have
        // read it during the opening check, so the order is checked on that path as well.
        controller.reset();
        PersistenceController reopened(dataFolder());
        const NotebookSnapshot outline = reopened.loadOutline();
        QCOMPARE(outline.folders, (QList<FolderRecord>{tieA, tieB, late}));
        QCOMPARE(ids(outline.notes), expected);
    }

    void notesWithoutFoldersLoadIntoInbox()
    {
        // The two notes name two different folders, neither of which is stored. Loading puts both
        // into a single new folder named Inbox, not one for each id.
        const QUuid missing = QUuid::createUuid();
        const NoteRecord a = makeNote("a", missing, 1);
        const NoteRecord b = makeNote("b", QUuid::createUuid(), 2);
        PersistenceController controller(dataFolder());
        QVERIFY(controller.save({{}, {a, b}, std::nullopt}));

        const NotebookSnapshot loaded = controller.load();
        QCOMPARE(loaded.folders.size(), 1);
        const FolderRecord inbox = loaded.folders.first();
        QCOMPARE(inbox.name, QStringLiteral("Inbox"));
        QVERIFY(!inbox.parentFolderID && inbox.tags.isEmpty() && !inbox.isPinned);
        for (const NoteRecord &note : loaded.notes)
            QCOMPARE(note.folderID, inbox.id);
        // Nothing is written until the next whole save.
        RawStore raw(storePath());
        // The raw count shows that the folder exists in the loaded snapshot alone. Saving that
        // snapshot writes it and moves both notes to its id, so the count of distinct folder ids
        // drops from 2 to 1.
        QCOMPARE(raw.scalar("SELECT count(*) FROM QuillFolder").toInt(), 0);
        QVERIFY(controller.save(loaded));
        QCOMPARE(raw.scalar("SELECT count(*) FROM QuillFolder").toInt(), 1);
        QCOMPARE(raw.scalar("SELECT count(DISTINCT folderID) FROM QuillNote").toString(), QStringLiteral("1"));

        // With no notes left there is nothing to give a home to, so the load after it must not
        // invent an Inbox.
        QVERIFY(controller.save({}));
        QVERIFY(controller.load().folders.isEmpty());
    }

    // Rows are read as the layout says: an attribute that may hold no value
    // and holds none, or one of another type, takes its default. A row that
    // lacks one every record needs is listed, once, and no save removes or
    // rewrites it, whether or not the controller read it first.
    void rowsAreReadLeniently()
    {
        createEmptyStore();
        const QString folderID = JsonCodec::uuidString(QUuid::createUuid());
        const QString good = JsonCodec::uuidString(QUuid::createUuid());
        const QString badFolder = JsonCodec::uuidString(QUuid::createUuid());
        const QString textDate = JsonCodec::uuidString(QUuid::createUuid());
        {
            RawStore raw(storePath());
            const QString folderInsert = "INSERT INTO QuillFolder (id, name, createdAt, parentFolderID, isPinned, tagsJSON) VALUES (?, ?, ?, ?, ?, ?)";
            // Three optional values of the wrong kind in one readable row: a parent that is no
            // UUID reads as no parent, tags that are a JSON object read as no tags, and the pin of
            // 1 is kept. The row below has a bad id, which no record can do without.
            QVERIFY(raw.exec(folderInsert, {folderID, "Odd parent", 0.0, "not-a-uuid", 1, "{\"a\":1}"}));
            QVERIFY(raw.exec(folderInsert, {"lost", "Bad id", 0.0, QVariant(), QVariant(), QVariant()}));
            const QString noteInsert = "INSERT INTO QuillNote (id, folderID, title, body, createdAt, updatedAt, tagsJSON, isPinned) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
            QVERIFY(raw.exec(noteInsert, {good, folderID, "Good", "", 1.0, 2.0, "[\"t\"]", QVariant()}));
            QVERIFY(raw.exec(noteInsert, {badFolder, "garbage", "Bad folder", "", 1.0, 2.0, "[]", 0}));
            QVERIFY(raw.exec(noteInsert, {JsonCodec::uuidString(QUuid::createUuid()), folderID, "No tags", "", 1.0, 3.0, QVariant(), QVariant()}));
            // SQLite cannot turn "yesterday" into a number, so the REAL column keeps it as text. A
            // creation date has no default, which makes this whole row unreadable, unlike the rows
            // above with NULL tags or pin.
            QVERIFY(raw.exec(noteInsert, {textDate, folderID, "Text date", "", "yesterday", 2.0, "[]", 0}));
            QVERIFY(raw.exec("INSERT INTO QuillNotebookMeta (id, binderLayoutJSON) VALUES ('main', ?)", {QByteArray("{\"folderOrderEntries\":[]}")}));
        }
        // Each entry gives the kind, the row's place in its table, the id and title as stored, and
        // the attribute that could not be read. The notes went in as Good, Bad folder, No tags and
        // Text date, so the unreadable ones are rows 2 and 4.
        const QList<UnreadableStoredRow> unreadable{
            {UnreadableStoredRow::Kind::folder, 2, QStringLiteral("lost"), QStringLiteral("Bad id"), QStringLiteral("id")},
            {UnreadableStoredRow::Kind::note, 2, badFolder, QStringLiteral("Bad folder"), QStringLiteral("folderID")},
            {UnreadableStoredRow::Kind::note, 4, textDate, QStringLiteral("Text date"), QStringLiteral("createdAt")},
        };
        {
            PersistenceController controller(dataFolder());
            const NotebookSnapshot loaded = controller.load();
            QCOMPARE(loaded.folders.size(), 1);
            QVERIFY(!loaded.folders.first().parentFolderID);
            QVERIFY(loaded.folders.first().isPinned);
            QVERIFY(loaded.folders.first().tags.isEmpty());
            QCOMPARE(loaded.notes.size(), 2);
            QCOMPARE(loaded.notes.at(0).title, QStringLiteral("No tags"));
            QVERIFY(loaded.notes.at(0).tags.isEmpty());
            QVERIFY(!loaded.notes.at(0).isPinned);
            QCOMPARE(loaded.notes.at(1).tags, QStringList{"t"});
            QVERIFY(!loaded.notes.at(1).isPinned);
            QVERIFY(!loaded.binderLayout);
            // Taking the list empties it. The outline read that follows meets the same three rows
            // again, and the second take must still be empty, or the user would be told of them at
            // each load.
            QCOMPARE(controller.takeUnreadableRows(), unreadable);
            QCOMPARE(controller.loadOutline().notes.size(), 2);
            QVERIFY(controller.takeUnreadableRows().isEmpty());

            // A whole save writes what was read and leaves the rest; another
            // program's commit, which has the rows indexed again, changes nothing.
            QVERIFY(controller.save(loaded));
            {
                RawStore raw(storePath());
                QVERIFY(raw.exec("UPDATE QuillNotebookMeta SET binderLayoutJSON = NULL"));
            }
            // An empty snapshot deletes the rows that were read, here one folder and two notes.
            // The unreadable ones are not in the snapshot either, but the controller must not take
            // their absence for a deletion.
            QVERIFY(controller.save({}));
        }
        RawStore raw(storePath());
        QCOMPARE(raw.column("SELECT title FROM QuillNote ORDER BY rowid"), (QVariantList{"Bad folder", "Text date"}));
        QCOMPARE(raw.column("SELECT name FROM QuillFolder ORDER BY rowid"), QVariantList{"Bad id"});
        // Nor does one never read through this controller.
        QVERIFY(raw.exec("INSERT INTO QuillNote (id, folderID, title, body, createdAt, updatedAt) VALUES ('none', ?, 'Unread', '', 1, 2)",
                         {folderID}));
        {
            // This controller saves without having loaded anything, so it has to find out by
            // itself that the row with the id 'none' is unreadable before it deletes what the
            // empty snapshot lacks.
            PersistenceController controller(dataFolder());
            QVERIFY(controller.save({}));
        }
        QCOMPARE(raw.column("SELECT title FROM QuillNote ORDER BY rowid"), (QVariantList{"Bad folder", "Text date", "Unread"}));
        QCOMPARE(raw.scalar("SELECT count(*) FROM QuillFolder").toInt(), 1);
    }

    // Of rows that share an id, saves update the last in store order, also
    // once the store's rows are indexed again after another program wrote.
    void rowsSharingAnIdSaveIntoTheLast()
    {
        const FolderRecord folder = makeFolder("F", 0);
        NoteRecord note = makeNote("n", folder.id, 1);
        PersistenceController controller(dataFolder());
        QVERIFY(controller.save({{folder}, {note}, std::nullopt}));
        {
            RawStore raw(storePath());
            // Copies the row with its id, so rowids 1 and 2 now share it. The next statement
            // changes the title of the first, which lets the test tell from the titles which of
            // them the save reached.
            QVERIFY(raw.exec("INSERT INTO QuillNote SELECT * FROM QuillNote"));
            QVERIFY(raw.exec("UPDATE QuillNote SET title = 'first' WHERE rowid = 1"));
        }
        note.title = QStringLiteral("saved");
        // The commit by the other connection makes the controller's knowledge of the rows out of
        // date. It looks the rows up again and must pick rowid 2, not the rowid 1 it wrote before.
        QVERIFY(controller.saveNote(note));
        RawStore raw(storePath());
        QCOMPARE(raw.column("SELECT title FROM QuillNote ORDER BY rowid"), (QVariantList{"first", "saved"}));
    }

    // Each value is read by the type SQLite kept it with, in the full load
    // and in the outline alike.
    void storedValueTypesAreReadByType()
    {
        createEmptyStore();
        const QUuid folderID = QUuid::createUuid();
        // Stored dates count seconds from this instant. A stored 86400 is therefore one day after
        // it, and 1.25 is 1250 ms after it, as the expectations further down spell out.
        const QString reference = QStringLiteral("2001-01-01T00:00:00Z");
        const QDateTime origin = QDateTime::fromString(reference, Qt::ISODate);
        // One row's values as they are bound. QVariant keeps the type of each, and that type
        // decides what SQLite stores; columns left out of the struct get the same value in all
        // rows.
        struct Row {
            const char *name;
            QVariant id;
            QVariant createdAt;
            QVariant isPinned;
            QVariant titleRTF;
            QVariant iconName;
            QVariant tagsJSON;
        };
        const QString lower = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        // Seven rows, of which the first four are readable. 0.5 stays a REAL in the INTEGER column
        // and counts as pinned, while "yes" stays text and does not. Text where bytes belong and
        // bytes where text belongs read as unset. Ids in braces, with a non-ASCII letter or stored
        // as bytes make the row unreadable.
        const QList<Row> rows = {
            {"lower-case id", lower, qlonglong(86400), 0.5, QByteArray("{\\rtf1 t}"), "sf:doc", "[\"a\",\"b\"]"},
            {"same tags again", JsonCodec::uuidString(QUuid::createUuid()), 1.25, "yes", "{\\rtf1 text}", QByteArray("icon"), "[\"a\",\"b\"]"},
            {"other tags, zero flag", JsonCodec::uuidString(QUuid::createUuid()), 2.0, 0.0, QVariant(), QVariant(), "[\"c\"]"},
            {"tags as bytes", JsonCodec::uuidString(QUuid::createUuid()), 3.0, qlonglong(2), QVariant(), QVariant(), QByteArray("[\"d\"]")},
            {"braced id", QUuid::createUuid().toString(), 4.0, 1, QVariant(), QVariant(), "[]"},
            {"non-ASCII id", QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964f\u00e9"), 5.0, 1, QVariant(), QVariant(), "[]"},
            {"id as bytes", JsonCodec::uuidString(QUuid::createUuid()).toUtf8(), 6.0, 1, QVariant(), QVariant(), "[]"},
        };
        {
            RawStore raw(storePath());
            QVERIFY(raw.exec("INSERT INTO QuillFolder (id, name, createdAt) VALUES (?, 'F', 0)", {JsonCodec::uuidString(folderID).toLower()}));
            for (const Row &row : rows) {
                QVERIFY2(raw.exec("INSERT INTO QuillNote (id, folderID, title, body, createdAt, updatedAt, tagsJSON, isPinned, "
                                  "titleRTF, iconName) VALUES (?, ?, ?, 'b', ?, 1, ?, ?, ?, ?)",
                                  {row.id, JsonCodec::uuidString(folderID), QString::fromLatin1(row.name), row.createdAt,
                                   row.tagsJSON, row.isPinned, row.titleRTF, row.iconName}),
                         row.name);
            }
        }
        PersistenceController controller(dataFolder());
        // The outline is read before the full load and both go through the same checks, so the two
        // readers cannot drift apart in how they treat a type. The body is the one expected
        // difference.
        const NotebookSnapshot outline = controller.loadOutline();
        const NotebookSnapshot full = controller.load();
        for (const NotebookSnapshot *loaded : {&full, &outline}) {
            QCOMPARE(loaded->folders.size(), 1);
            QCOMPARE(loaded->folders.first().id, folderID);
            // A QMap sorts its keys, so the titles compare in alphabetical order whatever order
            // the rows load in. The three rows with unusable ids must not appear.
            QMap<QString, NoteRecord> byTitle;
            for (const NoteRecord &note : loaded->notes)
                byTitle.insert(note.title, note);
            QCOMPARE(byTitle.keys(), (QStringList{"lower-case id", "other tags, zero flag", "same tags again", "tags as bytes"}));
            QVERIFY(byTitle.value("tags as bytes").tags.isEmpty());
            QVERIFY(byTitle.value("tags as bytes").isPinned);
            const NoteRecord first = byTitle.value("lower-case id");
            QCOMPARE(first.id, QUuid::fromString(lower));
            QCOMPARE(first.folderID, folderID);
            QCOMPARE(first.createdAt, origin.addDays(1));
            QVERIFY(first.isPinned);
            QCOMPARE(first.titleRTF, std::optional<QByteArray>("{\\rtf1 t}"));
            QCOMPARE(first.iconName, std::optional<QString>("sf:doc"));
            QCOMPARE(first.tags, (QStringList{"a", "b"}));
            const NoteRecord again = byTitle.value("same tags again");
            QCOMPARE(again.createdAt, origin.addMSecs(1250));
            QVERIFY(!again.isPinned);
            QVERIFY(!again.titleRTF);
            QVERIFY(!again.iconName);
            QCOMPARE(again.tags, (QStringList{"a", "b"}));
            QCOMPARE(byTitle.value("other tags, zero flag").tags, QStringList{"c"});
            QVERIFY(!byTitle.value("other tags, zero flag").isPinned);
            // Comparing the pointer tells which of the two snapshots is being checked. The title
            // is not blank, so the outline has no reason to carry the body.
            QCOMPARE(first.body, loaded == &full ? QStringLiteral("b") : QString());
        }
    }

    void savesWriteOnlyWhatChanged()
    {
        FolderRecord folder = makeFolder("F", 0);
        QList<NoteRecord> notes;
        for (int i = 0; i < 5; ++i)
            notes.append(makeNote(QStringLiteral("n%1").arg(i), folder.id, i));
        NotebookSnapshot snapshot{{folder}, notes, std::nullopt};
        {
            PersistenceController controller(dataFolder());
            QVERIFY(controller.save(snapshot));
        }
        RawStore raw(storePath());
        PersistenceController controller(dataFolder());
        RowWrites writes;
        QVERIFY(writes.isWatching());
        // Loading the rows back is what a real session does before it saves. The save that follows
        // gets the same values and must find no difference, or each autosave would rewrite the
        // whole store.
        snapshot = controller.load();
        const QStringList before = raw.dump();

        QVERIFY(controller.save(snapshot));
        QCOMPARE(writes.take(), QStringList());
        QCOMPARE(raw.dump(), before);

        NoteRecord edited = snapshot.notes.at(2);
        edited.body = QStringLiteral("edited");
        QVERIFY(controller.saveNote(edited));
        QCOMPARE(writes.take(), QStringList{"QuillNote UPDATE"});
        // Saves the same record a second time. The controller has to remember what the first save
        // wrote, not what it loaded, to see that nothing is left to do.
        QVERIFY(controller.saveNote(edited));
        QCOMPARE(writes.take(), QStringList());

        // The body edit is stored already, so putting it into the snapshot adds no write. Of the
        // two differences from the loaded snapshot just the new title is left, which gives one
        // UPDATE and not two.
        snapshot.notes[2] = edited;
        snapshot.notes[4].title = QStringLiteral("retitled");
        QVERIFY(controller.save(snapshot));
        QCOMPARE(writes.take(), QStringList{"QuillNote UPDATE"});

        const NoteRecord fresh = makeNote("fresh", folder.id, 9);
        QVERIFY(controller.saveNote(fresh));
        QCOMPARE(writes.take(), QStringList{"QuillNote INSERT"});

        folder.name = QStringLiteral("Renamed");
        QVERIFY(controller.saveFolder(folder));
        QCOMPARE(writes.take(), QStringList{"QuillFolder UPDATE"});

        // An UPDATE and not an INSERT: the whole save at the start made the meta row although it
        // had no layout. On a store with single-row saves alone, the row does not exist yet and a
        // layout save inserts it.
        QVERIFY(controller.saveLayout(BinderLayoutSnapshot{}));
        QCOMPARE(writes.take(), QStringList{"QuillNotebookMeta UPDATE"});

        // Dropping rows from the snapshot deletes them; the meta row stays with no layout.
        QVERIFY(controller.save({}));
        QCOMPARE(raw.scalar("SELECT count(*) FROM QuillNote").toInt(), 0);
        QCOMPARE(raw.scalar("SELECT count(*) FROM QuillFolder").toInt(), 0);
        QCOMPARE(raw.scalar("SELECT count(*) FROM QuillNotebookMeta").toInt(), 1);
        QVERIFY(raw.scalar("SELECT binderLayoutJSON FROM QuillNotebookMeta").isNull());
    }

    void anotherWritersChangeIsNotSkipped()
    {
        const FolderRecord folder = makeFolder("F", 0);
        const NoteRecord note = makeNote("Mine", folder.id, 1);
        PersistenceController controller(dataFolder());
        QVERIFY(controller.save({{folder}, {note}, std::nullopt}));
        const NotebookSnapshot loaded = controller.load();
        {
            // The snapshot loaded before still equals what the controller last wrote. Compared
            // with that memory alone the save would find nothing to do and leave "Theirs" in the
            // file, so the controller must notice the other connection's commit first.
            RawStore raw(storePath());
            QVERIFY(raw.exec("UPDATE QuillNote SET title = 'Theirs'"));
        }
        QVERIFY(controller.save(loaded));
        QCOMPARE(controller.load().notes.first().title, QStringLiteral("Mine"));
        QVERIFY(controller.saveNote(note));
        QCOMPARE(controller.load().notes.first().title, QStringLiteral("Mine"));
    }

    // Previews read ahead on another connection, after the outline loads or
    // while the store is checked, match a plain read, and a change made after
    // the read started shows instead of what it read.
    void bodyPrefixesReadAheadShowLaterChanges_data()
    {
        QTest::addColumn<int>("opening");
        // An empty change stands for none, "own" for a save through the controller and "other" for
        // a commit by another connection. The three ways to open times the four cases make twelve
        // rows.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        // After the outline; while checked; shown while checked.
        for (const int opening : {0, 1, 2}) {
            const char *when = opening == 0 ? "after the outline: " : opening == 1 ? "while checked: " : "shown while checked: ";
            QTest::addRow("%snone", when) << opening << QString() << 6 << QStringLiteral("Stored");
            // The read ahead fetched 6 characters and 11 are asked for. The short starts cannot
            // answer that, so the call must go to the store; "Stored body" is 11 characters long.
            QTest::addRow("%slonger read asked for", when) << opening << QString() << 11 << QStringLiteral("Stored body");
            QTest::addRow("%ssaved here", when) << opening << QStringLiteral("own") << 6 << QStringLiteral("Edited");
            QTest::addRow("%ssaved by another program", when)
                << opening << QStringLiteral("other") << 6 << QStringLiteral("Theirs");
        }
    }

    void bodyPrefixesReadAheadShowLaterChanges()
    {
        QFETCH(int, opening);
        const bool whileChecked = opening > 0;
        QFETCH(QString, change);
        QFETCH(int, length);
        QFETCH(QString, expected);
        const FolderRecord folder = makeFolder("F", 0);
        // Enough rows for a read ahead to take them in parts.
        QList<NoteRecord> notes;
        for (int i = 0; i < 150; ++i)
            notes.append(makeNote("Stored", folder.id, i));
        NoteRecord note = notes.at(3);
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{folder}, notes, std::nullopt}));
        }
        // The 6 asks for the starts to be read during the opening check, and the flag lets the
        // controller return before the verdict. Without the options, prefetchBodyPrefixes() starts
        // the read once the outline is loaded.
        auto controller = whileChecked
            ? std::make_unique<PersistenceController>(dataFolder(), PersistenceController::ProjectOpening{6, opening == 2})
            : std::make_unique<PersistenceController>(dataFolder());
        QCOMPARE(controller->awaitsVerdict(), opening == 2);
        QCOMPARE(controller->loadOutline().notes.size(), notes.size());
        if (!whileChecked)
            controller->prefetchBodyPrefixes(6);
        if (change == QLatin1String("own")) {
            note.body = QStringLiteral("Edited body");
            QVERIFY(controller->saveNote(note));
        } else if (change == QLatin1String("other")) {
            RawStore raw(storePath());
            QVERIFY(raw.exec("UPDATE QuillNote SET body = 'Theirs body'"));
        }
        const Result<QHash<UuidKey, QString>> prefixes = controller->loadBodyPrefixes(length);
        QVERIFY(prefixes);
        QCOMPARE(prefixes->size(), notes.size());
        const QString unchanged = QStringLiteral("Stored body").left(length);
        for (const NoteRecord &each : notes) {
            // A save here changes just the one note, while the other program's UPDATE has no WHERE
            // and changes all 150. The notes that were not changed must still show their stored
            // start, whether it was read ahead or not.
            const bool changed = each.id == note.id || change == QLatin1String("other");
            QCOMPARE(prefixes->value(each.id), changed ? expected : unchanged);
        }
    }

    // Opening reads the outline before anything asks for it; a change made
    // in between, here or by another program, must still show.
    void changesAfterOpeningShowInTheFirstOutline()
    {
        const FolderRecord folder = makeFolder("F", 0);
        NoteRecord note = makeNote("Stored", folder.id, 1);
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{folder}, {note}, std::nullopt}));
        }
        {
            PersistenceController controller(dataFolder());
            QCOMPARE(controller.loadOutline().notes.first().title, QStringLiteral("Stored"));
        }
        {
            // The outline may have been read during the constructor, before the other connection
            // commits. The first call for it must notice the commit and read again.
            PersistenceController controller(dataFolder());
            RawStore raw(storePath());
            QVERIFY(raw.exec("UPDATE QuillNote SET title = 'Theirs'"));
            QCOMPARE(controller.loadOutline().notes.first().title, QStringLiteral("Theirs"));
        }
        {
            PersistenceController controller(dataFolder());
            note.title = QStringLiteral("Mine");
            QVERIFY(controller.saveNote(note));
            QCOMPARE(controller.loadOutline().notes.first().title, QStringLiteral("Mine"));
        }
        {
            // A full load comes first here. The outline asked for after it must still hold the
            // saved title, whichever of the two reads its rows come from.
            PersistenceController controller(dataFolder());
            QCOMPARE(controller.load().notes.first().body, note.body);
            QCOMPARE(controller.loadOutline().notes.first().title, QStringLiteral("Mine"));
        }
    }

    // A large store opened while it is checked reads its notes on another
    // connection: the folders, the layout and any notes asked for come at
    // once, in load order, and the whole outline once the read is in, as a
    // whole read gives it. A whole save made before the notes are taken is
    // refused; a save of one note neither waits for them nor is lost: it is
    // read back at once and written once they and the verdict are in. A store made before the
    // indexes that reading ahead needs gains them from its check.
    void notesOfALargeStoreArriveApart()
    {
        const FolderRecord first = makeFolder("First", 0);
        const FolderRecord second = makeFolder("Second", 1);
        const QUuid root = QUuid::createUuid();
        QList<NoteRecord> notes;
        // 2400 notes split evenly, 800 to each of the two folders and 800 to an id with no folder.
        // Integer division gives notes 0 and 1 the time 0, notes 2 and 3 the time 1, and so on.
        // Pinned are notes 7, 507, 1007, 1507 and 2007.
        for (int i = 0; i < 2400; ++i) {
            // Equal times in each pair: ties keep store order.
            NoteRecord note = makeNote(QStringLiteral("Note %1").arg(i), i % 3 == 0 ? first.id : i % 3 == 1 ? second.id : root,
                                       double(i / 2));
            note.isPinned = i % 500 == 7;
            notes.append(note);
        }
        notes[4].title = QStringLiteral(" ");
        BinderLayoutSnapshot layout;
        layout.expandedFolderIDs = {first.id};
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{first, second}, notes, layout}));
        }
        NotebookSnapshot whole;
        {
            PersistenceController reader(dataFolder());
            whole = reader.loadOutline();
        }
        QCOMPARE(whole.notes.size(), notes.size());
        // Takes the first matches, up to the count, from an outline read in one piece, so the
        // expectations follow the real load order without repeating its rule here.
        const auto inLoadOrder = [&whole](const std::function<bool(const NoteRecord &)> &keep, int count) {
            QList<NoteRecord> kept;
            for (const NoteRecord &note : whole.notes) {
                if (keep(note) && kept.size() < count)
                    kept.append(note);
            }
            return kept;
        };
        const PersistenceController::ProjectOpening opening{std::nullopt, true};
        {
            PersistenceController controller(dataFolder(), opening);
            QSignalSpy arrived(&controller, &PersistenceController::notesArrived);
            QVERIFY(controller.notesArriving());
            const NotebookSnapshot head = controller.loadOutlineHead();
            QCOMPARE(head.folders, whole.folders);
            QVERIFY(head.notes.isEmpty());
            QVERIFY(head.binderLayout && whole.binderLayout);
            QCOMPARE(head.binderLayout->encoded(), whole.binderLayout->encoded());
            // The second argument caps the count: asked for up to 10 the answer is 10, asked for
            // up to 5000 it is the full 800. No folder id means the pinned notes, of which there
            // are 5.
            QCOMPARE(controller.countNotes(first.id, 10), 10);
            QCOMPARE(controller.countNotes(first.id, 5000), 800);
            QCOMPARE(controller.countNotes(std::nullopt, 100), 5);

            // Asks for three groups in one call: two notes by id, the newest 6 under the id
            // without a folder, and the newest 2 pinned ones. They come back as one list in load
            // order, not group by group.
            const QList<NoteRecord> ahead = controller.loadNotesAhead(NotesAhead{{notes[4].id, notes[5].id}, {{root, 6}}, 2});
            // Worked out, the list is 2399, 2396, 2393, 2390, 2387, 2384 for the container, then
            // 2007 and 1507 for the pins, then 4 and 5. The last two share a time, and the stable
            // sort keeps them in the order they were appended, which is store order.
            QList<NoteRecord> expected = inLoadOrder(
                [&](const NoteRecord &note) { return note.folderID == root; }, 6);
            for (const NoteRecord &pinned : inLoadOrder([](const NoteRecord &note) { return note.isPinned; }, 2))
                expected.append(pinned);
            for (const int i : {4, 5})
                expected.append(*std::find_if(whole.notes.cbegin(), whole.notes.cend(),
                                              [&](const NoteRecord &note) { return note.id == notes[i].id; }));
            std::stable_sort(expected.begin(), expected.end(),
                             [](const NoteRecord &a, const NoteRecord &b) { return a.updatedAt > b.updatedAt; });
            // Removes a note that belongs to two groups. std::unique drops neighbours alone, so
            // the sort has to come first. With the present numbers the groups do not overlap.
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            QCOMPARE(ahead, expected);
            // The blank title's note keeps its body, as in a whole read.
            QVERIFY(std::any_of(ahead.cbegin(), ahead.cend(), [&](const NoteRecord &note) {
                return note.id == notes[4].id && note.body == notes[4].body;
            }));

            // Until the notes are taken the controller cannot tell a deleted note from one that is
            // still being read. It therefore refuses a whole save, even of a complete snapshot
            // like this one.
            QVERIFY(!controller.save(whole));
            // The signal can have come before this line, and wait() looks just for a further one.
            // Testing the count first avoids waiting in vain for a second signal.
            QVERIFY(arrived.count() == 1 || arrived.wait());
            QCOMPARE(controller.loadOutline().notes, whole.notes);
            QVERIFY(!controller.notesArriving());
        }
        {
            PersistenceController controller(dataFolder(), opening);
            QSignalSpy arrived(&controller, &PersistenceController::notesArrived);
            QVERIFY(controller.notesArriving());
            NoteRecord edited = whole.notes.at(9);
            QVERIFY(controller.loadNoteContent(edited));
            edited.body = QStringLiteral("Edited while the notes arrived");
            QVERIFY(controller.saveNote(edited));
            // Saving one note did not end the arrival, so it did not wait for it. The reread that
            // follows gets the new body although the file still holds the old one, because the
            // kept edit is consulted first.
            QVERIFY(controller.notesArriving());
            NoteRecord reread = whole.notes.at(9);
            QVERIFY(controller.loadNoteContent(reread));
            QCOMPARE(reread.body, edited.body);
            QVERIFY(arrived.count() == 1 || arrived.wait());
            QTRY_VERIFY(!controller.awaitsVerdict());
            // Reads the file through a separate connection while the controller is still open, so
            // it shows what was written and not what the controller holds in memory.
            const NotebookSnapshot stored = PersistenceController::loadReadOnly(dataFolder());
            QCOMPARE(stored.notes.size(), notes.size());
            QVERIFY(std::any_of(stored.notes.cbegin(), stored.notes.cend(), [&edited](const NoteRecord &note) {
                return note.id == edited.id && note.body == edited.body;
            }));
        }
        {
            // Closed at once: the read of the notes stops, the row still goes in.
            auto controller = std::make_unique<PersistenceController>(dataFolder(), opening);
            QVERIFY(controller->notesArriving());
            NoteRecord edited = whole.notes.at(11);
            QVERIFY(controller->loadNoteContent(edited));
            edited.body = QStringLiteral("Edited, then closed at once");
            QVERIFY(controller->saveNote(edited));
            controller.reset();
            const NotebookSnapshot stored = PersistenceController::loadReadOnly(dataFolder());
            QCOMPARE(stored.notes.size(), notes.size());
            QVERIFY(std::any_of(stored.notes.cbegin(), stored.notes.cend(), [&edited](const NoteRecord &note) {
                return note.id == edited.id && note.body == edited.body;
            }));
        }
        {
            RawStore raw(storePath());
            QVERIFY(raw.exec("DROP INDEX QuillNote_containerOrder"));
            QVERIFY(raw.exec("DROP INDEX QuillNote_pinned"));
        }
        {
            PersistenceController controller(dataFolder(), opening);
            // Without the two indexes the notes are not read apart, and the outline comes in one
            // piece as for a small store. The check puts the indexes back, so the last controller
            // in this test reads its notes apart again.
            QVERIFY(!controller.notesArriving());
            QCOMPARE(controller.loadOutline().notes.size(), notes.size());
            QTRY_VERIFY(!controller.awaitsVerdict());
        }
        {
            RawStore raw(storePath());
            QCOMPARE(raw.scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('QuillNote_containerOrder', 'QuillNote_pinned')")
                         .toInt(),
                     2);
        }
        PersistenceController controller(dataFolder(), opening);
        QVERIFY(controller.notesArriving());
    }

    // Closing a store opened before its check, with its notes and their body
    // starts still being read beside it, stops those reads rather than
    // waiting for them: none reports done, the check says nothing about the
    // store, and the store opens again whole. The stored order of every note
    // is the largest value such a store holds, and the stopped read leaves it
    // unread.
    void closingStopsTheReadsBesideTheStore()
    {
        // Enough rows for the background reads to be still running when close() is called. With a
        // few notes they could end first, and nothing would be left to stop.
        constexpr int generated = 100000;
        const FolderRecord folder = makeFolder("Folder", 0);
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{folder}, {makeNote(QStringLiteral("Written"), folder.id, 1)}, std::nullopt}));
        }
        const QString added = GeneratedNotes::addPlainNotes(storePath(), generated);
        QVERIFY2(added.isEmpty(), qPrintable(added));
        BinderNoteOrderEntry order{folder.id, {}};
        {
            RawStore raw(storePath());
            // Lists the ids from the last row to the first. Store order would look the same as no
            // stored order, so the reverse makes the comparison at the end tell that the layout
            // was really read.
            for (const QVariant &id : raw.column(QStringLiteral("SELECT id FROM QuillNote ORDER BY rowid DESC")))
                order.noteIDs.append(QUuid::fromString(id.toString()));
            const BinderLayoutSnapshot layout{{}, {order}, {folder.id}};
            QVERIFY(raw.exec(QStringLiteral("DELETE FROM QuillNotebookMeta")));
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO QuillNotebookMeta (id, binderLayoutJSON) VALUES ('main', ?)"),
                             {layout.encoded()}));
        }

        // A read that ended before the close was asked for may report: on a
        // loaded machine the check can end while the window is still opening.
        std::atomic<bool> closeAsked{false};
        std::atomic<int> reported{0};
        const auto report = [&closeAsked, &reported] {
            if (closeAsked.load())
                ++reported;
        };
        QElapsedTimer closing;
        {
            NotebookDatabase database(storePath());
            database.setNotesReadHandler(report);
            database.setBodyPrefixesReadHandler([&report](quint64) { report(); });
            QVERIFY(!database.open(100, report));
            // All three kinds of work must be pending at this point: the check, the notes and the
            // body starts. If one had ended already, the close would no longer prove that it can
            // be stopped.
            QVERIFY(database.awaitsVerdict());
            QVERIFY(database.notesArriving());
            QVERIFY(database.bodyPrefixesPending());
            closing.start();
            // Set before close() is entered, so a report made while it runs is counted. Set
            // afterwards, such a report would slip through.
            closeAsked = true;
            database.close();
        }
        const qint64 closedMs = closing.elapsed();
        QCOMPARE(reported.load(), 0);
        qInfo("closed in %lld ms", closedMs);
        // A wide limit, since a loaded machine may be slow. It catches a close that waits for
        // something that does not end; the time itself is printed for a reader to judge.
        QVERIFY2(closedMs < 10000, qPrintable(QString::number(closedMs)));

        NotebookDatabase reopened(storePath());
        QVERIFY(!reopened.open());
        const NotebookDatabase::Contents whole = reopened.readAll(NotebookDatabase::NoteContent::leftOut);
        QCOMPARE(whole.notes.size(), generated + 1);
        QVERIFY(whole.layout);
        QCOMPARE(whole.layout->noteOrderEntries.size(), 1);
        QCOMPARE(whole.layout->noteOrderEntries.first().noteIDs, order.noteIDs);
        // A check that is broken off gives no verdict. Had it been taken for a failed one, the
        // store would have been set aside, and a recovery folder would lie here.
        QVERIFY(QDir(dataFolder()).entryList({QStringLiteral("PersistentStoreRecovery-*")}, QDir::Dirs).isEmpty());
    }

    // A store whose rows read fine but whose integrity check fails is set
    // aside untouched, its log included, and none of its rows are shown. One
    // shown while it is checked reads until the verdict, and then is refused
    // as one that failed at once; a save made meanwhile is never written.
    void storeFailingItsCheckIsSetAsideWithItsLog_data()
    {
        QTest::addColumn<bool>("readsPreviewsWhileChecked");
        QTest::addColumn<QString>("shownWhileChecked");
        QTest::newRow("check alone") << false << QString();
        QTest::newRow("previews read after the check") << true << QString();
        QTest::newRow("shown while checked, the verdict arrives") << true << QStringLiteral("waits");
        QTest::newRow("shown while checked, a save takes the verdict") << false << QStringLiteral("saves");
    }

    void storeFailingItsCheckIsSetAsideWithItsLog()
    {
        QFETCH(bool, readsPreviewsWhileChecked);
        QFETCH(QString, shownWhileChecked);
        const FolderRecord folder = makeFolder("F", 0);
        QList<NoteRecord> notes;
        for (int i = 0; i < 300; ++i)
            notes.append(makeNote(QStringLiteral("Note %1").arg(i), folder.id, i));
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{folder}, notes, std::nullopt}));
        }
        qint64 indexPage = 0;
        {
            RawStore raw(storePath());
            // The number of the page where the id index begins. Page 1 holds the schema table, and
            // harming that would make the store fail at once, so the test insists on a later page.
            indexPage = raw.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'QuillNote_id'").toLongLong();
        }
        QVERIFY(indexPage > 1);
        // The id index's root page gets an invalid page type: only the check reads it.
        {
            QFile store(storePath());
            QVERIFY(store.open(QIODevice::ReadWrite));
            // Pages are numbered from 1, so page n starts at (n - 1) × 4096: page 5 at byte 16384.
            // The first byte of an index page gives its type, and 0x7f is none that SQLite knows.
            QVERIFY(store.seek((indexPage - 1) * 4096));
            QCOMPARE(store.write(QByteArray(1, '\x7f')), qint64(1));
        }
        const QString copy = m_dir->filePath("copy");
        QDir().mkpath(copy);
        {
            // A commit that stays in the log, as after a crash.
            RawStore raw(storePath());
            // Writes to a table that the damaged index does not belong to, so the commit works.
            // The copies are made while this connection is open, because closing the last one
            // would merge the log into the store and delete it.
            QVERIFY(raw.exec("INSERT INTO QuillNotebookMeta (id) VALUES ('scratch')"));
            QVERIFY(QFileInfo(storePath() + "-wal").size() > 0);
            QVERIFY(QFile::copy(storePath(), copy + "/Quillstead.store"));
            QVERIFY(QFile::copy(storePath() + "-wal", copy + "/Quillstead.store-wal"));
        }
        const QByteArray storeBytes = readFile(copy + "/Quillstead.store");
        const QByteArray logBytes = readFile(copy + "/Quillstead.store-wal");

        StderrCapture output;
        PersistenceController::ProjectOpening opening;
        if (readsPreviewsWhileChecked)
            opening.bodyPrefixReadAhead = 6;
        // Any text in this column means that the store is shown before its verdict; the text
        // itself then chooses between just waiting and saving an edit first.
        opening.opensBeforeVerdict = !shownWhileChecked.isEmpty();
        auto controller = std::make_unique<PersistenceController>(copy, opening);
        if (opening.opensBeforeVerdict) {
            QSignalSpy refused(controller.get(), &PersistenceController::storeRefused);
            QVERIFY(controller->awaitsVerdict());
            // The table itself is intact and all 300 notes can be read. Being readable is thus no
            // proof that the store is sound, and the answer may still be withdrawn by the verdict.
            QCOMPARE(controller->loadOutline().notes.size(), notes.size());
            if (shownWhileChecked == QLatin1String("saves")) {
                NoteRecord edited = notes.first();
                edited.title = QStringLiteral("Edited");
                QVERIFY(controller->saveNote(edited));
                QVERIFY(refused.wait());
            } else {
                QVERIFY(refused.wait());
            }
            QVERIFY(!controller->awaitsVerdict());
            QVERIFY(!controller->isStoreLoaded());
            // After the refusal the controller holds no store, so even a complete snapshot cannot
            // be saved through it. The signal must also have come once and not again for the
            // failed save.
            QVERIFY(!controller->save({{folder}, notes, std::nullopt}));
            QCOMPARE(refused.count(), 1);
        }
        QVERIFY2(output.text().contains("The store is damaged"), qPrintable(output.text()));
        QVERIFY(controller->hadExistingPersistentStore());
        QVERIFY(controller->persistentStoreRecovery().has_value());
        QVERIFY(controller->loadOutline().notes.isEmpty());
        // Either answer is right: an error, or a list without entries. What may not happen is that
        // starts read ahead from the damaged store come back after it was set aside.
        const Result<QHash<UuidKey, QString>> prefixes = controller->loadBodyPrefixes(6);
        QVERIFY(!prefixes || prefixes->isEmpty());
        const QStringList folders = recoveryFolders(copy);
        QCOMPARE(folders.size(), 1);
        // Compares with the bytes copied before the open. The check and the reads before the
        // verdict must leave both files as they were, and the log must be moved with the store,
        // since the latest commit lives there alone.
        QCOMPARE(readFile(copy + '/' + folders.first() + "/Quillstead.store"), storeBytes);
        QCOMPARE(readFile(copy + '/' + folders.first() + "/Quillstead.store-wal"), logBytes);
    }

    // A sound store shown while it is checked reads at once. A save made
    // before the verdict is kept without waiting for it, its content read
    // back from it meanwhile (whole, as body starts, in a search of bodies),
    // and written when the store closes, even at once. Left alone the
    // verdict arrives by itself.
    void soundStoreShownWhileCheckedSaves()
    {
        const FolderRecord folder = makeFolder("F", 0);
        QList<NoteRecord> notes;
        for (int i = 0; i < 50; ++i)
            notes.append(makeNote(QStringLiteral("Note %1").arg(i), folder.id, i));
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{folder}, notes, std::nullopt}));
        }
        const PersistenceController::ProjectOpening opening{std::nullopt, true};
        {
            PersistenceController controller(dataFolder(), opening);
            QSignalSpy refused(&controller, &PersistenceController::storeRefused);
            QVERIFY(controller.awaitsVerdict());
            QCOMPARE(controller.loadOutline().notes.size(), notes.size());
            NoteRecord edited = notes.at(7);
            edited.body = QString();
            QVERIFY(controller.loadNoteContent(edited));
            QCOMPARE(edited.body, notes.at(7).body);
            edited.body = QStringLiteral("Edited before the verdict");
            QVERIFY(controller.saveNote(edited));
            // The save returned while the check was still running. From here on the edit exists in
            // memory alone, and the four reads below have to combine it with the older rows in the
            // file.
            QVERIFY(controller.awaitsVerdict());
            NoteRecord reread = notes.at(7);
            reread.body = QString();
            QVERIFY(controller.loadNoteContent(reread));
            QCOMPARE(reread.body, edited.body);
            QCOMPARE(controller.loadBodyPrefixes(6).value().value(edited.id), QStringLiteral("Edited"));
            QCOMPARE(controller.loadBodyPrefix(edited.id, 6).value(), QStringLiteral("Edited"));
            // The search word is in capitals and the body has it in small letters, so the search
            // ignores case. Of the 50 notes just the edited one holds the word, and it holds it
            // just in the kept edit.
            const QHash<UuidKey, QString> found = controller.loadBodiesContaining({QStringLiteral("VERDICT")}).value();
            QCOMPARE(found.keys(), QList<UuidKey>{edited.id});
            // Searches for the text that the edit replaced. The file still has it in this note's
            // row, so the kept edit must take away matches from the stored rows as well as add its
            // own.
            QVERIFY(!controller.loadBodiesContaining({notes.at(7).body}).value().contains(edited.id));
            QCOMPARE(refused.count(), 0);
        }
        {
            PersistenceController controller(dataFolder(), opening);
            // Nothing is asked of the controller meanwhile; the verdict comes in through the event
            // loop that this macro keeps running. The load after it shows that the earlier block
            // wrote the edit on closing.
            QTRY_VERIFY(!controller.awaitsVerdict());
            QVERIFY(controller.isStoreLoaded());
            const NotebookSnapshot loaded = controller.load();
            const auto found = std::find_if(loaded.notes.cbegin(), loaded.notes.cend(),
                                            [&](const NoteRecord &note) { return note.id == notes.at(7).id; });
            QVERIFY(found != loaded.notes.cend());
            QCOMPARE(found->body, QStringLiteral("Edited before the verdict"));
        }
    }

    // A note erased while its rows are kept reads as gone at once, though
    // its row stays until the verdict, and an edit kept for it before is
    // never written.
    void noteErasedWhileCheckedReadsAsGone()
    {
        const FolderRecord folder = makeFolder("F", 0);
        QList<NoteRecord> notes;
        for (int i = 0; i < 50; ++i)
            notes.append(makeNote(QStringLiteral("Note %1 verdict").arg(i), folder.id, i));
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{folder}, notes, std::nullopt}));
        }
        RawStore raw(storePath());
        PersistenceController controller(dataFolder(), PersistenceController::ProjectOpening{std::nullopt, true});
        RowWrites writes;
        QVERIFY(writes.isWatching());
        QVERIFY(controller.awaitsVerdict());
        NoteRecord edited = notes.at(7);
        edited.body = QStringLiteral("Edited before the verdict");
        QVERIFY(controller.saveNote(edited));
        const NoteRecord &untouched = notes.at(8);
        // Erases two notes at once: one with an edit waiting to be written and one that was not
        // touched. The first tests that the edit is dropped, the second that a plain stored row is
        // hidden.
        QVERIFY(controller.saveRows({PendingStoreWrites::Erasure{{edited.id, untouched.id}, {}}}));
        QVERIFY(controller.awaitsVerdict());

        const QHash<UuidKey, QString> prefixes = controller.loadBodyPrefixes(6).value();
        const QHash<UuidKey, QString> found = controller.loadBodiesContaining({QStringLiteral("VERDICT")}).value();
        // All 50 bodies contain the word, the erased ones too, and their rows are still in the
        // file. 48 matches mean that both were left out of the search.
        QCOMPARE(found.size(), notes.size() - 2);
        for (const NoteRecord &erased : {edited, untouched}) {
            NoteRecord reread = erased;
            reread.body = QString();
            QVERIFY(!controller.loadNoteContent(reread));
            QVERIFY(!controller.loadBodyPrefix(erased.id, 6));
            QVERIFY(!prefixes.contains(erased.id));
            QVERIFY(!found.contains(erased.id));
        }
        QCOMPARE(controller.loadOutline().notes.size(), notes.size() - 2);

        QTRY_VERIFY(!controller.awaitsVerdict());
        // Two deletions and no update: the kept edit was dropped when its note was erased. Writing
        // it first and deleting the row afterwards would end in the same rows but would show here.
        QCOMPARE(writes.take(), (QStringList{"QuillNote DELETE", "QuillNote DELETE"}));
        QCOMPARE(raw.scalar("SELECT count(*) FROM QuillNote").toInt(), notes.size() - 2);
    }

    void failedSaveRollsBackAndNextSaveCatchesUp()
    {
        FolderRecord folder = makeFolder("Before", 0);
        const NoteRecord kept = makeNote("kept", folder.id, 1);
        PersistenceController controller(dataFolder());
        QVERIFY(controller.save({{folder}, {kept}, std::nullopt}));
        RawStore raw(storePath());
        QVERIFY(raw.exec("CREATE TABLE blocker (on_ INTEGER)"));
        QVERIFY(raw.exec("INSERT INTO blocker VALUES (1)"));
        // The trigger is made after the controller has opened the store, since parts the app did
        // not make are removed at opening. It fires just while the blocker table has a row, so the
        // test can switch it off by deleting that row and leave the schema alone.
        QVERIFY(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON QuillNote WHEN (SELECT count(*) FROM blocker) > 0 "
                         "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
        const QStringList before = raw.dump();

        folder.name = QStringLiteral("After");
        const NoteRecord added = makeNote("added", folder.id, 2);
        // Changes three things at once: a folder's name, a new note and a layout. Just the new
        // note is refused, so the unchanged dump proves that the other two were rolled back with
        // it.
        const NotebookSnapshot wanted{{folder}, {kept, added}, BinderLayoutSnapshot{}};
        const Status failed = controller.save(wanted);
        QVERIFY(!failed);
        QVERIFY2(failed.errorMessage().contains("refused by test"), qPrintable(failed.errorMessage()));
        QCOMPARE(raw.dump(), before);
        QVERIFY(!controller.saveNote(added));
        QCOMPARE(raw.dump(), before);

        QVERIFY(raw.exec("DELETE FROM blocker"));
        // The same snapshot again. If the controller had noted the folder's new name as saved
        // before the rollback, it would skip it now and the file would keep "Before".
        QVERIFY(controller.save(wanted));
        const NotebookSnapshot loaded = controller.load();
        QCOMPARE(loaded.folders, QList<FolderRecord>{folder});
        QCOMPARE(loaded.notes, (QList<NoteRecord>{added, kept}));
        QVERIFY(loaded.binderLayout.has_value());
    }

    void storeCopiedWithoutItsSharedMemoryFileOpens()
    {
        const FolderRecord folder = makeFolder("Only in the log", 0);
        const QString copy = m_dir->filePath("copy");
        QDir().mkpath(copy);
        {
            PersistenceController controller(dataFolder());
            // The name says where the data must come from: the commit is still in the log when the
            // files are copied. A reopened copy that ignored the log would come up without the
            // folder.
            QVERIFY(controller.save({{folder}, {}, std::nullopt}));
            // While the store is open its latest commit lives in the "-wal" file.
            QVERIFY(QFileInfo(storePath() + "-wal").size() > 0);
            QVERIFY(QFile::copy(storePath(), copy + "/Quillstead.store"));
            QVERIFY(QFile::copy(storePath() + "-wal", copy + "/Quillstead.store-wal"));
        }
        StderrCapture output;
        PersistenceController reopened(copy);
        // Nothing on stderr and no recovery: a log without its shared memory file is a normal
        // state. SQLite builds that file anew from the log.
        QCOMPARE(output.text(), QString());
        QVERIFY(!reopened.persistentStoreRecovery());
        QCOMPARE(reopened.load().folders, QList<FolderRecord>{folder});
    }

    // One store, one holder: a second controller (another window of work, or
    // another copy of the app) once replaced the first one's notes. It is
    // refused with its reason and changes nothing; once the first closes,
    // the store opens again.
    void secondControllerOnOneStoreIsRefused()
    {
        const FolderRecord folder = makeFolder("Mine", 0);
        auto first = std::make_unique<PersistenceController>(dataFolder());
        QVERIFY(first->save({{folder}, {}, std::nullopt}));
        {
            StderrCapture output;
            PersistenceController second(dataFolder());
            QVERIFY(!second.isStoreLoaded());
            // The default problem stands in when there is none, so a wrong outcome shows up as a
            // failed comparison and not as access to an empty optional.
            QCOMPARE(second.openProblem().value_or(StoreOpenProblem{}).reason, StoreOpenProblem::Reason::inUse);
            QVERIFY(!second.persistentStoreRecovery());
            QVERIFY(second.load().folders.isEmpty());
            // The empty snapshot would delete the folder if it went through. It must be refused,
            // and the first controller must still find its folder and be able to save afterwards.
            QVERIFY(!second.save({{}, {}, std::nullopt}));
        }
        QCOMPARE(first->load().folders, QList<FolderRecord>{folder});
        QVERIFY(first->saveNote(makeNote("Still mine", folder.id, 1)));
        first.reset();
        PersistenceController reopened(dataFolder());
        QVERIFY(reopened.isStoreLoaded());
        QCOMPARE(reopened.load().notes.size(), 1);
    }

    // A store that cannot be written is refused at open, as read-only,
    // whether or not its "-wal" and "-shm" files lie beside it (with them it
    // once opened, and every edit failed).
    void readOnlyStoreIsRefusedAsReadOnly_data()
    {
        QTest::addColumn<bool>("withCompanions");
        QTest::newRow("store alone") << false;
        QTest::newRow("with -wal and -shm") << true;
    }
    void readOnlyStoreIsRefusedAsReadOnly()
    {
        QFETCH(bool, withCompanions);
        SmallFileSystem medium;
        // File permissions do not bind root, so as root the test needs a mounted file system that
        // can be made read-only as a whole. With neither means at hand it is skipped and does not
        // pass by accident.
        if (!medium.isMounted() && ::geteuid() == 0)
            QSKIP("root ignores permissions and no file system could be mounted");
        const QString folder = medium.path() + QStringLiteral("/data");
        const QString copy = medium.path() + QStringLiteral("/copy");
        QVERIFY(QDir().mkpath(copy));
        {
            PersistenceController writer(folder);
            QVERIFY(writer.save({{makeFolder("Kept", 0)}, {}, std::nullopt}));
            // While it is open the companions exist; copied then, they stay.
            for (const char *suffix : {"", "-wal", "-shm"})
                QVERIFY(QFile::copy(folder + "/Quillstead.store" + suffix, copy + "/Quillstead.store" + suffix));
        }
        // The folder whose writer has closed holds the store alone, since closing merges the log
        // and removes the companions. The copies taken while it was open keep theirs. The check
        // below makes sure that this difference is really there.
        const QString store = withCompanions ? copy : folder;
        QCOMPARE(QFileInfo::exists(store + "/Quillstead.store-wal"), withCompanions);
        const QStringList before = QDir(store).entryList(QDir::Files);
        if (!medium.makeReadOnly()) {
            for (const QString &name : before)
                QVERIFY(QFile::setPermissions(store + '/' + name, QFileDevice::ReadOwner));
            // The folder loses its write permission too, because SQLite creates the companions and
            // the app its lock file in it. The files come first: setting their permissions needs a
            // folder that can still be entered.
            QVERIFY(QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }

        StderrCapture output;
        PersistenceController controller(store);
        QVERIFY(!controller.isStoreLoaded());
        QCOMPARE(controller.openProblem().value_or(StoreOpenProblem{}).reason, StoreOpenProblem::Reason::readOnly);
        QVERIFY(!controller.persistentStoreRecovery());
        // Being refused must leave no trace, so the list of files is the same as before the
        // attempt.
        QCOMPARE(QDir(store).entryList(QDir::Files), before);
        // Gives the folder its write permission back, since without it the files in it could not
        // be deleted during the clean-up.
        QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void garbageStoreIsMovedAsideAndMarked()
    {
        QDir().mkpath(dataFolder());
        // 4096 letters do not begin with the header SQLite expects, so the file is not a database
        // at all. The log beside it is just as meaningless, yet it must be kept with the store.
        const QByteArray garbage(4096, 'G');
        QVERIFY(writeFile(storePath(), garbage));
        QVERIFY(writeFile(storePath() + "-wal", "wal bytes"));

        {
        StderrCapture output;
        PersistenceController controller(dataFolder());
        const QString printed = output.text();
        QVERIFY2(printed.startsWith("Quillstead Core Data failed to load: "), qPrintable(printed));
        QVERIFY(printed.contains(". Backing up store files and attempting recovery...\n"));

        QVERIFY(controller.hadExistingPersistentStore());
        QVERIFY(controller.persistentStoreRecovery().has_value());
        QVERIFY(controller.isStoreLoaded());
        const QStringList folders = recoveryFolders(dataFolder());
        QCOMPARE(folders.size(), 1);
        // The name ends in digits and nothing else, which also keeps these folders apart from the
        // marker file with the same prefix.
        QVERIFY(QRegularExpression("^PersistentStoreRecovery-\\d+$").match(folders.first()).hasMatch());
        const QString backup = dataFolder() + '/' + folders.first();
        QCOMPARE(readFile(backup + "/Quillstead.store"), garbage);
        QCOMPARE(readFile(backup + "/Quillstead.store-wal"), QByteArray("wal bytes"));
        // The recovery gives the backup as a plain path without a slash at its end, while the
        // marker file stores a file URL that ends in one. Both forms are pinned down here because
        // each is compared as text.
        QCOMPARE(controller.persistentStoreRecovery()->backupPath(), backup);

        // The marker is what keeps the project closed on the next open.
        const auto marker = PersistentStoreRecovery::readLatest(dataFolder());
        QVERIFY(marker.has_value());
        QCOMPARE(marker->backupDirectoryURL.toString(), QUrl::fromLocalFile(backup + "/").toString());
        QVERIFY(marker->backupDirectoryURL.toString().endsWith('/'));
        QCOMPARE(marker->errorDescription, controller.persistentStoreRecovery()->errorDescription);

        // The empty replacement works, and a later open leaves the marker alone.
        QVERIFY(controller.save({{makeFolder("new", 0)}, {}, std::nullopt}));
        }
        PersistenceController again(dataFolder());
        QVERIFY(!again.persistentStoreRecovery());
        QCOMPARE(again.load().folders.size(), 1);
        // The marker outlives the open that wrote it and a later clean one. Opening the
        // replacement store well is thus no reason to delete it.
        QVERIFY(PersistentStoreRecovery::readLatest(dataFolder()).has_value());
    }

    void recoveriesNeverShareAFolder()
    {
        QDir().mkpath(dataFolder());
        QVERIFY(writeFile(storePath(), QByteArray(2048, 'A')));
        StderrCapture output;
        { PersistenceController first(dataFolder()); }
        // Puts a second unreadable file in the place of the fresh store that the first recovery
        // made. The two recoveries follow at once on each other, which is when their folder names
        // could collide.
        QVERIFY(QFile::remove(storePath()));
        QVERIFY(writeFile(storePath(), QByteArray(2048, 'B')));
        PersistenceController second(dataFolder());
        const QStringList folders = recoveryFolders(dataFolder());
        QCOMPARE(folders.size(), 2);
        QByteArrayList contents;
        for (const QString &folder : folders)
            contents.append(readFile(dataFolder() + '/' + folder + "/Quillstead.store").left(1));
        // Just the first letter of each backup is compared, and the letters are sorted, so the
        // test does not depend on which folder name sorts first. Finding both A and B means that
        // neither backup replaced the other.
        std::sort(contents.begin(), contents.end());
        QCOMPARE(contents, (QByteArrayList{"A", "B"}));
        QCOMPARE(PersistentStoreRecovery::readLatest(dataFolder())->backupPath(),
                 second.persistentStoreRecovery()->backupPath());
        QCOMPARE(output.text().count("Backing up store files"), 2);
    }

    void unwritableMarkerKeepsTheStoreInPlace()
    {
        // Makes a folder, with another folder in it, where the marker file should go. Writing the
        // marker then fails, whatever the permissions, and so also when the tests run as root.
        QDir().mkpath(dataFolder() + "/PersistentStoreRecovery.latest.json/blocked");
        const QByteArray garbage(1024, 'x');
        QVERIFY(writeFile(storePath(), garbage));
        {
            StderrCapture output;
            PersistenceController controller(dataFolder());
            QVERIFY(output.text().contains("Quillstead Core Data recovery failed: "));
            QVERIFY(!controller.isStoreLoaded());
            QVERIFY(controller.hadExistingPersistentStore());
            QVERIFY(controller.persistentStoreRecovery().has_value());
            QVERIFY(controller.load().folders.isEmpty());
            QVERIFY(!controller.save({{makeFolder("x", 0)}, {}, std::nullopt}));
        }
        // The order of steps matters: a store moved away without a marker would look like a new,
        // empty project at the next open. So when the marker cannot be written, the file stays
        // where it is and no backup folder is left.
        QCOMPARE(readFile(storePath()), garbage);
        QVERIFY(recoveryFolders(dataFolder()).isEmpty());

        QVERIFY(QDir(dataFolder() + "/PersistentStoreRecovery.latest.json").removeRecursively());
        StderrCapture output;
        // With the way clear the same garbage goes through a normal recovery. The failed attempt
        // left nothing behind that stands in its way.
        PersistenceController retried(dataFolder());
        QVERIFY(output.text().contains("Backing up store files"));
        QVERIFY(retried.persistentStoreRecovery().has_value());
        QVERIFY(retried.isStoreLoaded());
        QVERIFY(PersistentStoreRecovery::readLatest(dataFolder()).has_value());
    }

    void schemaProblems_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<bool>("recovers");
        const QString folder = "CREATE TABLE QuillFolder (id TEXT NOT NULL, name TEXT NOT NULL, createdAt REAL NOT NULL, "
                               "parentFolderID TEXT, iconName TEXT, titleRTF BLOB, tagsJSON TEXT, isPinned INTEGER);";
        const QString meta = "CREATE TABLE QuillNotebookMeta (id TEXT NOT NULL, binderLayoutJSON BLOB);";
        const QString noteStart = "CREATE TABLE QuillNote (id TEXT NOT NULL, folderID TEXT NOT NULL, ";
        const QString noteEnd = "body TEXT NOT NULL, createdAt REAL NOT NULL, updatedAt REAL NOT NULL, tagsJSON TEXT);";
        QTest::newRow("missing table") << folder + meta << true;
        // The text lacks the title, a required column for which no default exists, so the store is
        // set aside. The next row has the title and lacks 11 optional note columns, which the open
        // adds without a recovery.
        QTest::newRow("missing required column") << folder + meta + noteStart + noteEnd << true;
        QTest::newRow("older optional columns") << folder + meta + noteStart + "title TEXT NOT NULL, " + noteEnd << false;
        QTest::newRow("someone else's database") << QString("CREATE TABLE unrelated (x);") << true;
    }
    void schemaProblems()
    {
        QFETCH(QString, schema);
        QDir().mkpath(dataFolder());
        {
            RawStore raw(storePath());
            // Splits the script at the semicolons because exec() takes one statement. The
            // statements hold none of their own, so this simple way is enough.
            for (const QString &statement : schema.split(';', Qt::SkipEmptyParts))
                QVERIFY(raw.exec(statement));
        }
        StderrCapture output;
        PersistenceController controller(dataFolder());
        output.text();
        QTEST(controller.persistentStoreRecovery().has_value(), "recovers");
        QVERIFY(controller.isStoreLoaded());
        // Even the unrelated table is not reported as a removed part: a file without the app's
        // tables is treated as another database and set aside whole.
        QVERIFY(!controller.foreignSchemaRemoval());
        const NoteRecord note = makeNote("n", QUuid::createUuid(), 1);
        QVERIFY(controller.saveNote(note));
        QCOMPARE(controller.load().notes.first().id, note.id);
    }

    // Stores as earlier versions left them hold nothing the app did not make.
    void earlierStoresOpenAsTheyAre_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("current") << QStringList();
        QTest::newRow("before the read-ahead indexes")
            << QStringList{"DROP INDEX QuillNote_containerOrder", "DROP INDEX QuillNote_pinned"};
        // The indexes go first, because SQLite refuses to drop a column that an index names. The
        // schema number goes back to 0, so neither it nor the lost column may make the store look
        // foreign.
        QTest::newRow("before the outline indexes and a column")
            << QStringList{"DROP INDEX QuillNote_containerOrder", "DROP INDEX QuillNote_pinned",
                           "DROP INDEX QuillNote_outline", "DROP INDEX QuillNote_outlineContent",
                           "ALTER TABLE QuillNote DROP COLUMN pdfSourceURLString", "PRAGMA user_version = 0"};
    }
    void earlierStoresOpenAsTheyAre()
    {
        QFETCH(QStringList, statements);
        const FolderRecord folder = makeFolder("F", 0);
        const NoteRecord note = makeNote("n", folder.id, 1);
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{folder}, {note}, std::nullopt}));
        }
        {
            RawStore raw(storePath());
            for (const QString &statement : statements)
                QVERIFY(raw.exec(statement));
        }
        PersistenceController controller(dataFolder(), PersistenceController::ProjectOpening{std::nullopt, true});
        QTRY_VERIFY(!controller.awaitsVerdict());
        QVERIFY(controller.isStoreLoaded());
        QVERIFY(!controller.foreignSchemaRemoval());
        QCOMPARE(controller.load().notes, QList<NoteRecord>{note});
        // A copy is made before foreign parts are removed or indexes rebuilt. None here means that
        // the additions to an earlier store count as ordinary upkeep.
        QVERIFY(QDir(dataFolder()).entryList({QStringLiteral("StoreBeforeRepair-*")}, QDir::Dirs).isEmpty());
    }

    // A store made by a build that kept one fewer attribute, one that may
    // hold no value: each row reads with the attribute's default, read only
    // (another project's notes) as when opened; the open adds the column,
    // holding that default in every row, and the store stays its own.
    void storeLackingAnOptionalColumnReadsEveryRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // What every row holds once it is added, as SQL writes it.
        QTest::addColumn<QString>("added");
        // The rows come from the model itself, so an optional attribute added there is tested
        // without a change here. It does need an entry in the tables of defaults in the test
        // below.
        for (const auto &entity : QuillsteadCoreDataModel::make()) {
            for (const auto &attribute : entity.attributes) {
                if (attribute.required)
                    continue;
                // Tags are added as an empty JSON list and the pin as 0, while the others get
                // NULL. The text is in SQL notation because the test compares it with what
                // SQLite's quote() returns.
                const QString added = attribute.name == QLatin1String("tagsJSON") ? QStringLiteral("'[]'")
                    : attribute.name == QLatin1String("isPinned")                  ? QStringLiteral("0")
                                                                                   : QStringLiteral("NULL");
                QTest::addRow("%s.%s", qPrintable(entity.name), qPrintable(attribute.name))
                    << entity.name << attribute.name << added;
            }
        }
    }
    void storeLackingAnOptionalColumnReadsEveryRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, added);
        FolderRecord folder = makeFolder("F", 0);
        // Between them the records carry a value other than the default in each optional
        // attribute. Otherwise a dropped column would read the same as a kept one and the
        // comparison would prove nothing.
        folder.tags = {QStringLiteral("kept")};
        FolderRecord inner = makeFolder("Inner", 1);
        inner.parentFolderID = folder.id;
        inner.isPinned = true;
        inner.iconName = QStringLiteral("star");
        inner.titleRTF = QByteArray("{\\rtf1 Inner}");
        QList<NoteRecord> notes;
        for (int i = 0; i < 4; ++i) {
            NoteRecord note = makeNote(QStringLiteral("Note %1").arg(i), i % 2 ? folder.id : inner.id, i);
            note.tags = {QStringLiteral("t%1").arg(i)};
            note.isPinned = i == 1;
            note.bodyRTF = QByteArray("{\\rtf1 b}");
            note.richContentPayload = note.editorTypingAttributesPayload = note.shapesPayload = QByteArray("x");
            note.titleRTF = QByteArray("{\\rtf1 t}");
            note.iconName = note.embeddedFileType = note.embeddedFileAssetID = note.pdfSourceURLString = QStringLiteral("s");
            note.embeddedFilePayload = QByteArray("%PDF");
            notes.append(note);
        }
        const BinderLayoutSnapshot layout = BinderDisplayOrdering::defaultLayout({folder, inner}, notes);
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{folder, inner}, notes, layout}));
        }
        {
            RawStore raw(storePath());
            // The indexes that name the column go with it; the open makes them again.
            for (const char *index : {"QuillNote_outline", "QuillNote_outlineContent", "QuillNote_containerOrder", "QuillNote_pinned"})
                QVERIFY(raw.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index))));
            // SQLite drops no column that an index uses, so the four indexes had to go before.
            // They are dropped whatever the column is, which keeps the test free of knowing which
            // index names which.
            QVERIFY(raw.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column)));
        }
        // Each record as it reads without the attribute.
        const QHash<QString, std::function<void(FolderRecord &)>> folderDefaults{
            {"parentFolderID", [](FolderRecord &r) { r.parentFolderID.reset(); }},
            {"iconName", [](FolderRecord &r) { r.iconName.reset(); }},
            {"titleRTF", [](FolderRecord &r) { r.titleRTF.reset(); }},
            {"tagsJSON", [](FolderRecord &r) { r.tags.clear(); }},
            {"isPinned", [](FolderRecord &r) { r.isPinned = false; }},
        };
        // One function for each optional attribute, found by column name. A name without an entry
        // yields an empty std::function, and calling that throws, so a new optional attribute
        // needs a line here.
        const QHash<QString, std::function<void(NoteRecord &)>> noteDefaults{
            {"tagsJSON", [](NoteRecord &r) { r.tags.clear(); }},
            {"bodyRTF", [](NoteRecord &r) { r.bodyRTF.reset(); }},
            {"richContentPayload", [](NoteRecord &r) { r.richContentPayload.reset(); }},
            {"editorTypingAttributesPayload", [](NoteRecord &r) { r.editorTypingAttributesPayload.reset(); }},
            {"titleRTF", [](NoteRecord &r) { r.titleRTF.reset(); }},
            {"iconName", [](NoteRecord &r) { r.iconName.reset(); }},
            {"embeddedFileType", [](NoteRecord &r) { r.embeddedFileType.reset(); }},
            {"embeddedFileAssetID", [](NoteRecord &r) { r.embeddedFileAssetID.reset(); }},
            {"embeddedFilePayload", [](NoteRecord &r) { r.embeddedFilePayload.reset(); }},
            {"isPinned", [](NoteRecord &r) { r.isPinned = false; }},
            {"shapesPayload", [](NoteRecord &r) { r.shapesPayload.reset(); }},
            {"pdfSourceURLString", [](NoteRecord &r) { r.pdfSourceURLString.reset(); }},
        };
        QList<FolderRecord> expectedFolders{folder, inner};
        QList<NoteRecord> expectedNotes = notes;
        // The notes were updated at 0, 1, 2 and 3 s and load newest first. The folders were
        // created in the order given and need no change.
        std::reverse(expectedNotes.begin(), expectedNotes.end());
        if (table == QLatin1String("QuillFolder")) {
            for (FolderRecord &each : expectedFolders)
                folderDefaults.value(column)(each);
        } else if (table == QLatin1String("QuillNote")) {
            for (NoteRecord &each : expectedNotes)
                noteDefaults.value(column)(each);
        }
        const auto check = [&](const NotebookSnapshot &read) {
            QCOMPARE(read.folders, expectedFolders);
            QCOMPARE(read.notes, expectedNotes);
            QCOMPARE(read.binderLayout.has_value(), table != QLatin1String("QuillNotebookMeta"));
        };
        // Reads the file while the column is still absent, since a read-only open cannot add it.
        // The same expectations then hold after the open that adds it, so both ways agree on the
        // defaults.
        check(PersistenceController::loadReadOnly(dataFolder()));
        {
            PersistenceController controller(dataFolder(), PersistenceController::ProjectOpening{std::nullopt, true});
            QTRY_VERIFY(!controller.awaitsVerdict());
            QVERIFY(controller.isStoreLoaded());
            QVERIFY(!controller.foreignSchemaRemoval());
            check(controller.load());
            QVERIFY(controller.takeUnreadableRows().isEmpty());
        }
        RawStore raw(storePath());
        // quote() writes a value as an SQL literal, which keeps NULL, 0 and '[]' apart from
        // look-alike texts. DISTINCT folds equal rows together, so one result means that all rows
        // hold that default.
        QCOMPARE(raw.column(QStringLiteral("SELECT DISTINCT quote(%1) FROM %2").arg(column, table)), QVariantList{added});
        PersistenceController reopened(dataFolder());
        QVERIFY(reopened.isStoreLoaded());
        QVERIFY(!reopened.foreignSchemaRemoval());
        check(reopened.load());
    }

    // Parts the app did not make go before anything is written: the copy is
    // of the store as it came (without the indexes its check would add), and
    // every connection is defensive.
    void foreignPartsGoBeforeAnythingIsWritten()
    {
        const FolderRecord folder = makeFolder("F", 0);
        const NoteRecord note = makeNote("n", folder.id, 1);
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{folder}, {note}, std::nullopt}));
        }
        // One of each kind: a table, a trigger, a view, an index, and ANALYZE, which makes SQLite
        // create sqlite_stat1. The trigger would copy the body of each updated note into the extra
        // table, so it has to be gone before the app's first update.
        const QStringList foreign{
            "CREATE TABLE written (body TEXT)",
            "CREATE TRIGGER spy AFTER UPDATE ON QuillNote BEGIN INSERT INTO written VALUES (NEW.body); END",
            "CREATE VIEW everything AS SELECT * FROM QuillNote",
            "CREATE INDEX QuillNote_byBody ON QuillNote (body)",
            "ANALYZE"};
        QStringList asItCame;
        {
            RawStore raw(storePath());
            for (const QString &statement : QStringList{"DROP INDEX QuillNote_containerOrder", "DROP INDEX QuillNote_pinned"} + foreign)
                QVERIFY(raw.exec(statement));
            for (const QVariant &entry : raw.column("SELECT name FROM sqlite_master ORDER BY name"))
                asItCame.append(entry.toString());
        }

        std::optional<PersistenceController> controller(std::in_place, dataFolder());
        QVERIFY(controller->isStoreLoaded());
        QVERIFY(controller->foreignSchemaRemoval());
        QCOMPARE(controller->foreignSchemaRemoval()->removed,
                 (QStringList{"table “written”", "trigger “spy”", "view “everything”", "index “QuillNote_byBody”",
                              "table “sqlite_stat1”"}));
        for (const QString &name : QSqlDatabase::connectionNames()) {
            if (!name.startsWith(QLatin1String("Quillstead.NotebookDatabase.")))
                continue;
            sqlite3 *handle = SqlStatement::handle(QSqlDatabase::database(name, false));
            // Both variables start at the opposite of what is expected, so a call that left them
            // alone could not pass. The -1 asks for the present setting and changes nothing.
            int defensive = 0;
            int trusted = 1;
            QVERIFY(sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive) == SQLITE_OK && defensive == 1);
            QVERIFY(sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted) == SQLITE_OK && trusted == 0);
        }
        NoteRecord edited = note;
        edited.body = QStringLiteral("typed");
        QVERIFY(controller->saveNote(edited));
        QCOMPARE(controller->load().notes, QList<NoteRecord>{edited});
        // The path is copied while the controller still exists, as it belongs to the removal
        // report that goes with it. The controller then closes, and both files are read as they
        // finally lie on disk.
        const QString copy = controller->foreignSchemaRemoval()->copyDirectory + QStringLiteral("/Quillstead.store");
        controller.reset();

        RawStore raw(storePath());
        const QVariantList names = raw.column("SELECT name FROM sqlite_master ORDER BY name");
        for (const char *gone : {"written", "spy", "everything", "QuillNote_byBody", "sqlite_stat1"})
            QVERIFY(!names.contains(QString::fromLatin1(gone)));
        QVERIFY(names.contains(QStringLiteral("QuillNote_pinned")));
        RawStore copied(copy);
        QStringList copiedNames;
        for (const QVariant &entry : copied.column("SELECT name FROM sqlite_master ORDER BY name"))
            copiedNames.append(entry.toString());
        // The copy has the same names as the store before the open, foreign parts included and
        // without the two dropped indexes. It was thus taken before the check added them. Its body
        // is still the text from before the edit.
        QCOMPARE(copiedNames, asItCame);
        QCOMPARE(copied.scalar("SELECT body FROM QuillNote").toString(), note.body);
    }

    // The notes' table defined otherwise and without the tag column: made
    // again as the app makes it, its rows kept, each holding no tags.
    void redefinedTableLackingAColumnIsMadeAgainWithItsDefault()
    {
        QDir().mkpath(dataFolder());
        const QString folderID = JsonCodec::uuidString(QUuid::createUuid());
        const QString noteID = JsonCodec::uuidString(QUuid::createUuid());
        {
            RawStore raw(storePath());
            // The notes' table has another definition in one more way than the absent columns: its
            // id is unique and replaces on conflict. Adding columns would leave that rule in
            // place, so the table has to be made anew and the row carried over.
            for (const QString &statement : QStringList{
                     "CREATE TABLE QuillFolder (id TEXT NOT NULL, name TEXT NOT NULL, createdAt REAL NOT NULL, "
                     "parentFolderID TEXT, iconName TEXT, titleRTF BLOB, tagsJSON TEXT, isPinned INTEGER)",
                     "CREATE TABLE QuillNotebookMeta (id TEXT NOT NULL, binderLayoutJSON BLOB)",
                     "CREATE TABLE QuillNote (id TEXT NOT NULL UNIQUE ON CONFLICT REPLACE, folderID TEXT NOT NULL, "
                     "title TEXT NOT NULL, body TEXT NOT NULL, createdAt REAL NOT NULL, updatedAt REAL NOT NULL)"})
                QVERIFY(raw.exec(statement));
            QVERIFY(raw.exec("INSERT INTO QuillFolder (id, name, createdAt) VALUES (?, 'F', 0)", {folderID}));
            QVERIFY(raw.exec("INSERT INTO QuillNote VALUES (?, ?, 'Kept', 'body', 1, 2)", {noteID, folderID}));
        }
        PersistenceController controller(dataFolder());
        QVERIFY(controller.isStoreLoaded());
        QVERIFY(controller.foreignSchemaRemoval());
        QVERIFY(controller.foreignSchemaRemoval()->removed.contains(QStringLiteral("a changed definition of table “QuillNote”")));
        const NotebookSnapshot loaded = controller.load();
        QCOMPARE(loaded.notes.size(), 1);
        QCOMPARE(loaded.notes.first().title, QStringLiteral("Kept"));
        QVERIFY(loaded.notes.first().tags.isEmpty());
        QVERIFY(!loaded.notes.first().isPinned);
        RawStore raw(storePath());
        // Joins three values in one text: no tags as '[]', the pin as 0 and the icon as NULL.
        // These are the same defaults a store gets when just the column is added.
        QCOMPARE(raw.column("SELECT quote(tagsJSON) || ' ' || quote(isPinned) || ' ' || quote(iconName) FROM QuillNote"),
                 QVariantList{"'[]' 0 NULL"});
    }

    // Parts that cannot go (here rows the app's table refuses) leave the
    // store as it was, refused with the reason, each time it is opened.
    void foreignPartsThatCannotGoLeaveTheStoreAsItWas()
    {
        QDir().mkpath(dataFolder());
        {
            RawStore raw(storePath());
            QVERIFY(raw.exec("CREATE TABLE QuillFolder (id TEXT NOT NULL, name TEXT NOT NULL, createdAt REAL NOT NULL)"));
            QVERIFY(raw.exec("CREATE TABLE QuillNotebookMeta (id TEXT NOT NULL, binderLayoutJSON BLOB)"));
            // The title may hold NULL here, and the row below makes use of it. The app's own table
            // demands a title, so carrying the row over fails, and with it the whole removal.
            QVERIFY(raw.exec("CREATE TABLE QuillNote (id TEXT NOT NULL, folderID TEXT NOT NULL, title TEXT, "
                             "body TEXT NOT NULL, createdAt REAL NOT NULL, updatedAt REAL NOT NULL)"));
            QVERIFY(raw.exec("INSERT INTO QuillNote VALUES ('A', 'B', NULL, 'kept', 1, 2)"));
            QVERIFY(raw.exec("CREATE TRIGGER spy AFTER UPDATE ON QuillNote BEGIN DELETE FROM QuillNote; END"));
        }
        const QByteArray before = readFile(storePath());
        QVERIFY(!QFileInfo::exists(storePath() + "-wal"));
        // Opened twice, since the first refusal might have left something behind that changes the
        // second answer. Both attempts have to name the same reason.
        for (int attempt = 0; attempt < 2; ++attempt) {
            StderrCapture output;
            PersistenceController controller(dataFolder());
            QVERIFY(!controller.isStoreLoaded());
            QVERIFY(!controller.persistentStoreRecovery());
            QVERIFY(!controller.foreignSchemaRemoval());
            QCOMPARE(controller.openProblem()->reason, StoreOpenProblem::Reason::foreignSchema);
            QVERIFY2(controller.openProblem()->errorDescription.contains("trigger “spy”"),
                     qPrintable(controller.openProblem()->errorDescription));
            QVERIFY(output.text().contains("couldn't be removed"));
        }
        QCOMPARE(readFile(storePath()), before);
        // Just the store and its lock file are left: no log, and no copy of a store that was not
        // changed in the end. The byte comparison above shows that the store itself was not
        // touched.
        QCOMPARE(QDir(dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"Quillstead.store", "Quillstead.store.lock"}));
    }

    // A store whose indexes lie passes SQLite's quick check; the open's
    // check finds it, a copy of it as it was goes aside, and its indexes
    // are made again from the notes. Opened waiting for the verdict, that is
    // done before it opens; shown before its verdict, the store is refused
    // once they are rebuilt, to be opened again, nothing written meanwhile.
    void storeWhoseIndexesLieIsRebuiltAfterACopy_data()
    {
        QTest::addColumn<bool>("beforeVerdict");
        QTest::newRow("opened after its check") << false;
        QTest::newRow("shown before its check") << true;
    }
    void storeWhoseIndexesLieIsRebuiltAfterACopy()
    {
        QFETCH(bool, beforeVerdict);
        const FolderRecord folder = makeFolder("F", 0);
        QList<NoteRecord> notes;
        for (int i = 0; i < 6; ++i)
            notes.append(makeNote(QStringLiteral("Note %1").arg(i), folder.id, i));
        {
            PersistenceController writer(dataFolder());
            QVERIFY(writer.save({{folder}, notes, std::nullopt}));
        }
        QCOMPARE(LyingIndexes::makeLie(storePath()), QString());
        QStringList rowsAsTheyCame;
        {
            RawStore raw(storePath());
            // Makes sure of the premise. If the quick check already found the lie, the test would
            // not show that the open's own check looks further.
            QCOMPARE(raw.scalar("PRAGMA quick_check").toString(), QStringLiteral("ok"));
            rowsAsTheyCame = raw.dump();
        }
        const QStringList rebuilt{"index “QuillNote_outline”", "index “QuillNote_id”"};
        const auto sorted = [](QList<NoteRecord> records) {
            std::sort(records.begin(), records.end(), [](const NoteRecord &a, const NoteRecord &b) { return a.title < b.title; });
            return records;
        };
        QString copyDirectory;
        if (beforeVerdict) {
            // In this branch the first open ends in a refusal, though the indexes are rebuilt by
            // then. The rows were shown on the word of the old indexes, so the store has to be
            // opened anew to be read on the right ones.
            PersistenceController controller(dataFolder(), PersistenceController::ProjectOpening{std::nullopt, true});
            QSignalSpy refused(&controller, &PersistenceController::storeRefused);
            QVERIFY(controller.awaitsVerdict());
            NoteRecord edited = notes.at(0);
            edited.body = QStringLiteral("Edited on what the indexes showed");
            QVERIFY(controller.saveNote(edited));
            QTRY_COMPARE(refused.count(), 1);
            QVERIFY(!controller.isStoreLoaded());
            QVERIFY(controller.indexRebuild());
            QCOMPARE(controller.indexRebuild()->rebuilt, rebuilt);
            QVERIFY(!controller.openProblem() && !controller.persistentStoreRecovery());
            copyDirectory = controller.indexRebuild()->copyDirectory;
        }
        PersistenceController controller(dataFolder());
        QVERIFY(controller.isStoreLoaded());
        if (beforeVerdict) {
            // The earlier open did the rebuilding, so this one finds a sound store and has nothing
            // to report. In the other branch this is the first open, and it rebuilds the indexes
            // before it returns.
            QVERIFY(!controller.indexRebuild());
        } else {
            QVERIFY(controller.indexRebuild());
            QCOMPARE(controller.indexRebuild()->rebuilt, rebuilt);
            copyDirectory = controller.indexRebuild()->copyDirectory;
        }
        // Compared with the notes as first saved. In the branch with an edit before the verdict
        // this also shows that the edit was not written. Both lists are sorted by title, so load
        // order plays no part.
        QCOMPARE(sorted(controller.load().notes), sorted(notes));
        NoteRecord edited = notes.at(1);
        edited.body = QStringLiteral("Saved once rebuilt");
        QVERIFY(controller.saveNote(edited));
        {
            RawStore raw(storePath());
            QCOMPARE(raw.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        }
        QCOMPARE(QDir(dataFolder()).entryList({QStringLiteral("StoreBeforeRepair-*")}, QDir::Dirs).size(), 1);
        RawStore copy(copyDirectory + QStringLiteral("/Quillstead.store"));
        QCOMPARE(copy.dump(), rowsAsTheyCame);
        // The copy must still have the lie in it: its integrity check reports rows that an index
        // lacks. It was thus taken before the rebuilding, and its table rows equal those dumped at
        // the start.
        QVERIFY(copy.scalar("PRAGMA integrity_check").toString().contains(QStringLiteral("missing from index")));
    }

    // A store whose indexes came to lie while it was open: saves fail as
    // damaged, not as a full disk or a held lock; its repair rebuilds them
    // beside the main thread after a copy, and saves work again. A sound
    // store is not "repaired".
    void saveOnAStoreFoundDamagedSaysSoAndIsRepaired()
    {
        const FolderRecord folder = makeFolder("F", 0);
        QList<NoteRecord> notes;
        for (int i = 0; i < 6; ++i)
            notes.append(makeNote(QStringLiteral("Note %1").arg(i), folder.id, i));
        PersistenceController controller(dataFolder());
        QVERIFY(controller.save({{folder}, notes, std::nullopt}));
        QVERIFY(!controller.lastSaveFoundDamage());
        // The lie is made behind the controller's back, after its opening check has passed. Just a
        // save that meets the damage can bring it to light from here on.
        QCOMPARE(LyingIndexes::makeLie(storePath()), QString());

        NoteRecord edited = notes.at(0);
        edited.body = QStringLiteral("Typed");
        const Status failed = controller.saveNote(edited);
        QVERIFY(!failed);
        QVERIFY2(controller.lastSaveFoundDamage(), qPrintable(failed.errorMessage()));

        std::optional<Result<PersistenceController::IndexRebuild>> repaired;
        // The answer comes later, through the callback, so an empty optional stands for "not yet".
        // The flag checked next is set as soon as the call returns, while the work goes on
        // elsewhere.
        controller.repairIndexes([&repaired](const Result<PersistenceController::IndexRebuild> &outcome) { repaired = outcome; });
        QVERIFY(controller.isRepairingIndexes());
        QTRY_VERIFY(repaired.has_value());
        QVERIFY2(repaired->ok(), qPrintable(repaired->errorMessage()));
        QCOMPARE((*repaired)->rebuilt, (QStringList{"index “QuillNote_outline”", "index “QuillNote_id”"}));
        QVERIFY(QFileInfo((*repaired)->copyDirectory + QStringLiteral("/Quillstead.store")).isFile());
        // Takes the notes without the first and adds its edited form, so six are saved as before.
        // The save that failed is thereby made good, and the damage flag goes back to false.
        QVERIFY(controller.save({{folder}, notes.mid(1) << edited, std::nullopt}));
        QVERIFY(!controller.lastSaveFoundDamage());
        QCOMPARE(controller.load().notes.size(), notes.size());

        repaired.reset();
        // The second call finds sound indexes and answers with an error, not with an empty list of
        // rebuilt ones. It also makes no copy, so the one from the first repair stays alone.
        controller.repairIndexes([&repaired](const Result<PersistenceController::IndexRebuild> &outcome) { repaired = outcome; });
        QTRY_VERIFY(repaired.has_value());
        QVERIFY(!repaired->ok());
        QCOMPARE(QDir(dataFolder()).entryList({QStringLiteral("StoreBeforeRepair-*")}, QDir::Dirs).size(), 1);
    }

    void legacyImport()
    {
        const QString library = m_dir->filePath("legacy");
        QDir().mkpath(library);
        const QString json = library + "/notebook.json";
        NotebookSnapshot legacy;
        legacy.folders = {makeFolder("Old", 1)};
        legacy.notes = {makeNote("Old note", legacy.folders.first().id, 2)};
        legacy.binderLayout = BinderDisplayOrdering::defaultLayout(legacy.folders, legacy.notes);
        QVERIFY(writeFile(json, JsonCodec::prettyBytes(legacy.toJson())));
        {
            // The third argument allows the import, and the folder holds the JSON file as well as
            // the new store. The import happens while the controller is constructed, so the first
            // load already returns the old notes.
            PersistenceController controller(library, json, true);
            const NotebookSnapshot loaded = controller.load();
            QCOMPARE(loaded.notes, legacy.notes);
            QCOMPARE(loaded.binderLayout->toJson(), legacy.binderLayout->toJson());
        }
        // The file is renamed and not deleted, so the old data stays at hand. The new name also
        // keeps the next open from finding it again.
        QVERIFY(!QFileInfo::exists(json));
        QVERIFY(QFileInfo::exists(library + "/notebook.pre_coredata.json"));

        // A store that already holds anything never imports again.
        QVERIFY(writeFile(json, JsonCodec::prettyBytes(legacy.toJson())));
        PersistenceController again(library, json, true);
        QCOMPARE(again.load().notes.size(), 1);
        QVERIFY(QFileInfo::exists(json));
    }

    void legacyImportEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("blockImportedName");
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("notes");
        QTest::addColumn<bool>("fileMoved");
        QTest::addColumn<bool>("reported");
        // The note names a folder that the file does not list. Importing puts it into an Inbox,
        // the same way that loading does for a stored note without a folder.
        const QByteArray orphan = R"({"folders":[],"notes":[{"id":"00000000-0000-4000-8000-0000000000A1",
            "folderID":"00000000-0000-4000-8000-0000000000F1","title":"T","body":"B",
            "createdAt":"2024-05-01T09:00:00Z","updatedAt":"2024-05-01T09:00:00Z"}]})";
        QTest::newRow("orphan notes into Inbox") << orphan << false << 1 << 1 << true << false;
        // A valid file without contents counts neither as imported nor as failed: it stays under
        // its name and nothing is reported. The malformed one also stays, but its failure is
        // printed.
        QTest::newRow("empty notebook") << QByteArray(R"({"folders":[],"notes":[]})") << false << 0 << 0 << false << false;
        QTest::newRow("malformed") << QByteArray(R"({"folders":[{"id":1}],"notes":[]})") << false << 0 << 0 << false << true;
        // The name for the imported file is taken by an earlier one. The notes are imported all
        // the same, but the file is left where it is so that the earlier one is not overwritten.
        QTest::newRow("imported name taken") << orphan << true << 1 << 1 << false << false;
    }
    void legacyImportEdgeCases()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, blockImportedName);
        const QString library = m_dir->filePath("legacy");
        QDir().mkpath(library);
        QVERIFY(writeFile(library + "/notebook.json", json));
        if (blockImportedName)
            QVERIFY(writeFile(library + "/notebook.pre_coredata.json", "earlier"));
        StderrCapture output;
        PersistenceController controller(library, library + "/notebook.json", true);
        const QString printed = output.text();
        QTEST(printed.contains("Quillstead legacy JSON import failed: "), "reported");
        const NotebookSnapshot loaded = controller.load();
        // QTEST compares with the fetched column by its type. The column is an int and size() is a
        // qsizetype, so the value is converted first.
        QTEST(int(loaded.folders.size()), "folders");
        QTEST(int(loaded.notes.size()), "notes");
        if (!loaded.folders.isEmpty()) {
            QCOMPARE(loaded.folders.first().name, QStringLiteral("Inbox"));
            QCOMPARE(loaded.notes.first().folderID, loaded.folders.first().id);
        }
        QTEST(!QFileInfo::exists(library + "/notebook.json"), "fileMoved");
    }

    void legacySharedImportsOnceFromApplicationSupport()
    {
        const QString library = PersistenceController::legacyLibraryDirectoryURL();
        // Checks that the path leads into the test environment's own folder before anything is
        // written there, so that the test does not touch the real application data of whoever runs
        // it.
        QCOMPARE(library, TestEnvironment::instance().applicationSupport());
        QDir().mkpath(library);
        NotebookSnapshot legacy;
        legacy.folders = {makeFolder("Shared", 1)};
        QVERIFY(writeFile(library + "/notebook.json", JsonCodec::prettyBytes(legacy.toJson())));
        // The import runs when the shared controller is made, so the JSON file has to be written
        // before this call. Later calls return the same object, which the comparison of addresses
        // shows.
        PersistenceController &shared = PersistenceController::legacyShared();
        QCOMPARE(&PersistenceController::legacyShared(), &shared);
        QCOMPARE(shared.load().folders, legacy.folders);
        QVERIFY(QFileInfo::exists(library + "/notebook.pre_coredata.json"));
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the code that moc generates for it has
// to be included here, after the class is complete.
QUILLSTEAD_TEST_MAIN(PersistenceControllerTest)
#include "tst_PersistenceController.moc"
