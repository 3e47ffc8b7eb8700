#pragma once

#include "Models/Records/NoteRecord.h"
#include "Platform/UuidKey.h"
#include "State/Workspace/Tags/NoteTagCounts.h"

#include <QHash>
#include <QList>
#include <QSet>

// The notes filed in each container (a folder, the Trash or the project's
// root) and the pinned notes, by id, and the notes' tags counted, kept as
// single notes change: listing a container then costs a pass over its own
// notes, and the binder's Tags section and Trash none, not one over every note.
// After the notes are set whole they are gathered again, a part at a time.
class NotesByContainer {
public:
    // The notes were set whole: gathered again from the first.
    void restart() { *this = NotesByContainer(); }
    // Gathers about `count` more of `notes`; true once every note is in.
    bool gather(const QList<NoteRecord> &notes, qsizetype count);
    qsizetype gathered() const { return m_gathered; }

    // The note at `at` of the list as it is gathered, about to change or
    // be taken out; then, changed or added at `at` (in place, or at the end).
    // A note not gathered yet is left to the gathering.
    void remove(const NoteRecord &note, qsizetype at);
    void insert(const NoteRecord &note, qsizetype at);
    // The note at `at` taken out of the list; notes taken out together go
    // from the last.
    void erase(const NoteRecord &note, qsizetype at);

    const QSet<UuidKey> &notesIn(const QUuid &container) const;
    const QSet<UuidKey> &pinned() const { return m_pinned; }
    const NoteTagCounts &tags() const { return m_tags; }

private:
    void take(const NoteRecord &note);

    QHash<UuidKey, QSet<UuidKey>> m_containers;
    QSet<UuidKey> m_pinned;
    NoteTagCounts m_tags;
    qsizetype m_gathered = 0;
};
