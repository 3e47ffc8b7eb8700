#pragma once

#include "NoteTagTally.h"

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// How many notes carry each tag text, and each tag in any case outside the
// Trash, kept as single notes come, change and go: the tally of a large
// project's tags without a pass over every note.
class NoteTagCounts {
public:
    void add(const NoteRecord &note) { change(note, 1); }
    void remove(const NoteRecord &note) { change(note, -1); }

    // The tally of these notes and `folders`, as NoteTagTally::of() makes
    // it; none when its names' order would hang on which note came first
    // (texts equal to the library's sort, such as "Work" and "work").
    std::optional<NoteTagTally> tally(const QList<FolderRecord> &folders) const;

private:
    void change(const NoteRecord &note, int by);

    QHash<QString, int> m_texts;
    // By case-folded tag: the notes outside the Trash, each once.
    QHash<QString, int> m_counted;
};
