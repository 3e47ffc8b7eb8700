#pragma once

#include "Models/Binder/BinderLayoutSnapshot.h"
#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteHeading.h"
#include "Models/Records/NoteRecord.h"
#include "NotebookSnapshot.h"
#include "NotesAhead.h"
#include "PendingStoreWrites.h"
#include "UnreadableStoredRow.h"

#include "Platform/Result.h"
#include "Platform/UuidKey.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class NoteContentReadAhead;
class SqlStatement;
class SqlTransaction;
class StoreReadCancellation;

// One SQLite notebook file through its own Qt SQL connection. It keeps an
// index of the rows it knows (id text → rowid and the record last read or
// written), so a save writes only rows that changed; another connection's
// commit (seen through PRAGMA data_version) or a failed save drops the index
// and the next save rewrites every row. Main thread only, but for
// writePreparedRows().
class NotebookDatabase final {
public:
    enum class FailureKind {
        // SQLite reports the file as no database or damaged, or it lacks a
        // table or required column: the store should be moved aside.
        Unloadable,
        // Busy, locked, out of space, read-only, cannot be opened (permissions,
        // no file descriptors)…: the file itself may be fine and stays as it is.
        Other,
        // Written by a newer version of the app (its user_version is beyond
        // ours): it stays exactly as it is, neither migrated nor set aside.
        NewerVersion,
        // Holds triggers, views, tables or indexes the app did not make, or
        // one of its tables defined otherwise, as first read: nothing is
        // written to it until removeForeignSchema() has taken them out.
        ForeignSchema,
        // Sound but for its indexes, whose entries do not match their
        // tables' rows (SQLite's integrity check says only that): reads
        // through them show wrong notes and writes fail as damaged, until
        // rebuildIndexes() has made them again from the rows.
        MismatchedIndexes,
    };
    struct OpenFailure {
        FailureKind kind;
        Error error;
        // The SQLite primary result code behind the failure; 0 when none.
        int resultCode = 0;
    };

    struct Contents {
        QList<FolderRecord> folders;
        QList<NoteRecord> notes;
        std::optional<BinderLayoutSnapshot> layout;
        // The rows read that gave no record, in store order, folders first.
        QList<UnreadableStoredRow> unreadable;
    };

    explicit NotebookDatabase(const QString &filePath);
    ~NotebookDatabase();

    // How long a connection waits for a store another program holds before
    // it gives up, in milliseconds: five seconds. Process-wide; tests that
    // hold a store on purpose wait less.
    static int busyTimeout();
    static void setBusyTimeout(int milliseconds);
    NotebookDatabase(const NotebookDatabase &) = delete;
    NotebookDatabase &operator=(const NotebookDatabase &) = delete;

    // Opens the file in WAL mode and brings its schema up to date. With
    // `bodyPrefixReadAhead`, the start of every note's body is read while the
    // store is checked, for the first readBodyPrefixes() of that length.
    // With `verdictArrived`, a store whose schema and outline read as sound
    // opens before its integrity check is done: it can be read at once, and
    // takeVerdict() finishes the open; no write happens before that. One
    // whose write lock another connection holds past the busy timeout is
    // refused at once.
    // `verdictArrived` is called on the checking thread once the verdict is
    // there. Otherwise, or for any other store, open() waits for the verdict.
    std::optional<OpenFailure> open(std::optional<int> bodyPrefixReadAhead = std::nullopt,
                                    std::function<void()> verdictArrived = {});
    // Whether the store opened ahead of its check's verdict and has not taken it.
    bool awaitsVerdict() const { return m_pendingVerdict.valid(); }
    // Waits for the pending verdict if need be and finishes the open; a
    // failure closes the store. Nothing when no verdict is pending.
    std::optional<OpenFailure> takeVerdict();
    // Reads an existing store as it is: no schema change, no migration, and
    // every write fails. For looking into a project that is not open.
    std::optional<OpenFailure> openReadOnly();
    // For a store nobody has open: checks it, then moves every note of
    // container `from` to `to`, with its place in the binder's order, and
    // runs `beforeCommit`; all of it in one transaction on a connection of
    // its own, undone if any step fails. Any thread; `reads` stops the check.
    // A store of an earlier version is first brought up to date as open()
    // would, in a transaction of its own.
    static std::optional<OpenFailure> moveNotesToContainerApart(const QString &filePath, const QUuid &from, const QUuid &to,
                                                                const std::function<Status()> &beforeCommit,
                                                                const std::shared_ptr<StoreReadCancellation> &reads);
    // Every stored note's heading, as the outline would read its note, in
    // outline index order, read on a read-only connection of its own; on any
    // thread. Rows the outline refuses for their id, folder, title or body
    // are left out. Cancelled through `reads`, the read fails.
    static Result<QList<NoteHeading>> readNoteHeadingsApart(const QString &filePath,
                                                           const std::shared_ptr<StoreReadCancellation> &reads);
    // For a closed store that open() refused as ForeignSchema: copies the
    // whole store, its log included, to `copyPath` (a file that does not
    // exist yet), then drops every trigger, view, table and index the app
    // did not make and rebuilds each of its tables defined otherwise, rows
    // kept, in one transaction. Nothing the store holds runs meanwhile.
    // Gives what was removed, each part described; on failure the store is
    // as it was (the copy may remain).
    static Result<QStringList> removeForeignSchema(const QString &filePath, const QString &copyPath);
    // For a store whose indexes do not match its tables (MismatchedIndexes),
    // open or not: checks it on a connection of its own, copies the whole
    // store, its log included, to `copyPath` (a file that does not exist
    // yet), then rebuilds every index from the rows in one transaction and
    // checks it again. Gives the indexes that were wrong, each described;
    // fails, the store as it was, when it is damaged otherwise or sound.
    // Any thread.
    static Result<QStringList> rebuildIndexes(const QString &filePath, const QString &copyPath);
    // Whether the last write that failed did so as SQLite found the store
    // damaged (SQLITE_CORRUPT or SQLITE_NOTADB), not busy, full or refused.
    bool lastWriteFoundDamage() const { return m_lastWriteFoundDamage; }
    // SQLite's primary result code behind the last write that failed (busy,
    // locked, full, read-only…); 0 when it failed for no result of SQLite's.
    int lastWriteFailureCode() const { return m_lastWriteFailureCode; }
    // Stops the reads begun beside this connection (the check, the rest of
    // the outline, the body starts) and waits only for them to stop; nothing
    // they read is kept.
    void close();
    bool isOpen() const { return m_open; }

    enum class NoteContent { included, leftOut };
    // Every row that maps to a record: folders by creation date, notes most
    // recently updated first, ties in store order; a row that maps to none
    // is listed in Contents::unreadable, and no save touches it. With the
    // notes' content left out, each note comes without it
    // (NoteRecord::contentLoaded false) and readNoteContent() fetches it.
    Contents readAll(NoteContent noteContent = NoteContent::included);
    // Whether the notes of a store opened ahead of its verdict are still
    // read beside the main thread: readAll() then waits for them, while
    // readOutlineHead() and readNotesAhead() answer at once.
    bool notesArriving() const { return m_restOfOutline.valid(); }
    // Stops that read without waiting for it to finish; the next load or
    // write reads what it needs on this connection.
    void stopReadingRestOfOutline();
    // The folders and binder layout of the outline, without notes.
    Contents readOutlineHead();
    // Those notes without their content, in load order; each once.
    QList<NoteRecord> readNotesAhead(const NotesAhead &ahead);
    // How many notes a container holds, or with none how many are pinned,
    // counted up to `atMost`.
    int countNotes(const std::optional<QUuid> &container, int atMost);
    // How many of a container's notes are not among `except`.
    int countNotesBesides(const QUuid &container, const QList<QUuid> &except);
    // Called on the reading thread once the notes are read; hand over to the
    // main thread, whose next readAll() takes them. Set before open().
    void setNotesReadHandler(std::function<void()> handler) { m_notesRead = std::move(handler); }
    // The stored content of the note's row, filled into `note`. Given
    // `editableCharacters`, a stored body that surely holds more is read only
    // as far as its beginning, into `note`'s body marked NoteRecord::bodyCut,
    // and the rest of the content is left unread: showing it never waits for
    // the whole.
    Status readNoteContent(NoteRecord &note, std::optional<qsizetype> editableCharacters = std::nullopt);
    // Starts reading that content on a read-only connection of its own, for
    // the next readNoteContent() of the note with the same bound, which
    // takes it unless the store was written in between.
    void readNoteContentAhead(const QUuid &id, std::optional<qsizetype> editableCharacters = std::nullopt);
    // The first `length` characters of every note's stored plain body, by
    // note id, without reading the rest of its content.
    Result<QHash<UuidKey, QString>> readBodyPrefixes(int length);
    // The same for one note, read at once: for the few notes in view while
    // every note's is still being read elsewhere. Empty when the store holds
    // no text body for it.
    Result<QString> readBodyPrefix(const QUuid &id, int length);
    // Starts that read on a read-only connection of its own, to be taken by
    // the next readBodyPrefixes() of the same length; it is read again there
    // if anything was written to the store in between.
    void prefetchBodyPrefixes(int length);
    // Called on the reading thread when a read begun beside this connection
    // (by open() or prefetchBodyPrefixes()) is done, with the read's number;
    // hand that number to bodyPrefixesArrived() on the main thread. Set
    // before open().
    void setBodyPrefixesReadHandler(std::function<void(quint64)> handler) { m_bodyPrefixesRead = std::move(handler); }
    // Whether such a read is under way and not yet reported arrived: until
    // then readBodyPrefixes() may wait for it.
    bool bodyPrefixesPending() const { return m_bodyPrefixPrefetch && !m_bodyPrefixPrefetch->arrived; }
    // Notes that the read numbered `read` is done; false when it is no longer
    // the one waiting to be taken.
    bool bodyPrefixesArrived(quint64 read);
    // The whole stored plain body of every note whose body holds one of the
    // needles (ASCII letters matched in any case), by note id.
    Result<QHash<UuidKey, QString>> readBodiesContaining(const QStringList &needles);
    Result<bool> hasFoldersOrNotes();

    Status writeSnapshot(const NotebookSnapshot &snapshot);
    // The rows written and deleted in order, in one transaction; an erased
    // id not stored is passed over.
    Status writeRows(const std::vector<PendingStoreWrites::Write> &writes);
    // writeRows() in two steps, for a write beside the main thread: what
    // the main thread's side of the connection must know of a write (its
    // read-aheads dropped, the rest of the outline taken), then the rows
    // written on any thread, the connection used by nothing else meanwhile.
    Status prepareWrite();
    Status writePreparedRows(const std::vector<PendingStoreWrites::Write> &writes);

private:
    struct IndexedRow {
        qint64 rowid = 0;
        // Position in Table::known of the record this row holds; -1 when unknown.
        qsizetype known = -1;
    };

    template <typename Record>
    struct Table {
        QString name;
        std::unique_ptr<SqlStatement> insert;
        std::unique_ptr<SqlStatement> update;
        std::unique_ptr<SqlStatement> remove;
        std::unique_ptr<SqlStatement> selectAll;
        std::unique_ptr<SqlStatement> selectIds;
        QHash<QString, IndexedRow> index;
        // Shares its records with the last load, so knowing them costs no copies.
        QList<Record> known;
        // The rows the last whole read found unreadable: never indexed, so
        // no save updates or deletes them.
        QSet<qint64> unreadable;
    };

    struct MetaRow {
        qint64 rowid = -1;
        bool contentKnown = false;
        std::optional<QByteArray> layoutJSON;
    };

    // What a note read without its content keeps of it: see outlineSql().
    struct OutlineContent {
        QVariant body;
        QVariant embeddedFile;
    };

    // An entry of the store's schema the app did not make.
    struct SchemaObject {
        QString type;
        QString name;
        QString sql;
    };

    struct SchemaInfo {
        QSet<QString> tables;
        QSet<QString> indexes;
        QHash<QString, QSet<QString>> columns;
        QList<SchemaObject> foreign;
        // The app's own tables whose definition is not one it makes.
        QStringList redefinedTables;
    };

    // What a read of the whole outline on a connection of its own gives the
    // main one: the records and what its index keeps of them.
    struct OutlineRead {
        Contents contents;
        bool complete = false;
        QHash<QString, IndexedRow> folderIndex;
        QHash<QString, IndexedRow> noteIndex;
        QSet<qint64> unreadableFolders;
        QSet<qint64> unreadableNotes;
        MetaRow meta;
    };

    using Reads = std::shared_ptr<StoreReadCancellation>;
    // Opens the file, then checks it read-only on a connection of its own;
    // safe on any thread. A store that passed gains the indexes the first
    // window's reads need, when it lacks them, can be written and holds no
    // part the app did not make (which the check leaves to others). A check
    // cancelled through `reads` fails as stopped, never as damaged.
    static std::optional<OpenFailure> inspect(const QString &filePath, const Reads &reads);
    static void addReadAheadIndexes(const QString &filePath, const Reads &reads);
    // Reads the outline on a read-only connection of its own, at background
    // priority, then calls `done`; neither once cancelled.
    static OutlineRead readOutlineApart(const QString &filePath, const std::function<void()> &done, const Reads &reads);
    static bool hasReadAheadIndexes(const SchemaInfo &info);
    // Whether the store holds enough notes to read them in two parts.
    bool holdsManyNotes();
    // inspect() at background priority, then `verdictArrived` unless cancelled.
    static std::optional<OpenFailure> inspectThenReport(const QString &filePath, const std::function<void()> &verdictArrived,
                                                        const Reads &reads);
    // inspect(), then, if the store passed and `afterRow` gives a row, the
    // body starts of the rows after it, on their own connection.
    static Result<QHash<UuidKey, QString>> inspectThenReadBodyPrefixes(const QString &filePath, int length,
                                                                     std::promise<std::optional<OpenFailure>> verdict,
                                                                     std::future<std::optional<qint64>> afterRow,
                                                                     const Reads &reads);
    static Result<QList<NoteHeading>> readNoteHeadings(const QSqlDatabase &database);
    // Runs `read` on a read-only connection of its own to the store, stopped
    // through `reads`; not run when the store does not open.
    static void readApart(const QString &filePath, const QString &purpose, const Reads &reads,
                          const std::function<void(const QSqlDatabase &)> &read);
    static Result<QHash<UuidKey, QString>> readBodyPrefixesApart(const QString &filePath, int length, const Reads &reads,
                                                               std::optional<qint64> afterRow = std::nullopt);
    // Reads body starts into `prefixes`, in row order, until `check` is done;
    // the last row read, or none when the read failed.
    std::optional<qint64> readBodyPrefixesUntil(const std::future<std::optional<OpenFailure>> &check, int length,
                                                QHash<UuidKey, QString> &prefixes);
    static void addBodyPrefix(const SqlStatement &select, int idColumn, QHash<UuidKey, QString> &prefixes);
    // Each text body's id and start, the length bound first; with the row
    // number before them when asked.
    static QString bodyPrefixesStatement(bool withRowNumber = false);
    static Result<QHash<UuidKey, QString>> collectBodyPrefixes(SqlStatement &select, int length);
    // Runs `read` on a thread of its own, which reports to m_bodyPrefixesRead
    // once done unless cancelled; the number it reports is `readNumber`.
    template <typename Read>
    std::future<Result<QHash<UuidKey, QString>>> readBodyPrefixesBeside(Read read, quint64 &readNumber);
    // Opens this connection and reads the store's schema into `schema`,
    // left empty when it does not read.
    std::optional<OpenFailure> connect(std::optional<SchemaInfo> &schema);
    // Whether a write could start now, waiting as long as a write would.
    std::optional<OpenFailure> tryWriteLock();
    // Read before SQLite opens the file, which would leave log files beside
    // a store that is then refused.
    static std::optional<qint64> storedSchemaVersionInHeader(const QString &filePath);
    // A failure for a store of a newer version than this build's.
    static std::optional<OpenFailure> newerSchema(std::optional<qint64> storedVersion);
    void setCheckpointOnClose(bool enabled);
    // Reads the outline before the store is checked: the whole of it, or, with
    // `notesApart`, the folders and layout here while the notes are read on
    // another connection when the store has the indexes to read ahead with.
    // `info` is the schema as connect() read it.
    void preloadOutline(const SchemaInfo &info, bool notesApart);
    // Waits for the notes read apart and keeps them for the next load, with
    // what that read's index knows; they are read again here if another
    // connection wrote meanwhile.
    void settleRestOfOutline();
    std::optional<OpenFailure> openReadOnlyConnection();
    // The meta row's layout into `contents`; false when it could not be read.
    bool readMeta(Contents &contents);
    // A read cancelled through `reads` stops between its parts and gives nothing.
    Contents readContents(NoteContent noteContent, const StoreReadCancellation *reads = nullptr);
    static std::optional<OpenFailure> readSchema(const QSqlDatabase &database, SchemaInfo &info);
    static std::optional<OpenFailure> missingSchemaPart(const SchemaInfo &info);
    // SQLite's integrity check of the store: none when sound, else damaged
    // (Unloadable) or, where indexes are compared with their tables, only in
    // its indexes (MismatchedIndexes), which go into `mismatchedIndexes`,
    // each described.
    enum class IndexComparison { compared, skipped };
    static std::optional<OpenFailure> integrityProblem(const QSqlDatabase &database, IndexComparison indexes,
                                                       QStringList *mismatchedIndexes = nullptr);
    static std::optional<OpenFailure> foreignSchemaPart(const SchemaInfo &info);
    // Each foreign part of `info`, as the user is told of it.
    static QStringList describeForeignParts(const SchemaInfo &info);
    // Runs `repair` on a read-write connection of its own to the store that
    // runs none of its triggers and views, inside a read transaction that
    // `repair` may commit.
    static Result<QStringList> repairApart(const QString &filePath, const QString &purpose,
                                           const std::function<Result<QStringList>(const QSqlDatabase &, SqlTransaction &)> &repair);
    static Result<QStringList> removeForeignSchemaOn(const QSqlDatabase &database, SqlTransaction &transaction,
                                                     const QString &copyPath);
    static Result<QStringList> rebuildIndexesOn(const QSqlDatabase &database, SqlTransaction &transaction,
                                                const QString &copyPath);
    // Opens `database` on the store with the driver's `options`, then makes
    // the connection defensive before its first statement.
    static std::optional<OpenFailure> openConnection(QSqlDatabase &database, const QString &filePath,
                                                     const QString &options);
    // Creates the schema in an empty store, or brings an earlier one up to date.
    static std::optional<OpenFailure> prepareSchema(const QSqlDatabase &database);
    static std::optional<OpenFailure> failure(int resultCode, const Error &error);
    static std::optional<OpenFailure> failure(const SqlStatement &statement);
    static std::optional<OpenFailure> openFailure(const QSqlError &error);
    // With `storedColumns`, the columns of a store opened only to read, as
    // they are; otherwise the store holds every column.
    Status prepareStatements(const QHash<QString, QSet<QString>> *storedColumns = nullptr);
    // Makes `statement` from `sql`, kept among those close() finalizes.
    void prepare(std::unique_ptr<SqlStatement> &statement, const QString &sql);

    Result<qint64> dataVersion();
    // The note's rowid from the index, inside a read the caller holds; none
    // when the store has no such note.
    Result<std::optional<qint64>> storedNoteRow(const QUuid &id);
    // readNoteContent() on any thread.
    Status readNoteContentHere(NoteRecord &note, std::optional<qsizetype> editableCharacters,
                               const StoreReadCancellation *reads = nullptr);
    static Result<NoteRecord> readNoteContentApart(const QString &filePath, const QUuid &id,
                                                   std::optional<qsizetype> editableCharacters, const Reads &reads);
    // The content of the note at `row`, inside a read the caller holds.
    Status readNoteContentAt(qint64 row, NoteRecord &note, const StoreReadCancellation *reads);
    // The same with each large value read straight into its buffer; none
    // when the row has to be read as a row (the store's errors included).
    std::optional<Status> readNoteContentInPlace(qint64 row, NoteRecord &note, const StoreReadCancellation *reads);
    // The beginning of the text body at `row` when it surely holds more than
    // `editableCharacters`, read without the rest; none when it may not.
    std::optional<QString> cutBodyAt(qint64 row, qsizetype editableCharacters);
    Status ensureIndex();
    void invalidateIndex();
    template <typename Record>
    Status rebuildIndex(Table<Record> &table);
    template <typename Record>
    qsizetype rowCountHint(const Table<Record> &table) const;
    template <typename Record>
    QList<Record> readTable(Table<Record> &table, SqlStatement &select, bool *ok,
                            bool (*before)(const Record &, const Record &), QList<UnreadableStoredRow> &unreadable,
                            const QHash<qint64, OutlineContent> *outlineContent = nullptr,
                            const StoreReadCancellation *reads = nullptr);
    bool readOutlineContent(QHash<qint64, OutlineContent> &kept);
    // The content an outline row keeps stands in for its blanks; false when
    // the body cannot be decoded (the row is then left out).
    static bool keepOutlineContent(NoteRecord &note, const OutlineContent &content);
    // Writes the columns a note without its content holds; the content stays.
    Status updateNoteOutline(qint64 rowid, const NoteRecord &note);
    template <typename Record>
    Status upsert(Table<Record> &table, const Record &record);
    template <typename Record>
    Status sync(Table<Record> &table, const QList<Record> &records);
    template <typename Record>
    Status erase(Table<Record> &table, const QUuid &id);
    Status writeMeta(const std::optional<QByteArray> &layoutJSON);
    template <typename Operation>
    Status inTransaction(Operation operation);
    template <typename Operation>
    Status writeInTransaction(Operation operation);

    QString m_filePath;
    QString m_connectionName;
    QSqlDatabase m_database;
    bool m_open = false;
    // Whether the store holds every column, so the write statements are made.
    bool m_writable = false;
    // The last write failed: the next ones wait only briefly for a lock.
    bool m_writesFailing = false;
    bool m_lastWriteFoundDamage = false;
    int m_lastWriteFailureCode = 0;

    // Every statement prepareStatements() made, for close() to finalize.
    std::vector<std::unique_ptr<SqlStatement> *> m_statements;
    Table<FolderRecord> m_folders;
    Table<NoteRecord> m_notes;
    // Notes without their content, then one note's content by rowid.
    std::unique_ptr<SqlStatement> m_selectNoteOutlines;
    // The rows among them that keep some of their content.
    std::unique_ptr<SqlStatement> m_selectOutlineContent;
    std::unique_ptr<SqlStatement> m_updateNoteOutline;
    std::unique_ptr<SqlStatement> m_selectNoteContent;
    // Reading a note's content in place: its values' types, and the store's size.
    std::unique_ptr<SqlStatement> m_selectNoteContentTypes;
    std::unique_ptr<SqlStatement> m_pageCount;
    std::unique_ptr<SqlStatement> m_pageSize;
    QByteArray m_notesTable;
    std::vector<QByteArray> m_noteColumns;
    bool m_contentReadInPlace = false;
    // Reading ahead: one note's outline by rowid, rows by id, by container and pinned.
    std::unique_ptr<SqlStatement> m_selectNoteOutlineByRow;
    std::unique_ptr<SqlStatement> m_selectNoteRowByID;
    std::unique_ptr<SqlStatement> m_selectContainerRows;
    std::unique_ptr<SqlStatement> m_selectPinnedRows;
    std::unique_ptr<SqlStatement> m_countContainerRows;
    std::unique_ptr<SqlStatement> m_countPinnedRows;
    std::unique_ptr<SqlStatement> m_countContainerRowsBesides;
    std::unique_ptr<SqlStatement> m_selectBodyPrefixes;
    std::unique_ptr<SqlStatement> m_selectBodyPrefix;
    std::unique_ptr<SqlStatement> m_selectMeta;
    std::unique_ptr<SqlStatement> m_insertMeta;
    std::unique_ptr<SqlStatement> m_updateMeta;
    std::unique_ptr<SqlStatement> m_dataVersion;
    MetaRow m_meta;
    // The outline read while the store was being checked, handed to the
    // first outline read unless the store changed in between.
    std::optional<Contents> m_preloadedOutline;
    bool m_indexValid = false;
    qint64 m_indexDataVersion = 0;
    struct BodyPrefixPrefetch {
        int length = 0;
        qint64 dataVersion = 0;
        // Set by a write of this connection: the result may predate it.
        bool stale = false;
        std::future<Result<QHash<UuidKey, QString>>> result;
        // Read on this connection while the store was checked, added to `result`.
        QHash<UuidKey, QString> readHere;
        quint64 number = 0;
        // Its thread has reported it done.
        bool arrived = false;
    };
    std::optional<BodyPrefixPrefetch> m_bodyPrefixPrefetch;
    std::function<void(quint64)> m_bodyPrefixesRead;
    quint64 m_bodyPrefixReadsStarted = 0;
    // The integrity check of a store opened ahead of its verdict.
    std::future<std::optional<OpenFailure>> m_pendingVerdict;
    // The head of the outline read before the verdict, and the notes read apart.
    std::optional<Contents> m_preloadedHead;
    std::future<OutlineRead> m_restOfOutline;
    // This connection's data version when the notes began to be read apart.
    qint64 m_restDataVersion = 0;
    std::function<void()> m_notesRead;
    // The reads begun beside this connection since it opened.
    Reads m_reads;
    // The notes' read apart, which can be stopped alone.
    Reads m_restReads;
    std::unique_ptr<NoteContentReadAhead> m_contentReadAhead;
};
