#pragma once

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QHash>
#include <QList>
#include <QStringList>

// The tags of a project's notes and folders, taken a record at a time so a
// pass over a large project can be split across turns: every tag text met,
// and how many notes outside the Trash carry each tag in any case.
class NoteTagTally {
public:
    // Every note's tags, and the folders' among the names.
    static NoteTagTally of(const QList<NoteRecord> &notes, const QList<FolderRecord> &folders);

    void addNote(const NoteRecord &note);
    void addFolder(const FolderRecord &folder);
    // A tag text carried, with the notes outside the Trash that carry it in any case.
    void addCounted(const QString &tag, int notes);

    // Each tag text once, sorted as the tag library lists them; texts equal
    // but for case keep the order they were first met in.
    QStringList names() const;
    // Whether two of the names sort equal, so that their order is the one they were met in.
    bool namesTie() const;
    // The notes outside the Trash carrying `tag`, in any case, each once.
    int count(const QString &tag) const;

private:
    qsizetype slotOf(const QString &tag);

    // Each text met, by its case-folded slot in m_counts.
    QHash<QString, qsizetype> m_slots;
    QHash<QString, qsizetype> m_foldedSlots;
    QList<int> m_counts;
    QStringList m_namesMet;
};
