#pragma once

#include "Models/Binder/BinderLayoutSnapshot.h"
#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteHeading.h"
#include "Models/Records/NoteRecord.h"
#include "NotebookSnapshot.h"
#include "NotesAhead.h"
#include "PendingStoreWrites.h"
#include "PersistentStoreRecovery.h"
#include "StoreOpenProblem.h"
#include "UnreadableStoredRow.h"

#include "Platform/Result.h"
#include "Platform/UuidKey.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

class ExclusiveFileLock;
class StoreReadCancellation;
class NotebookDatabase;

// The store of one notebook: one SQLite file in one directory (paths are
// local file-system paths). A store that exists but will not load is never
// overwritten: its files move into a fresh recovery folder, a recovery marker
// is written beside it, and an empty store opens in its place, so the caller
// can refuse to show the project. One controller at a time, in any process,
// holds a store: a second one on the same store is refused (inUse) and
// touches nothing. Dropping the controller closes the store.
class PersistenceController final : public QObject {
    Q_OBJECT
public:

    static constexpr auto storeFileName = "Quillstead.store";
    static constexpr auto earlierStoreFileName = "Quillbook.store";
    static constexpr auto legacyJSONFileName = "notebook.json";
    static constexpr auto importedLegacyJSONFileName = "notebook.pre_coredata.json";
    // Beside the store file: held while a controller has the store open.
    static constexpr auto lockFileSuffix = ".lock";
    // Beside the store file, followed by whole seconds since 1970: a folder
    // holding a copy of a store as it was before parts of it the app did
    // not make were removed.
    static constexpr auto foreignSchemaCopyPrefix = "StoreBeforeRepair-";
    // The store file in a data folder: the current name, or the earlier one where that is in use.
    static QString storeURLIn(const QString &directory);

    // How a project store opens for the window about to show it.
    struct ProjectOpening {
        // Body starts of that length are read while the store is checked,
        // for an outline page about to be shown (see loadBodyPrefixes).
        std::optional<int> bodyPrefixReadAhead;
        // A store that reads as sound opens before its integrity check is
        // done, so the window can be built meanwhile. Rows saved before the
        // verdict (or before the rest of the notes are read) are kept and
        // written once both are in; a whole save waits for the verdict. A
        // failing verdict gives storeRefused().
        bool opensBeforeVerdict = false;
    };

    // A project store: no legacy import.
    explicit PersistenceController(const QString &storageDirectoryURL, QObject *parent = nullptr);
    PersistenceController(const QString &storageDirectoryURL, ProjectOpening opening, QObject *parent = nullptr);
    // The legacy library's store, which imports `legacyJSONURL` once when it is empty.
    PersistenceController(const QString &storageDirectoryURL, const QString &legacyJSONURL,
                          bool shouldImportLegacyJSON, QObject *parent = nullptr);
    ~PersistenceController() override;

    // Another project's notebook, read without opening it for writing: no
    // recovery, migration or import, so a store in use elsewhere is never
    // moved aside or changed. Empty when the store cannot be read.
    static NotebookSnapshot loadReadOnly(const QString &storageDirectoryURL);

    // The earlier single-notebook library, made on first use and kept for the run.
    static PersistenceController &legacyShared();
    // Whether that library has a store or a notebook to import, without making either.
    static bool legacyLibraryExists();
    // Application Support / "Quillstead", or "Quillbook" when only that exists.
    static QString legacyLibraryDirectoryURL();

    QString storageDirectoryURL() const { return m_storageDirectoryURL; }
    QString storeURL() const { return m_storeURL; }
    // Whether any of the store's three files existed before opening.
    bool hadExistingPersistentStore() const { return m_hadExistingPersistentStore; }
    // Present only when the first open failed and the recovery ran.
    const std::optional<PersistentStoreRecovery> &persistentStoreRecovery() const { return m_persistentStoreRecovery; }
    // False when no store could be opened at all (not even an empty one after
    // a recovery, or the file was busy or unreadable for another reason).
    // Loads are then empty and saves fail.
    bool isStoreLoaded() const;
    // Set whenever isStoreLoaded() is false, unless the store was recovered.
    const std::optional<StoreOpenProblem> &openProblem() const { return m_openProblem; }
    // The store held triggers, views, tables or indexes the app did not make
    // (they could change or delete notes as they are saved): a copy of it as
    // it was went into a folder beside it, and they were removed before it
    // opened. One that could not be removed is refused (openProblem()).
    struct ForeignSchemaRemoval {
        QString copyDirectory;
        // Each part removed, described.
        QStringList removed;
    };
    const std::optional<ForeignSchemaRemoval> &foreignSchemaRemoval() const { return m_foreignSchemaRemoval; }
    // The store's indexes did not match its notes (its check found it so,
    // and found nothing else wrong): a copy of it as it was went into a
    // folder beside it, and its indexes were made again from the notes.
    // Found as the store opened, that was done before it opened; found by
    // the check of a store shown before its verdict, the store was refused
    // (storeRefused()) with this set, to be opened again.
    struct IndexRebuild {
        QString copyDirectory;
        // Each index that was wrong, described.
        QStringList rebuilt;
    };
    const std::optional<IndexRebuild> &indexRebuild() const { return m_indexRebuild; }
    // Whether the last save failed because SQLite found the store damaged.
    bool lastSaveFoundDamage() const;
    // Why the last save failed, as the store reported it (locked by another
    // program, the disk full…); `other` when it gave no such cause.
    StoreOpenProblem::Reason lastSaveFailureReason() const;
    // For a store a save found damaged: beside the main thread, checks it
    // and, where only its indexes are wrong, rebuilds them after a whole
    // copy, as at opening; the store stays open, and saves meanwhile fail.
    // `done` on the main thread, unless the controller went.
    void repairIndexes(std::function<void(const Result<IndexRebuild> &)> done);
    bool isRepairingIndexes() const { return m_indexRepair.valid(); }
    // Whether the store opened before its check and the verdict is still to come.
    bool awaitsVerdict() const;
    // Whether it then failed it (see storeRefused()).
    bool isRefusedAfterOpening() const { return m_refusedAfterOpening.has_value(); }
    // Takes the verdict of a store opened before it, waiting if need be; a
    // whole save does first.
    void settleVerdict();

    // Never fails: unreadable parts give nothing. Notes without any folder
    // are gathered into a new, unsaved "Inbox" folder.
    NotebookSnapshot load();
    // The same without the notes' content (NoteRecord::contentLoaded false):
    // what a project needs open. Saving such a note writes what it holds and
    // leaves its stored content as it is.
    NotebookSnapshot loadOutline();
    // Whether a store opened before its check still reads its notes beside
    // the main thread (a project with folders whose store has the indexes
    // for it): loadOutline() would wait for them, until notesArrived().
    bool notesArriving() const;
    // The folders and binder layout while the notes are arriving, without
    // notes; otherwise what loadOutline() gives.
    NotebookSnapshot loadOutlineHead();
    // Those notes, as loadOutline() gives them, in its order.
    QList<NoteRecord> loadNotesAhead(const NotesAhead &ahead);
    // The rows the loads so far found unreadable and left out (they stay in
    // the store as they are, and no save touches them), each given once.
    QList<UnreadableStoredRow> takeUnreadableRows() { return std::exchange(m_unreadableRows, {}); }
    // How many notes a container (folder or project root) holds, or with
    // none how many are pinned, counted up to `atMost`.
    int countNotes(const std::optional<QUuid> &container, int atMost);
    // How many of a container's stored notes are not among `except`.
    int countNotesBesides(const QUuid &container, const QList<QUuid> &except);
    // Reads the stored content of a note loaded without it; given
    // `editableCharacters`, a body surely longer is read cut
    // (NotebookDatabase::readNoteContent).
    Status loadNoteContent(NoteRecord &note, std::optional<qsizetype> editableCharacters = std::nullopt);
    // Starts reading that content beside the main thread, for the next
    // loadNoteContent() of the note with the same bound, unless the store is
    // written in between.
    void readNoteContentAhead(const QUuid &id, std::optional<qsizetype> editableCharacters = std::nullopt);
    // The first `length` characters of every note's stored plain body, by
    // note id: previews for notes loaded without their content.
    Result<QHash<UuidKey, QString>> loadBodyPrefixes(int length);
    // Starts reading them beside the main thread, for the next
    // loadBodyPrefixes() of that length.
    void prefetchBodyPrefixes(int length);
    // Whether that read (or the one asked for at opening) is still on its
    // way: until bodyPrefixesArrived(), loadBodyPrefixes() may wait for it.
    bool bodyPrefixesPending() const;
    // One note's body start, read at once.
    Result<QString> loadBodyPrefix(const QUuid &id, int length);
    // Reads every note's heading as the store holds it, less the notes kept
    // to be erased (NotebookDatabase::readNoteHeadingsApart). Made here; the
    // function runs on any thread, once the store may be closed too, and
    // stops, failing, once `reads` is cancelled.
    using NoteHeadingsRead = std::function<Result<QList<NoteHeading>>(const std::shared_ptr<StoreReadCancellation> &reads)>;
    NoteHeadingsRead noteHeadingsRead() const;
    // Every note's whole stored plain body holding one of the needles (ASCII
    // letters in any case), by note id, without reading the rest of its content.
    Result<QHash<UuidKey, QString>> loadBodiesContaining(const QStringList &needles);
    // Makes the store equal to the snapshot in one transaction, writing only
    // rows that changed. A failure rolls everything back; the caller's records
    // stay authoritative and the next whole save brings the store in line.
    // Refused while the notes are arriving: a snapshot made before
    // loadOutline() took them lacks every note not yet read.
    Status save(const NotebookSnapshot &snapshot);
    // One row; nothing else is touched. Before the store can take it (see
    // ProjectOpening) the row is kept and written later, in order and in one
    // transaction with the other rows kept, and the reads of note content
    // give it meanwhile; loadOutline() gives the store as it stands, less
    // the notes kept to be erased. A later failure gives pendingWritesFailed(). Rows
    // still kept when the controller goes are written then, once the
    // verdict is in.
    Status saveNote(const NoteRecord &note);
    // A note row whose content is at least this large is worth writing
    // beside the window: SQLite copies it at milliseconds a megabyte.
    static constexpr qint64 largeRowBytes = 1024 * 1024;
    // Rows, erasures and layouts in one transaction, in order, each as its
    // own save would write it: what one edit changed, without comparing
    // every other row as a whole save does. Erased rows are deleted together;
    // the loads and counts meanwhile leave kept erased notes out.
    Status saveRows(std::vector<PendingStoreWrites::Write> writes);
    // saveRows() with the rows written on a thread of their own, so the
    // window goes on while a long note or a large picture is written (rows
    // kept for later, or refused, are answered at once). The store's order
    // holds: rows handed over so while one such write is under way follow
    // it there, and whatever else reaches the store next, a save, a load or
    // a read, first waits for them. `done` runs on the main thread with how
    // it went, in the order asked, unless the controller goes first (it
    // waits for the writes, and tells nobody).
    void saveRowsBeside(std::vector<PendingStoreWrites::Write> writes, std::function<void(const Status &)> done);
    // Whether rows handed over so are still being written.
    bool writesBesideUnderWay() const { return !m_writesBeside.empty(); }
    // Waits for them; each one's `done` runs first.
    void settleWritesBeside();
    Status saveFolder(const FolderRecord &folder);
    Status saveLayout(const BinderLayoutSnapshot &layout);

signals:
    // The store opened before its check and then failed it (or could not be
    // set up after it): it is handled as a store that would not open, as
    // persistentStoreRecovery() or openProblem() tell, nothing is written to
    // it, loads are empty and saves fail. Emitted once, on the main thread,
    // possibly from inside a save.
    void storeRefused();
    // A read of every note's body start begun beside the main thread is done
    // (or was given up): loadBodyPrefixes() no longer waits for it.
    void bodyPrefixesArrived();
    // The notes read beside the main thread are in: loadOutline() takes
    // them without waiting.
    void notesArrived();
    // Rows kept until the store could take them failed to be written then
    // (they are written together, so none was); `notes` are the notes among
    // them, as they were to be written.
    void pendingWritesFailed(const QString &errorMessage, const QList<NoteRecord> &notes);

private:
    PersistenceController(const QString &storageDirectoryURL, const QString &legacyJSONURL, bool shouldImportLegacyJSON,
                          ProjectOpening opening, QObject *parent);
    // The store's connection, once the writes beside it are done.
    NotebookDatabase *database();
    void takeFinishedWriteBeside(quint64 number);
    // Whether a row saved now must be kept for later.
    bool holdsWrites() const;
    // Whether it must; if not, the rows kept before are written first.
    bool keepsWrites();
    void writePendingWhenReady();
    void writePending();
    // A store file's connection, reporting its reads beside the main thread here.
    std::unique_ptr<NotebookDatabase> makeDatabase();
    // Opens the store as `opening` asks, once any parts the app did not make are removed.
    void openStore(const ProjectOpening &opening);
    // A repair made after a whole copy of the store into a new
    // "StoreBeforeRepair-" folder beside it: the folder, and each part the
    // repair changed, described. A failed repair leaves no folder. Any thread.
    struct CopiedRepair {
        QString copyDirectory;
        QStringList parts;
    };
    static Result<CopiedRepair> repairAfterCopy(const QString &storeURL,
                                                Result<QStringList> (*repair)(const QString &store, const QString &copy));
    // Copies the closed store aside, then removes those parts.
    Status removeForeignSchema();
    // Copies the store aside and rebuilds its indexes beside the main
    // thread, then `done` here.
    void rebuildIndexesBeside(std::function<void(const Result<IndexRebuild> &)> done);
    // A store shown before its verdict, refused for its indexes: they are
    // rebuilt, and the store is refused for opening again.
    void refuseForIndexRebuild(const Error &found);
    // A store SQLite calls damaged is recovered; any other is left as it is.
    void handleOpenFailure(bool unloadable, const StoreOpenProblem &problem);
    static QStringList persistentStoreFiles(const QString &storeURL);
    // A new folder in `parent`, named `prefix` and the time.
    static std::optional<QString> makeBackupDirectory(const QString &parent, const QString &prefix);
    static void backUpPersistentStoreFiles(const QString &storeURL, const QString &recoveryDirectory);
    static FolderRecord makeInboxFolder();
    static NotebookSnapshot snapshotFrom(NotebookDatabase &database, bool withNoteContent,
                                         QList<UnreadableStoredRow> *unreadable = nullptr);
    // Keeps the rows not found unreadable before, for takeUnreadableRows().
    void keepUnreadableRows(const QList<UnreadableStoredRow> &rows);
    // As the store will stand once the kept erasures are written.
    NotebookSnapshot withoutKeptErasures(NotebookSnapshot snapshot) const;
    void withoutKeptErasures(QList<NoteRecord> &notes) const;

    bool claimStore();
    void recover(const Error &loadError);
    void importLegacyJSONIfNeeded();

    QString m_storageDirectoryURL;
    QString m_storeURL;
    bool m_hadExistingPersistentStore = false;
    std::optional<PersistentStoreRecovery> m_persistentStoreRecovery;
    std::optional<StoreOpenProblem> m_openProblem;
    std::optional<ForeignSchemaRemoval> m_foreignSchemaRemoval;
    std::optional<IndexRebuild> m_indexRebuild;
    // An index rebuild under way beside the main thread: the controller
    // waits for it before it goes.
    std::future<Result<IndexRebuild>> m_indexRepair;
    QString m_legacyJSONURL;
    bool m_shouldImportLegacyJSON = false;
    // Why a store opened before its verdict was refused after all: it stays
    // closed whatever the recovery opened.
    std::optional<Error> m_refusedAfterOpening;
    PendingStoreWrites m_pendingWrites;
    // Each opening of the store: a check's word that arrives after the store
    // was opened again (cleared of SQL of its own) is not that store's.
    quint64 m_openings = 0;
    // The rest of the notes are read, whether or not loadOutline() took them.
    bool m_notesRead = false;
    QList<UnreadableStoredRow> m_unreadableRows;
    // Those found so far, by kind and row.
    QSet<std::pair<int, qint64>> m_unreadableRowsFound;
    std::unique_ptr<ExclusiveFileLock> m_lock;
    std::unique_ptr<NotebookDatabase> m_database;
    struct WriteBeside {
        quint64 number = 0;
        // Until it starts.
        std::vector<PendingStoreWrites::Write> rows;
        // Once started.
        std::future<Status> written;
        std::function<void(const Status &)> done;
    };
    // The first one beside the window starts; the rest follow it in order.
    void startWriteBeside();
    // At most one under way (the first), those before it taken but not yet
    // told, the rest queued to follow it.
    std::deque<WriteBeside> m_writesBeside;
    quint64 m_writesBesideAsked = 0;
};
