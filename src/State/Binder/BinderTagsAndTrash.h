#pragma once

#include "State/Workspace/Tags/NoteTagTally.h"

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QList>

class AppState;

// What the binder's Tags section and Trash show, from one pass over every
// note that can be taken a part at a time, so a large project's pass never
// holds a turn whole; or, from a state that keeps its notes by container,
// at once.
class BinderTagsAndTrash {
public:
    // `keepTrashed`: the Trash's notes are listed too, not only counted.
    BinderTagsAndTrash(QList<NoteRecord> notes, QList<FolderRecord> folders, bool keepTrashed);
    BinderTagsAndTrash(const AppState &state, bool keepTrashed);

    // Takes at most `count` more notes; true once every note is in.
    bool step(qsizetype count);
    qsizetype notesTaken() const { return m_taken; }

    // Of the notes taken so far, and once every note is in, the folders' tags too.
    const NoteTagTally &tags() const { return m_tags; }
    int trashedCount() const { return m_trashedCount; }
    // Latest update first, once every note is in.
    const QList<NoteRecord> &trashedNotes() const { return m_trashed; }

private:
    const QList<NoteRecord> m_notes;
    const QList<FolderRecord> m_folders;
    const bool m_keepTrashed;
    qsizetype m_taken = 0;
    bool m_finished = false;
    NoteTagTally m_tags;
    int m_trashedCount = 0;
    QList<NoteRecord> m_trashed;
};
