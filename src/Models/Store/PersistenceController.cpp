/*
 * Opens a notebook's store and carries reads and writes to it, also while its check or its notes
 * are still outstanding. Construction claims the lock, then opens the store, repairing or setting
 * aside one that fails. While holdsWrites() is true, saved rows go to m_pendingWrites and content
 * reads look there first; the verdict and the arrival of the notes let them through, and a refusal
 * discards them. Writes beside the window and index rebuilds run on other threads and report back
 * by queued calls. database() settles the writes beside before it gives out the connection.
 */
#include "PersistenceController.h"

#include "NotebookDatabase.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Models/Store/Library/ExclusiveFileLock.h"
#include "Platform/Diagnostics.h"
#include "Platform/FileLocations.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Utilities/Process/BackgroundPriority.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace {

// A whole notebook as JSON; the parser takes no more than this anyway.
constexpr qint64 maxLegacyJSONBytes = 256LL * 1024 * 1024;

// The three kinds with a reason of their own keep it whatever the result code says; for the other
// two the code decides.
StoreOpenProblem problemOf(const NotebookDatabase::OpenFailure &failure)
{
    switch (failure.kind) {
    case NotebookDatabase::FailureKind::NewerVersion:
        return StoreOpenProblem{StoreOpenProblem::Reason::newerVersion, failure.error.message};
    case NotebookDatabase::FailureKind::ForeignSchema:
        return StoreOpenProblem{StoreOpenProblem::Reason::foreignSchema, failure.error.message};
    case NotebookDatabase::FailureKind::MismatchedIndexes:
        return StoreOpenProblem{StoreOpenProblem::Reason::mismatchedIndexes, failure.error.message};
    case NotebookDatabase::FailureKind::Unloadable:
    case NotebookDatabase::FailureKind::Other:
        break;
    }
    return StoreOpenProblem{StoreOpenProblem::reasonForResultCode(failure.resultCode), failure.error.message};
}

// Counts the UTF-8 bytes without encoding. A surrogate counts 2, so a pair makes the 4 bytes its
// character takes: one character each of 1, 2, 3 and 4 bytes gives 1 + 2 + 3 + (2 + 2) = 10.
qint64 utf8Length(QStringView text)
{
    qint64 bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    return bytes;
}

// Its row stays until the kept erasure is written, but it is gone.
Error erasedNoteError()
{
    return Error{QStringLiteral("The note was erased.")};
}

} // namespace

// The import flag is false here, so the "/dev/null" path only fills the parameter and is not read.
PersistenceController::PersistenceController(const QString &storageDirectoryURL, QObject *parent)
    : PersistenceController(storageDirectoryURL, QStringLiteral("/dev/null"), false, ProjectOpening{}, parent)
{
}

PersistenceController::PersistenceController(const QString &storageDirectoryURL, ProjectOpening opening, QObject *parent)
    : PersistenceController(storageDirectoryURL, QStringLiteral("/dev/null"), false, opening, parent)
{
}

PersistenceController::PersistenceController(const QString &storageDirectoryURL, const QString &legacyJSONURL,
                                             bool shouldImportLegacyJSON, QObject *parent)
    : PersistenceController(storageDirectoryURL, legacyJSONURL, shouldImportLegacyJSON, ProjectOpening{}, parent)
{
}

PersistenceController::PersistenceController(const QString &storageDirectoryURL, const QString &legacyJSONURL,
                                             bool shouldImportLegacyJSON, ProjectOpening opening, QObject *parent)
    : QObject(parent),
      m_storageDirectoryURL(storageDirectoryURL),
      m_legacyJSONURL(legacyJSONURL),
      m_shouldImportLegacyJSON(shouldImportLegacyJSON)
{
    assertMainThread();
    // A failure shows up as a failed open, which the recovery handles.
    QDir().mkpath(m_storageDirectoryURL);
    m_storeURL = storeURLIn(m_storageDirectoryURL);
    const QStringList files = persistentStoreFiles(m_storeURL);
    // Noted before the open, which may create these files itself. recover() relies on it to tell a
    // store worth setting aside from one that was not there.
    m_hadExistingPersistentStore = std::any_of(files.begin(), files.end(), [](const QString &file) {
        return QFileInfo::exists(file);
    });

    // Made before the claim and kept even when that is refused, so m_database is set either way; a
    // refused store is just not opened.
    m_database = makeDatabase();
    if (!claimStore())
        Diagnostics::printLine(QStringLiteral("Quillstead Core Data failed to load: ") + m_openProblem->errorDescription);
    else
        openStore(opening);

    if (m_shouldImportLegacyJSON)
        importLegacyJSONIfNeeded();
}

PersistenceController::~PersistenceController()
{
    // Rows written beside the window, and those queued to follow them, are
    // in the store before it is let go; nobody is told of them any more.
    for (WriteBeside &write : std::exchange(m_writesBeside, {})) {
        // Only a write that was started has a future, and its rows went to its thread. The queued
        // ones still hold theirs and are written here in the order asked.
        if (write.written.valid())
            write.written.wait();
        else if (const Status written = m_database->writeRows(write.rows); !written)
            Diagnostics::printLine(QStringLiteral("Quillstead persistence error: ") + written.errorMessage());
    }
    // A rebuild writes the store: it ends before the store is let go.
    if (m_indexRepair.valid())
        m_indexRepair.wait();
    // Closing the store would stop its check: rows kept for the verdict wait
    // for it here instead, so quitting right after an edit loses nothing.
    // The rest of the notes are no longer wanted, and nobody is told any more.
    if (m_pendingWrites.isEmpty())
        return;
    const QSignalBlocker quiet(this);
    database()->stopReadingRestOfOutline();
    settleVerdict();
    // settleVerdict() writes only if no notes are still to arrive, so the rows may still be here.
    // After a refusal the queue is empty and this does nothing.
    writePending();
}

std::unique_ptr<NotebookDatabase> PersistenceController::makeDatabase()
{
    auto database = std::make_unique<NotebookDatabase>(m_storeURL);
    // Closing the store waits for its reads, so the controller outlives them.
    database->setBodyPrefixesReadHandler([this](quint64 read) {
        // Queued, so the handler's thread goes on at once and the rest runs from the event loop of
        // the controller's thread. Qt discards the call if the controller is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, read] {
                if (m_database)
                    m_database->bodyPrefixesArrived(read);
                emit bodyPrefixesArrived();
            },
            Qt::QueuedConnection);
    });
    database->setNotesReadHandler([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Set before the signal, so a save made by a listener is not held back for notes
                // that are already here.
                m_notesRead = true;
                emit notesArrived();
                // After the notes are taken: a write before it would have them read again.
                writePendingWhenReady();
            },
            Qt::QueuedConnection);
    });
    return database;
}

void PersistenceController::openStore(const ProjectOpening &opening)
{
    const auto open = [this, &opening] {
        // The checking thread's word is taken on this thread. The controller
        // outlives the check: closing the store waits for it.
        // Taking an earlier check's word would wait on the main thread for
        // the check of the store opened since.
        std::function<void()> verdictArrived;
        if (opening.opensBeforeVerdict)
            verdictArrived = [this, opened = ++m_openings] {
                QMetaObject::invokeMethod(
                    this,
                    [this, opened] {
                        // If opening 1 failed and the repaired store was opened as 2, the late
                        // call for 1 finds m_openings at 2 and is passed over.
                        if (opened == m_openings)
                            settleVerdict();
                    },
                    Qt::QueuedConnection);
            };
        return database()->open(opening.bodyPrefixReadAhead, std::move(verdictArrived));
    };
    std::optional<NotebookDatabase::OpenFailure> failure = open();
    // Each repair is made once: a store that then fails again is refused.
    bool removalTried = false;
    bool rebuildTried = false;
    // At most three openings: the first, one after the removal and one after the rebuild, in
    // whichever order the failures come. A pass either repairs and opens again or breaks with
    // `failure` still set, which is what gets handled below.
    while (failure) {
        // The kind is tested before the exchange, so a failure of one kind does not use up the
        // other kind's single try.
        if (failure->kind == NotebookDatabase::FailureKind::ForeignSchema && !std::exchange(removalTried, true)) {
            if (Status removed = removeForeignSchema(); !removed) {
                failure->error.message += QStringLiteral(" They couldn't be removed: ") + removed.errorMessage();
                break;
            }
        } else if (failure->kind == NotebookDatabase::FailureKind::MismatchedIndexes && !std::exchange(rebuildTried, true)) {
            const Result<CopiedRepair> rebuilt = repairAfterCopy(m_storeURL, &NotebookDatabase::rebuildIndexes);
            if (!rebuilt) {
                failure->error.message += QStringLiteral(" They couldn't be rebuilt: ") + rebuilt.errorMessage();
                break;
            }
            m_indexRebuild = IndexRebuild{rebuilt->copyDirectory, rebuilt->parts};
        } else {
            break;
        }
        failure = open();
    }
    // Reached with the last failure, its message extended if a repair failed. Only an unloadable
    // store is set aside; for the others the problem is recorded and the files stay.
    if (failure)
        handleOpenFailure(failure->kind == NotebookDatabase::FailureKind::Unloadable, problemOf(*failure));
}

// Makes a new folder beside the store and lets `repair` put its copy there under the store's own
// file name. Gives back the folder and the parts `repair` names, or its error with the folder
// removed again. It uses no member, so a worker thread can call it, as rebuildIndexesBeside()
// does.
Result<PersistenceController::CopiedRepair> PersistenceController::repairAfterCopy(
    const QString &storeURL, Result<QStringList> (*repair)(const QString &store, const QString &copy))
{
    const auto directory = makeBackupDirectory(QFileInfo(storeURL).absolutePath(), QLatin1String(foreignSchemaCopyPrefix));
    if (!directory)
        return Error{QStringLiteral("The folder for a copy of the store couldn't be made.")};
    Result<QStringList> repaired = repair(storeURL, QDir(*directory).filePath(QFileInfo(storeURL).fileName()));
    if (!repaired) {
        // The store is as it was, and its folder is too.
        QDir(*directory).removeRecursively();
        return repaired.error();
    }
    return CopiedRepair{*directory, *repaired};
}

Status PersistenceController::removeForeignSchema()
{
    const Result<CopiedRepair> removed = repairAfterCopy(m_storeURL, &NotebookDatabase::removeForeignSchema);
    if (!removed)
        return removed.error();
    m_foreignSchemaRemoval = ForeignSchemaRemoval{removed->copyDirectory, removed->parts};
    return {};
}

// Calls `done` on the main thread once the rebuild has ended, well or not. get() empties
// m_indexRepair before `done` runs, so from then on valid() is false and another repair can be
// asked for. The thread works on its own copy of the path.
void PersistenceController::rebuildIndexesBeside(std::function<void(const Result<IndexRebuild> &)> done)
{
    // The check reads the whole store, the copy writes it again, the rebuild
    // reads every note: too long for the window to wait.
    m_indexRepair = std::async(std::launch::async, [this, store = m_storeURL, done = std::move(done)] {
        BackgroundPriority::applyToCurrentThread();
        const Result<CopiedRepair> rebuilt = repairAfterCopy(store, &NotebookDatabase::rebuildIndexes);
        // Taken on the main thread; the controller waits for this before it goes.
        QMetaObject::invokeMethod(this, [this, done] { done(m_indexRepair.get()); }, Qt::QueuedConnection);
        return rebuilt ? Result<IndexRebuild>(IndexRebuild{rebuilt->copyDirectory, rebuilt->parts})
                       : Result<IndexRebuild>(rebuilt.error());
    });
}

void PersistenceController::refuseForIndexRebuild(const Error &found)
{
    // What was read so far came through indexes that lie, and what was kept
    // to be written was made of it: the store opens again once rebuilt.
    m_pendingWrites.take();
    // Set before the rebuild starts: while it runs, isStoreLoaded() is false and saves return this
    // error instead of writing to a store under repair.
    m_refusedAfterOpening = found;
    rebuildIndexesBeside([this, found](const Result<IndexRebuild> &rebuilt) {
        if (rebuilt)
            m_indexRebuild = *rebuilt;
        else
            handleOpenFailure(false, StoreOpenProblem{StoreOpenProblem::Reason::mismatchedIndexes,
                                                      found.message + QStringLiteral(" They couldn't be rebuilt: ")
                                                          + rebuilt.errorMessage()});
        // Sent only when the rebuild has ended, whichever way, so a listener finds either
        // m_indexRebuild or m_openProblem filled in.
        emit storeRefused();
    });
}

bool PersistenceController::lastSaveFoundDamage() const
{
    return m_database && m_database->lastWriteFoundDamage();
}

StoreOpenProblem::Reason PersistenceController::lastSaveFailureReason() const
{
    return m_database ? StoreOpenProblem::reasonForResultCode(m_database->lastWriteFailureCode())
                      : StoreOpenProblem::Reason::other;
}

void PersistenceController::repairIndexes(std::function<void(const Result<IndexRebuild> &)> done)
{
    assertMainThread();
    // valid() is true from the start of a rebuild until its result is taken. `done` is called
    // before this method returns when refused here, and later from the event loop otherwise.
    if (m_indexRepair.valid() || !isStoreLoaded()) {
        done(Error{QStringLiteral("The store isn't open, or is being repaired already.")});
        return;
    }
    rebuildIndexesBeside([this, done = std::move(done)](const Result<IndexRebuild> &rebuilt) {
        if (rebuilt)
            m_indexRebuild = *rebuilt;
        done(rebuilt);
    });
}

// Replaces the store only when it is unloadable. Any other failure leaves the files in place and
// the store closed to use, with m_openProblem saying why.
void PersistenceController::handleOpenFailure(bool unloadable, const StoreOpenProblem &problem)
{
    if (unloadable) {
        recover(Error{problem.errorDescription});
    } else {
        Diagnostics::printLine(QStringLiteral("Quillstead Core Data failed to load: ") + problem.errorDescription);
        m_openProblem = problem;
    }
}

bool PersistenceController::awaitsVerdict() const
{
    return m_database && m_database->awaitsVerdict();
}

// Takes the outcome of the check of a store opened before its verdict, waiting for the check if it
// is still running. With no verdict due it returns at once, so it can be called at any time on the
// main thread. A good verdict lets the kept rows go, a bad one discards them and ends in
// storeRefused().
void PersistenceController::settleVerdict()
{
    assertMainThread();
    if (!awaitsVerdict())
        return;
    const auto failure = database()->takeVerdict();
    if (!failure) {
        writePendingWhenReady();
        return;
    }
    // Once m_indexRebuild is set, the indexes have been rebuilt already: a second mismatch is
    // refused like any other failure rather than rebuilt again.
    if (failure->kind == NotebookDatabase::FailureKind::MismatchedIndexes && !m_indexRebuild) {
        refuseForIndexRebuild(failure->error);
        return;
    }
    // As if the store had failed to open: set aside untouched, or left as it
    // is. What was kept for it has nowhere to go.
    m_pendingWrites.take();
    handleOpenFailure(failure->kind == NotebookDatabase::FailureKind::Unloadable, problemOf(*failure));
    // recover() may just have opened an empty store in place of the bad one. With this set,
    // isStoreLoaded() stays false, so what was shown from the old store is not saved into the new
    // one.
    m_refusedAfterOpening = failure->error;
    emit storeRefused();
}

// Writes wait for two things, the verdict and the rest of the notes. m_notesRead ends the second
// wait as soon as the notes are announced, even where notesArriving() still holds.
bool PersistenceController::holdsWrites() const
{
    return awaitsVerdict() || (notesArriving() && !m_notesRead);
}

// Asked before a write. True means the caller must queue its rows; false means the queue has just
// been written out, so the caller's own rows land after the older ones and are not overwritten by
// them.
bool PersistenceController::keepsWrites()
{
    if (holdsWrites())
        return true;
    writePending();
    return false;
}

void PersistenceController::writePendingWhenReady()
{
    if (!holdsWrites())
        writePending();
}

void PersistenceController::writePending()
{
    if (m_pendingWrites.isEmpty())
        return;
    // One transaction: the rows of a folder deletion's notes would each wait
    // for the disk otherwise.
    const std::vector<PendingStoreWrites::Write> writes = m_pendingWrites.take();
    // The queue is already empty here, so a failed batch is not tried again: its notes go out with
    // the signal instead.
    const Status written = database()->writeRows(writes);
    if (written)
        return;
    QList<NoteRecord> failedNotes;
    // Follows the order asked, and partial writes were not dropped: a note saved first in part and
    // then whole is listed twice, the newer record last.
    for (const PendingStoreWrites::Write &write : writes) {
        if (const auto *note = std::get_if<NoteRecord>(&write))
            failedNotes.append(*note);
    }
    // The destructor blocks signals before it writes, so the failure is printed or it would go
    // unnoticed.
    if (signalsBlocked())
        Diagnostics::printLine(QStringLiteral("Quillstead persistence error: ") + written.errorMessage());
    emit pendingWritesFailed(written.errorMessage(), failedNotes);
}

PersistenceController &PersistenceController::legacyShared()
{
    assertMainThread();
    // Owned by the application so the store closes before Qt's plugins unload.
    static QPointer<PersistenceController> shared;
    // The QPointer turns null when the application deletes the controller, so a later call makes a
    // new one rather than following a dangling pointer.
    if (!shared) {
        const QString directory = legacyLibraryDirectoryURL();
        shared = new PersistenceController(directory, QDir(directory).filePath(QLatin1String(legacyJSONFileName)), true,
                                           QCoreApplication::instance());
    }
    return *shared;
}

QString PersistenceController::legacyLibraryDirectoryURL()
{
    return FileLocations::applicationSupportDirectory();
}

// Only looks for files: no store is opened and no lock taken. A "-wal" or "-shm" left without its
// store counts, as does the JSON file alone.
bool PersistenceController::legacyLibraryExists()
{
    const QString directory = legacyLibraryDirectoryURL();
    const QStringList files = persistentStoreFiles(storeURLIn(directory))
                              << QDir(directory).filePath(QLatin1String(legacyJSONFileName));
    return std::any_of(files.begin(), files.end(), [](const QString &file) { return QFileInfo::exists(file); });
}

// A store refused after opening counts as not loaded even if its connection is still open; this is
// what makes the loads below return empty results or errors.
bool PersistenceController::isStoreLoaded() const
{
    return !m_refusedAfterOpening && m_database && m_database->isOpen();
}

QString PersistenceController::storeURLIn(const QString &directory)
{
    const QDir dir(directory);
    // The current name wins over the earlier one when both are there. A "-wal" or "-shm" alone is
    // enough to pick a name, so a store is not started beside leftovers of the other name. With no
    // files at all, the current name is used.
    for (const char *name : {storeFileName, earlierStoreFileName}) {
        const QString candidate = dir.filePath(QLatin1String(name));
        const QStringList files = persistentStoreFiles(candidate);
        if (std::any_of(files.begin(), files.end(), [](const QString &file) { return QFileInfo::exists(file); }))
            return candidate;
    }
    return dir.filePath(QLatin1String(storeFileName));
}

// SQLite's database, its write-ahead log and the log's shared index. They must be moved together:
// the log may hold committed changes the main file does not have yet.
QStringList PersistenceController::persistentStoreFiles(const QString &storeURL)
{
    return {storeURL, storeURL + QStringLiteral("-wal"), storeURL + QStringLiteral("-shm")};
}

std::optional<QString> PersistenceController::makeBackupDirectory(const QString &parent, const QString &prefix)
{
    // Each backup gets a folder of its own, even two within one second, so
    // nothing already set aside is ever replaced.
    const QString base = prefix + QString::number(QDateTime::currentSecsSinceEpoch());
    const QDir dir(parent);
    // mkdir() fails on a name that is taken, so making the folder is itself the test, with no gap
    // between looking and making. A base of "P1000" is tried as "P1000", then "P1000-2", "P1000-3"
    // and so on to "P1000-1000".
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString name = attempt == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(attempt);
        if (dir.mkdir(name))
            return dir.filePath(name);
        // The making failed though nothing has the name, so the parent takes no new folder and
        // other names would fail as well.
        if (!QFileInfo::exists(dir.filePath(name)))
            return std::nullopt;
    }
    return std::nullopt;
}

void PersistenceController::backUpPersistentStoreFiles(const QString &storeURL, const QString &recoveryDirectory)
{
    const QDir target(recoveryDirectory);
    for (const QString &file : persistentStoreFiles(storeURL)) {
        if (!QFileInfo::exists(file))
            continue;
        // A file that cannot move stays where it is; the reopen then fails too.
        QFile::rename(file, target.filePath(QFileInfo(file).fileName()));
    }
}

// Before anything reads or moves the store: one that cannot be written, or
// that another controller holds, is left exactly as it is.
bool PersistenceController::claimStore()
{
    // Records the problem and returns false, so each refusal below is a single return statement.
    const auto refuse = [this](StoreOpenProblem::Reason reason, const QString &description) {
        m_openProblem = StoreOpenProblem{reason, description};
        return false;
    };
    // Asks the system rather than reading permission bits, so a volume mounted read-only counts as
    // not writable too.
    const auto writable = [](const QString &path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; };
    if (!QFileInfo(m_storageDirectoryURL).isDir())
        return refuse(StoreOpenProblem::Reason::unreadable, QStringLiteral("The project's data folder couldn't be created."));
    const QStringList files = persistentStoreFiles(m_storeURL);
    // SQLite opens its files through links and rewrites a "-wal" it cannot
    // read: a store file planted as a link would carry its writes elsewhere.
    for (const QString &file : files + QStringList{m_storeURL + QStringLiteral("-journal")}) {
        const QFileInfo info(file);
        // The link test comes first because exists() follows links: one pointing nowhere counts as
        // missing and would slip through the second half.
        if (info.isSymLink() || (info.exists() && !info.isFile()))
            return refuse(StoreOpenProblem::Reason::notOwnFile,
                          QStringLiteral("“%1” is a link or not a file.").arg(info.fileName()));
    }
    // The folder matters as much as the files: SQLite creates its log there, and the lock file
    // lies there too.
    if (!writable(m_storageDirectoryURL)
        || std::any_of(files.begin(), files.end(), [&](const QString &f) { return QFileInfo::exists(f) && !writable(f); }))
        return refuse(StoreOpenProblem::Reason::readOnly, QStringLiteral("The store or its folder is read-only."));
    m_lock = std::make_unique<ExclusiveFileLock>(m_storeURL + QLatin1String(lockFileSuffix), m_storageDirectoryURL);
    switch (m_lock->tryLock()) {
    case ExclusiveFileLock::Outcome::acquired:
        return true;
    // The lock object is dropped on every refusal, so m_lock is set only while this controller
    // holds the store.
    case ExclusiveFileLock::Outcome::held:
        m_lock.reset();
        return refuse(StoreOpenProblem::Reason::inUse, QStringLiteral("The store is in use by another copy of Quillstead."));
    case ExclusiveFileLock::Outcome::failed:
        break;
    }
    // Both are read before reset() destroys the object that holds them.
    const int error = m_lock->error();
    const QString description = m_lock->errorDescription();
    m_lock.reset();
    return refuse(error == EROFS || error == EACCES || error == EPERM ? StoreOpenProblem::Reason::readOnly
                                                                      : StoreOpenProblem::Reason::other,
                  QStringLiteral("The store's lock couldn't be taken: %1").arg(description));
}

// Sets an unloadable store aside and opens an empty one at the same path. The order is close, make
// the folder, write the marker, move the files, open. Where a step before the move fails, an
// existing store stays in place and m_openProblem is set.
void PersistenceController::recover(const Error &loadError)
{
    Diagnostics::printLine(QStringLiteral("Quillstead Core Data failed to load: %1. Backing up store files and attempting recovery...")
                               .arg(loadError.message));
    // The connection must let go before the files move, or it would go on using them in their new
    // place.
    database()->close();

    const QString parent = QFileInfo(m_storeURL).absolutePath();
    const QString prefix = QStringLiteral("PersistentStoreRecovery-");
    const auto recoveryDirectory = makeBackupDirectory(parent, prefix);
    const QString backupPath
        = recoveryDirectory.value_or(QDir(parent).filePath(prefix + QString::number(QDateTime::currentSecsSinceEpoch())));
    m_persistentStoreRecovery = PersistentStoreRecovery{QUrl::fromLocalFile(backupPath + QLatin1Char('/')),
                                                        loadError.message};

    if (m_hadExistingPersistentStore) {
        // Without the folder and the marker, an empty store in place of the
        // real one would open as an empty project next time: keep it closed.
        if (!recoveryDirectory) {
            const Error error{QStringLiteral("The recovery folder couldn't be created.")};
            Diagnostics::printLine(QStringLiteral("Quillstead Core Data recovery failed: ") + error.message);
            m_openProblem = StoreOpenProblem{StoreOpenProblem::Reason::other, error.message};
            return;
        }
        // Written before anything moves: if the process ends between the two steps, the old store
        // is still in place, whereas the other order could leave it moved with no record of where.
        const QString marker = QDir(m_storageDirectoryURL).filePath(QLatin1String(PersistentStoreRecovery::latestRecordFileName));
        if (Status written = AtomicFile::write(marker, m_persistentStoreRecovery->encoded(), m_storageDirectoryURL); !written) {
            // rmdir() removes only an empty folder, which this still is, as no file has been moved
            // yet.
            QDir().rmdir(*recoveryDirectory);
            Diagnostics::printLine(QStringLiteral("Quillstead Core Data recovery failed: ") + written.errorMessage());
            m_openProblem = StoreOpenProblem{StoreOpenProblem::Reason::other, written.errorMessage()};
            return;
        }
        backUpPersistentStoreFiles(m_storeURL, *recoveryDirectory);
    }

    // A new object rather than the closed one, with its handlers connected again. It opens without
    // the early verdict, so a failure is known here and recorded rather than recovered from a
    // second time.
    m_database = makeDatabase();
    if (const auto failure = database()->open()) {
        Diagnostics::printLine(QStringLiteral("Quillstead Core Data recovery failed: ") + failure->error.message);
        m_openProblem = problemOf(*failure);
    }
}

// Every call gives a new id, so a caller must make one folder per snapshot and point the notes at
// that same record.
FolderRecord PersistenceController::makeInboxFolder()
{
    FolderRecord inbox;
    inbox.id = QUuid::createUuid();
    inbox.name = QStringLiteral("Inbox");
    inbox.createdAt = QDateTime::currentDateTimeUtc();
    return inbox;
}

NotebookSnapshot PersistenceController::load()
{
    assertMainThread();
    // A store that is closed or was refused gives the same empty snapshot as an empty notebook;
    // isStoreLoaded() tells the two apart.
    if (!isStoreLoaded())
        return {};
    QList<UnreadableStoredRow> unreadable;
    NotebookSnapshot snapshot = withoutKeptErasures(snapshotFrom(*database(), true, &unreadable));
    keepUnreadableRows(unreadable);
    return snapshot;
}

NotebookSnapshot PersistenceController::loadOutline()
{
    assertMainThread();
    if (!isStoreLoaded())
        return {};
    QList<UnreadableStoredRow> unreadable;
    NotebookSnapshot snapshot = withoutKeptErasures(snapshotFrom(*database(), false, &unreadable));
    keepUnreadableRows(unreadable);
    return snapshot;
}

// Each load meets the same unreadable rows again, so they are told apart by kind and row number
// and kept once. Row 7 of one kind and row 7 of another are two entries; row 7 of the first kind
// found again is not a third.
void PersistenceController::keepUnreadableRows(const QList<UnreadableStoredRow> &rows)
{
    for (const UnreadableStoredRow &row : rows) {
        const std::pair<int, qint64> found{int(row.kind), row.row};
        if (m_unreadableRowsFound.contains(found))
            continue;
        m_unreadableRowsFound.insert(found);
        m_unreadableRows.append(row);
    }
}

NotebookSnapshot PersistenceController::withoutKeptErasures(NotebookSnapshot snapshot) const
{
    withoutKeptErasures(snapshot.notes);
    return snapshot;
}

void PersistenceController::withoutKeptErasures(QList<NoteRecord> &notes) const
{
    const QSet<UuidKey> &erased = m_pendingWrites.erasedNotes();
    if (!erased.isEmpty())
        notes.removeIf([&erased](const NoteRecord &note) { return erased.contains(note.id); });
}

bool PersistenceController::notesArriving() const
{
    return isStoreLoaded() && m_database->notesArriving();
}

// While notes are still arriving this gives folders and layout with no notes, so the window need
// not wait; the notes follow with notesArrived(). If none are outstanding it gives the whole
// outline, so a caller must take the notes that do come.
NotebookSnapshot PersistenceController::loadOutlineHead()
{
    assertMainThread();
    if (!notesArriving())
        return loadOutline();
    NotebookDatabase::Contents head = database()->readOutlineHead();
    keepUnreadableRows(head.unreadable);
    return NotebookSnapshot{std::move(head.folders), {}, std::move(head.layout)};
}

QList<NoteRecord> PersistenceController::loadNotesAhead(const NotesAhead &ahead)
{
    assertMainThread();
    if (!isStoreLoaded())
        return {};
    QList<NoteRecord> notes = database()->readNotesAhead(ahead);
    withoutKeptErasures(notes);
    return notes;
}

int PersistenceController::countNotes(const std::optional<QUuid> &container, int atMost)
{
    assertMainThread();
    return isStoreLoaded() ? database()->countNotes(container, atMost) : 0;
}

int PersistenceController::countNotesBesides(const QUuid &container, const QList<QUuid> &except)
{
    assertMainThread();
    if (!isStoreLoaded())
        return 0;
    // Notes in a kept erasure still have their rows in the store, so their ids join the exceptions
    // or they would be counted.
    const QSet<UuidKey> &erased = m_pendingWrites.erasedNotes();
    return database()->countNotesBesides(container, erased.isEmpty() ? except : except + QList<QUuid>(erased.cbegin(), erased.cend()));
}

// Fills in `note` from the newest source: an erased note is an error, then a queued whole write,
// then the store. Reading the store first would bring back text the user has already replaced.
Status PersistenceController::loadNoteContent(NoteRecord &note, std::optional<qsizetype> editableCharacters)
{
    assertMainThread();
    if (!isStoreLoaded())
        return Error{QStringLiteral("The notebook store isn't open.")};
    if (m_pendingWrites.erases(note.id))
        return erasedNoteError();
    const NoteRecord *pending = m_pendingWrites.noteWithContent(note.id);
    if (!pending)
        return database()->readNoteContent(note, editableCharacters);
    // As the store would give it once written, cut as a body surely too long is.
    if (editableCharacters && utf8Length(pending->body) / 3 > *editableCharacters) {
        // No UTF-16 unit takes more than 3 bytes, so bytes / 3 cannot exceed the body's length and
        // a body within the limit is not cut. With a limit of 100, 303 ASCII letters give 101 and
        // are cut, while 302 give 100 and are loaded whole.
        note.unloadContent();
        note.body = pending->body.left(NoteRecord::cutBodyCharacters);
        // The cut may fall between the halves of a surrogate pair; the first half alone is no
        // character.
        if (!note.body.isEmpty() && note.body.back().isHighSurrogate())
            note.body.chop(1);
        // With this mark, saving the note again does not count as a whole write in
        // m_pendingWrites, so the shortened body does not displace a full one.
        note.bodyCut = true;
        return {};
    }
    note.loadContentFrom(*pending);
    return {};
}

void PersistenceController::readNoteContentAhead(const QUuid &id, std::optional<qsizetype> editableCharacters)
{
    assertMainThread();
    if (isStoreLoaded())
        database()->readNoteContentAhead(id, editableCharacters);
}

void PersistenceController::prefetchBodyPrefixes(int length)
{
    assertMainThread();
    if (isStoreLoaded())
        database()->prefetchBodyPrefixes(length);
}

bool PersistenceController::bodyPrefixesPending() const
{
    return isStoreLoaded() && m_database->bodyPrefixesPending();
}

Result<QString> PersistenceController::loadBodyPrefix(const QUuid &id, int length)
{
    assertMainThread();
    if (!isStoreLoaded())
        return Error{QStringLiteral("The notebook store isn't open.")};
    // The same order as in loadNoteContent(): erased, then queued, then stored.
    if (m_pendingWrites.erases(id))
        return erasedNoteError();
    if (const NoteRecord *pending = m_pendingWrites.noteWithContent(id))
        return pending->body.left(length);
    return database()->readBodyPrefix(id, length);
}

Result<QHash<UuidKey, QString>> PersistenceController::loadBodyPrefixes(int length)
{
    assertMainThread();
    if (!isStoreLoaded())
        return Error{QStringLiteral("The notebook store isn't open.")};
    // Read first and overlaid afterwards: the kept notes replace the store's older prefixes and
    // the erased ones are taken out.
    Result<QHash<UuidKey, QString>> read = database()->readBodyPrefixes(length);
    if (read)
        m_pendingWrites.applyToBodyPrefixes(*read, length);
    return read;
}

PersistenceController::NoteHeadingsRead PersistenceController::noteHeadingsRead() const
{
    assertMainThread();
    // A closed store also gives a function, one that fails when run, so the caller has a single
    // place to handle errors.
    if (!isStoreLoaded())
        return [](const std::shared_ptr<StoreReadCancellation> &) -> Result<QList<NoteHeading>> {
            return Error{QStringLiteral("The notebook store isn't open.")};
        };
    // Holds copies of the path and the erased ids and not `this`, so it can run on another thread
    // and does not depend on the controller still being there. Erasures asked after this call are
    // not in its copy.
    return [file = m_storeURL, erased = m_pendingWrites.erasedNotes()](const std::shared_ptr<StoreReadCancellation> &reads) {
        Result<QList<NoteHeading>> read = NotebookDatabase::readNoteHeadingsApart(file, reads);
        if (read && !erased.isEmpty())
            read->removeIf([&erased](const NoteHeading &note) { return erased.contains(note.id); });
        return read;
    };
}

Result<QHash<UuidKey, QString>> PersistenceController::loadBodiesContaining(const QStringList &needles)
{
    assertMainThread();
    if (!isStoreLoaded())
        return Error{QStringLiteral("The notebook store isn't open.")};
    Result<QHash<UuidKey, QString>> read = database()->readBodiesContaining(needles);
    if (read && !needles.isEmpty())
        m_pendingWrites.applyToBodiesContaining(*read, needles);
    return read;
}

// Reads a library through a database object of its own, closed on return. It takes no lock,
// records no problem and keeps no unreadable rows. openReadOnly() returns a failure if there is
// one, hence the empty snapshot when it is set.
NotebookSnapshot PersistenceController::loadReadOnly(const QString &storageDirectoryURL)
{
    assertMainThread();
    NotebookDatabase database(storeURLIn(storageDirectoryURL));
    if (database.openReadOnly())
        return {};
    return snapshotFrom(database, true);
}

NotebookSnapshot PersistenceController::snapshotFrom(NotebookDatabase &database, bool withNoteContent,
                                                     QList<UnreadableStoredRow> *unreadable)
{
    NotebookSnapshot snapshot;
    NotebookDatabase::Contents contents = database.readAll(withNoteContent ? NotebookDatabase::NoteContent::included
                                                                           : NotebookDatabase::NoteContent::leftOut);
    if (unreadable)
        *unreadable = std::move(contents.unreadable);
    // Already in load order; the lists stay shared with the store's own.
    snapshot.folders = std::move(contents.folders);
    snapshot.notes = std::move(contents.notes);
    snapshot.binderLayout = std::move(contents.layout);

    // Without any folder, the notes all go into an Inbox made here. It exists only in the snapshot
    // until that is saved, so loading again before then gives an Inbox with another id. If there
    // is even one folder, the notes keep the ids they have.
    if (snapshot.folders.isEmpty() && !snapshot.notes.isEmpty()) {
        const FolderRecord inbox = makeInboxFolder();
        for (NoteRecord &note : snapshot.notes)
            note.folderID = inbox.id;
        snapshot.folders.append(inbox);
    }
    return snapshot;
}

Status PersistenceController::save(const NotebookSnapshot &snapshot)
{
    assertMainThread();
    // Settled first, as a bad verdict sets the error tested next; a whole notebook must not go
    // into a store about to be refused.
    settleVerdict();
    if (m_refusedAfterOpening)
        return *m_refusedAfterOpening;
    if (notesArriving())
        return Error{QStringLiteral("The project's notes are still being read; saving the whole notebook now "
                                    "would remove the ones not read yet.")};
    // The kept rows are older than the snapshot. Left in the queue, they would be written after it
    // and undo parts of it.
    writePending();
    return database()->writeSnapshot(snapshot);
}

Status PersistenceController::saveNote(const NoteRecord &note)
{
    return saveRows({note});
}

Status PersistenceController::saveRows(std::vector<PendingStoreWrites::Write> writes)
{
    assertMainThread();
    if (m_refusedAfterOpening)
        return *m_refusedAfterOpening;
    if (keepsWrites()) {
        for (PendingStoreWrites::Write &write : writes)
            m_pendingWrites.add(std::move(write));
        // Success here means kept, not written: a failure later on comes through
        // pendingWritesFailed().
        return {};
    }
    return database()->writeRows(writes);
}

// Writes on another thread so the window need not wait. `done` is called before this returns if
// the store is refused or the rows are kept for later, in which case its success means kept.
// Otherwise it comes from takeFinishedWriteBeside() or from whatever settles the write first. A
// controller being destroyed still writes the rows but no longer calls it.
void PersistenceController::saveRowsBeside(std::vector<PendingStoreWrites::Write> writes,
                                           std::function<void(const Status &)> done)
{
    assertMainThread();
    if (m_refusedAfterOpening) {
        done(*m_refusedAfterOpening);
        return;
    }
    if (keepsWrites()) {
        for (PendingStoreWrites::Write &write : writes)
            m_pendingWrites.add(std::move(write));
        done({});
        return;
    }
    WriteBeside write;
    write.number = ++m_writesBesideAsked;
    write.rows = std::move(writes);
    write.done = std::move(done);
    m_writesBeside.push_back(std::move(write));
    // One write beside at a time, the connection the writer's meanwhile: a
    // write asked for while one is under way follows it, without the window
    // waiting for it.
    if (m_writesBeside.size() == 1)
        startWriteBeside();
}

// Starts the front write and must be called only when no other is running. The preparation happens
// on this thread, before the connection passes to the worker.
void PersistenceController::startWriteBeside()
{
    WriteBeside &write = m_writesBeside.front();
    const quint64 number = write.number;
    NotebookDatabase *store = m_database.get();
    if (Status prepared = store->prepareWrite(); !prepared) {
        // A refused preparation becomes a future that is already fulfilled, so it is taken the
        // same way as a finished write and `done` does not run inside the caller's own call.
        std::promise<Status> refused;
        refused.set_value(prepared);
        write.written = refused.get_future();
    } else {
        // The rows move to the thread, so from here on only the future speaks for this write; the
        // others tell a started write from a queued one by written.valid().
        write.written = std::async(std::launch::async, [this, store, rows = std::move(write.rows), number] {
            // The window may wait for it (a later save, a note read): not lowered below a fair share.
            BackgroundPriority::applyToCurrentThread(BackgroundPriority::Wait::user);
            const Status written = store->writePreparedRows(rows);
            // The controller waits for this write, this call included, before it goes.
            QMetaObject::invokeMethod(this, [this, number] { takeFinishedWriteBeside(number); }, Qt::QueuedConnection);
            return written;
        });
        return;
    }
    QMetaObject::invokeMethod(this, [this, number] { takeFinishedWriteBeside(number); }, Qt::QueuedConnection);
}

// Takes the finished write by its number. If a settle has already taken write 5 and 6 is now in
// front, the queued call for 5 finds 6 and returns; without the number it would block the window
// until 6 was done.
void PersistenceController::takeFinishedWriteBeside(quint64 number)
{
    // Unless a settle took it already: its thread is returning.
    if (m_writesBeside.empty() || m_writesBeside.front().number != number)
        return;
    // Out of the queue before `done` runs, since that may save again or settle the queue itself.
    // get() waits briefly if the thread has not quite returned.
    WriteBeside write = std::move(m_writesBeside.front());
    m_writesBeside.pop_front();
    write.done(write.written.get());
    // The next one queued, unless `done` asked for one that started already.
    if (!m_writesBeside.empty() && !m_writesBeside.front().written.valid())
        startWriteBeside();
}

// Waits for the running write, then writes the queued ones here in order. Each leaves the queue
// before its `done` is called, so a nested settle does not meet it again, and a write that `done`
// asks for is picked up by the loop. It uses m_database, since database() would come back here and
// write the later ones before this one.
void PersistenceController::settleWritesBeside()
{
    assertMainThread();
    while (!m_writesBeside.empty()) {
        WriteBeside write = std::move(m_writesBeside.front());
        m_writesBeside.pop_front();
        // One still queued is written here: the window waits for it anyway.
        write.done(write.written.valid() ? write.written.get() : m_database->writeRows(write.rows));
    }
}

// The way to the connection for reads and writes on the main thread. A write beside has the
// connection to itself until it ends, so this waits for it, and what is read next includes it.
// Callbacks of those writes may run before this returns. The few uses of m_database elsewhere that
// only ask for its state do not wait.
NotebookDatabase *PersistenceController::database()
{
    settleWritesBeside();
    return m_database.get();
}

Status PersistenceController::saveFolder(const FolderRecord &folder)
{
    return saveRows({folder});
}

Status PersistenceController::saveLayout(const BinderLayoutSnapshot &layout)
{
    return saveRows({layout});
}

// Imports the old JSON notebook into an empty store, then renames the file. A failure before the
// save has succeeded leaves the JSON where it was, so the next start tries again.
void PersistenceController::importLegacyJSONIfNeeded()
{
    if (!QFileInfo::exists(m_legacyJSONURL))
        return;
    const auto report = [](const QString &message) {
        Diagnostics::printLine(QStringLiteral("Quillstead legacy JSON import failed: ") + message);
    };

    const auto occupied = database()->hasFoldersOrNotes();
    if (!occupied) {
        report(occupied.errorMessage());
        return;
    }
    // Any folder or note ends it here. That also keeps a notebook from being imported twice when
    // the rename at the end did not work, as long as the store still holds something.
    if (*occupied)
        return;

    const auto data = BoundedFileRead::read(m_legacyJSONURL, maxLegacyJSONBytes);
    if (!data) {
        report(QStringLiteral("The file “%1” couldn't be read.").arg(QFileInfo(m_legacyJSONURL).fileName()));
        return;
    }
    const auto object = JsonCodec::parseObject(*data);
    if (!object) {
        report(QStringLiteral("The data couldn't be read because it isn't in the correct format."));
        return;
    }
    auto decoded = NotebookSnapshot::fromJson(*object);
    if (!decoded) {
        report(decoded.errorMessage());
        return;
    }
    NotebookSnapshot snapshot = std::move(decoded).value();
    // An empty notebook is not saved and its file is not renamed; notes without folders get an
    // Inbox, as in snapshotFrom().
    if (snapshot.folders.isEmpty()) {
        if (snapshot.notes.isEmpty())
            return;
        const FolderRecord inbox = makeInboxFolder();
        for (NoteRecord &note : snapshot.notes)
            note.folderID = inbox.id;
        snapshot.folders.append(inbox);
    }
    if (Status saved = save(snapshot); !saved) {
        report(saved.errorMessage());
        return;
    }

    const QString importedPath = QFileInfo(m_legacyJSONURL).dir().filePath(QLatin1String(importedLegacyJSONFileName));
    // A file imported earlier is not replaced: the JSON then keeps its name, and the filled store
    // keeps it from being read again.
    if (QFileInfo::exists(importedPath))
        return;
    if (!QFile::rename(m_legacyJSONURL, importedPath))
        report(QStringLiteral("The file “%1” couldn't be moved.").arg(QFileInfo(m_legacyJSONURL).fileName()));
}
