#pragma once

#include "RogueEditorWindowState.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <memory>
#include <optional>

struct RichTextPieces;

// The floating-editor session on disk: one JSON file per window in a folder
// of its own, so a change rewrites only that window's record. A record holds
// a long note's text three times over (megabytes), so files are written on a
// worker thread, one at a time and in order; a record queued again before its
// write starts is written once, in its latest form.
class RogueEditorSessionStore {
public:
    explicit RogueEditorSessionStore(const QString &directory = defaultDirectory());
    // Waits for the queued writes.
    ~RogueEditorSessionStore();

    RogueEditorSessionStore(const RogueEditorSessionStore &) = delete;
    RogueEditorSessionStore &operator=(const RogueEditorSessionStore &) = delete;

    static QString defaultDirectory();

    QString directory() const { return m_directory; }
    // A file name made from the id, so any id (even "../x") names one file
    // inside the folder.
    QString filePath(const QString &windowID) const;

    // Every readable record, ordered by id; a file that does not read, or
    // that holds another id than its name says, is skipped and left alone.
    // One still marked as showing is set aside (see markShowing).
    // Absent when the folder holds no record file at all.
    std::optional<QList<RogueEditorWindowState>> load() const;

    // Marks a window's record while the window first shows it. A record still
    // marked at the next load() was being shown when the app stopped (it hung
    // or crashed on it): it is set aside beside its name, not reopened again.
    void markShowing(const QString &windowID) const;
    void clearShowing(const QString &windowID) const;

    // With `text`, the record's plainBody, bodyRTF and richBody are those
    // pieces joined, on the writer's thread.
    void write(const RogueEditorWindowState &state, std::shared_ptr<const RichTextPieces> text = nullptr);
    // Blocks until every queued write is on disk; false when one failed
    // since the last call. The writer's thread stays for the next write.
    bool waitForWrites();

private:
    void writeNext(const QString &windowID);
    QString showingMarkerPath(const QString &recordPath) const;

    QString m_directory;
    QThreadPool m_writer;
    QMutex m_mutex;
    struct Queued {
        RogueEditorWindowState state;
        std::shared_ptr<const RichTextPieces> text;
    };
    QHash<QString, Queued> m_queued;
    // Writes started and not yet finished.
    int m_unfinished = 0;
    QWaitCondition m_allFinished;
    bool m_failed = false;
};
