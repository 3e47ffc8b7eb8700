#pragma once

#include "Models/Records/NoteRecord.h"
#include "Models/Records/NoteVersionSnapshot.h"

#include <QMutex>
#include <QString>
#include <QUuid>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// Per-note version history: one JSON file per note in the project's data
// folder / "history". This store only records and trims; callers decide when
// a snapshot is due. A history file that cannot be read is set aside under
// another name before a new one is written, never overwritten, and the user
// is told once per history folder while its project is open.
namespace NoteVersionHistoryStore {

inline constexpr auto snapshotsDidChange = "Quillstead.NoteVersionHistory.SnapshotsDidChange";
// User info of snapshotsDidChange: the note's id as a QUuid.
inline constexpr auto noteIDUserInfoKey = "Quillstead.noteVersionHistory.noteID";
inline constexpr auto maxSnapshotsKey = "settings.versionHistory.maxSnapshots";
inline constexpr auto autoSnapshotEnabledKey = "settings.versionHistory.autoSnapshotEnabled";
inline constexpr int defaultMaxSnapshots = 120;
// What the app writes for one note at most: past the snapshot count, the
// oldest snapshots also go once the file would grow beyond this, and a
// snapshot larger on its own is not taken. A larger file is none of the
// app's: it is set aside unread at the next append, and lists as empty.
inline constexpr qint64 maxHistoryFileBytes = 32LL * 1024 * 1024;

// Whether a snapshot keeps the note's floating shapes as well: only one
// taken before an edit that removes them, or before a restore that puts
// other shapes in their place, so that restoring it undoes that step.
enum class ShapesKept { no, yes };

// Absent without a project; creates nothing.
std::optional<QString> historyDirectoryURL(const std::optional<QString> &projectRootURL);
// A project opened: the next write into its history folder looks for
// temporary files a crash left there, and a history found unreadable there
// is told of again.
void projectDidOpen(const QString &projectRootURL);
// True unless the preference holds a false value.
bool isAutoSnapshotEnabled();
// Appends a snapshot of the note's title and text, keeps the newest
// "settings.versionHistory.maxSnapshots" (120 when unset or not positive)
// that fit in maxHistoryFileBytes and posts snapshotsDidChange. False when
// nothing was written.
// Waits for the appends queued before it.
bool appendSnapshot(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                    const std::optional<QString> &label);
// The same, made on a writer thread after every append queued before:
// encoding and rewriting a long note's history takes seconds, too long to
// hold the window for an automatic snapshot. snapshotsDidChange is posted
// on the main thread once the snapshot is written; a labelled snapshot (one
// the user asked for) that cannot be written beeps. False when nothing was
// queued (no project, or a path outside it).
bool appendSnapshotInBackground(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                const std::optional<QString> &label, ShapesKept shapes = ShapesKept::no);
// What became of one snapshot queued on the writer thread. Any thread.
class QueuedSnapshot {
public:
    enum class Outcome { pending, written, failed };

    // Returns once the writer thread is done with the snapshot.
    Outcome wait() const;
    // The writer thread's word.
    void finish(bool written);

private:
    mutable QMutex m_mutex;
    mutable QWaitCondition m_finished;
    Outcome m_outcome = Outcome::pending;
};

// appendSnapshotInBackground() for a snapshot something waits on: `finished`
// runs on the main thread with whether the snapshot is on disk (written and
// flushed), unless `receiver` went meanwhile. Null when nothing was queued
// (no project, or a history folder that is a link); `finished` then never runs.
std::shared_ptr<QueuedSnapshot> appendSnapshotAndTell(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                                      const std::optional<QString> &label, ShapesKept shapes,
                                                      QObject *receiver, std::function<void(bool written)> finished);
// Whether a snapshot of the note, and after it one of its plain text alone,
// fit in maxHistoryFileBytes together: one that the next automatic snapshot
// would push out is no keeping. Sizes the note's text without encoding it.
bool fitsBeforePlainSnapshot(const NoteRecord &note, ShapesKept shapes);
// Returns once every append queued so far is written or has failed.
void waitForPendingAppends();
// The note's history in file order (oldest first); empty without a project
// or when the file is missing, larger than maxHistoryFileBytes or does not
// decode. Changes nothing on disk. Any thread; a window reads it beside the
// main thread. Does not wait for queued appends: each posts
// snapshotsDidChange once written.
QList<NoteVersionSnapshot> snapshots(const QUuid &noteID, const std::optional<QString> &projectRootURL);
// Rewrites the note's history without the snapshot on the writer thread,
// after the appends queued before, and posts snapshotsDidChange once written.
void deleteSnapshot(const QUuid &id, const QUuid &noteID, const std::optional<QString> &projectRootURL);
// Runs of characters between white space and line breaks, per grapheme.
qint64 wordCount(const QString &text);

} // namespace NoteVersionHistoryStore
