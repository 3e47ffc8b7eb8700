#pragma once

#include "Models/Records/NoteRecord.h"
#include "Models/Records/NoteVersionSnapshot.h"

#include <QDateTime>
#include <QHash>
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
// When a snapshot was last taken of each note, as one workspace counts its
// automatic snapshots' interval: asked on the main thread whether one may be
// due, kept on the writer thread as snapshots are taken. Any thread.
class SnapshotTimes {
public:
    // True when none was taken of the note, or the last at least
    // `intervalSeconds` before `time`.
    bool isDue(const QUuid &noteID, const QDateTime &time, double intervalSeconds) const;
    void taken(const QUuid &noteID, const QDateTime &time);

private:
    mutable QMutex m_mutex;
    QHash<QUuid, QDateTime> m_times;
};

// The same, made on a writer thread after every append queued before:
// encoding and rewriting a long note's history takes seconds, too long to
// hold the window for an automatic snapshot. snapshotsDidChange is posted
// on the main thread once the snapshot is written; a labelled snapshot (one
// the user asked for) that cannot be written beeps. With `times`, the
// snapshot is taken there at `time` as the writer comes to it, whether or
// not it can be written. False when nothing was queued (no project, or a
// path outside it).
bool appendSnapshotInBackground(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                const std::optional<QString> &label, ShapesKept shapes = ShapesKept::no,
                                const std::shared_ptr<SnapshotTimes> &times = nullptr, const QDateTime &time = {});
// An automatic snapshot of `current`, made on the writer thread after the
// appends queued before, where it is still due there at `time` and
// `current` differs from `previous`: in its title or text (compared
// canonically) or in its RTF or rich payload. Both are read whole there,
// beside the window. A snapshot due and made is taken in `times`, written
// or not. False when nothing was queued.
bool appendSnapshotIfChanged(const NoteRecord &previous, const NoteRecord &current,
                             const std::optional<QString> &projectRootURL, const std::shared_ptr<SnapshotTimes> &times,
                             const QDateTime &time, double intervalSeconds);
// Whether two texts read the same: equal, or equal once decomposed.
bool canonicallyEqual(const QString &a, const QString &b);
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
