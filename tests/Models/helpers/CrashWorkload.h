#pragma once

#include "Models/Store/NotebookSnapshot.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <algorithm>

// A deterministic run of saves shared by the crash writer and its test: the
// notebook after step n is known to both, so the test can tell whether the
// store holds exactly a committed state.
namespace CrashWorkload {

inline QUuid idFor(const QString &kind, int n)
{
    static const QUuid space(QStringLiteral("5b0cdf7e-3c8e-4e4a-9a53-7d1d2f4e9a10"));
    return QUuid::createUuidV5(space, kind + QString::number(n));
}

inline QDateTime timeFor(int n)
{
    return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(qint64(n) * 1500);
}

// Notes present from the start: a whole save then writes more than SQLite's
// page cache holds, so its pages reach the file before it commits.
inline constexpr int baseNotes = 1200;

// Every third step rewrites every note in one whole save; the others add one
// note with a single-row save.
inline bool isWholeSave(int step) { return step % 3 == 0; }

inline NoteRecord noteFor(int n, int revision)
{
    NoteRecord note;
    note.id = idFor(QStringLiteral("note"), n);
    note.folderID = idFor(QStringLiteral("folder"), 0);
    note.title = QStringLiteral("Note %1").arg(n);
    note.body = QStringLiteral("revision %1 of note %2 ").arg(revision).arg(n).repeated(60);
    note.bodyRTF = note.body.toUtf8();
    note.createdAt = timeFor(n);
    note.updatedAt = timeFor(revision);
    return note;
}

inline NotebookSnapshot stateAfter(int step)
{
    NotebookSnapshot snapshot;
    FolderRecord folder;
    folder.id = idFor(QStringLiteral("folder"), 0);
    folder.name = QStringLiteral("Crash");
    folder.createdAt = timeFor(0);
    snapshot.folders = {folder};
    const int lastWholeSave = step - step % 3;
    for (int n = 1 - baseNotes; n <= step; ++n)
        snapshot.notes.append(noteFor(n, std::max(n, lastWholeSave)));
    return snapshot;
}

} // namespace CrashWorkload
