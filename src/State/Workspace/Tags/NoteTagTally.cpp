/*
 * Counts notes per tag, taking texts that differ only in case as one tag, while keeping each
 * distinct text for listing. slotOf() gives texts with the same folded form one shared slot in
 * m_counts, and the methods that add go through it. Tags of folders and of notes in the Trash
 * bring names but raise no count.
 */
#include "NoteTagTally.h"

#include "State/Workspace/AppStateSupport.h"

#include <QVarLengthArray>

#include <algorithm>

NoteTagTally NoteTagTally::of(const QList<NoteRecord> &notes, const QList<FolderRecord> &folders)
{
    NoteTagTally tally;
    for (const NoteRecord &note : notes)
        tally.addNote(note);
    for (const FolderRecord &folder : folders)
        tally.addFolder(folder);
    return tally;
}

qsizetype NoteTagTally::slotOf(const QString &tag)
{
    // Notes share few tag texts: each is folded once.
    if (const auto found = m_slots.constFind(tag); found != m_slots.cend())
        return *found;
    // Kept in the order met, which decides between names that sort as equal.
    m_namesMet.append(tag);
    const QString folded = tag.toCaseFolded();
    auto slot = m_foldedSlots.constFind(folded);
    if (slot == m_foldedSlots.cend()) {
        slot = m_foldedSlots.insert(folded, m_counts.size());
        m_counts.append(0);
    }
    m_slots.insert(tag, *slot);
    return *slot;
}

void NoteTagTally::addNote(const NoteRecord &note)
{
    const bool counted = note.folderID != FolderRecord::trashFolderID;
    QVarLengthArray<qsizetype, 8> countedHere;
    for (const QString &tag : note.tags) {
        const qsizetype slot = slotOf(tag);
        // A note tagged both "Work" and "work" gets the same slot twice and is counted once.
        if (counted && std::find(countedHere.cbegin(), countedHere.cend(), slot) == countedHere.cend()) {
            countedHere.append(slot);
            ++m_counts[slot];
        }
    }
}

void NoteTagTally::addCounted(const QString &tag, int notes)
{
    // Set, not added: "Work" and "work" each passed with the tag's total of 3 leave 3, not 6.
    m_counts[slotOf(tag)] = notes;
}

void NoteTagTally::addFolder(const FolderRecord &folder)
{
    // Called for its effect: a new text gets its name listed, with a count of 0 if its folded form
    // is new too.
    for (const QString &tag : folder.tags)
        slotOf(tag);
}

QStringList NoteTagTally::names() const
{
    QStringList names = m_namesMet;
    std::stable_sort(names.begin(), names.end(), AppStateSupport::localizedCaseInsensitiveLess);
    return names;
}

bool NoteTagTally::namesTie() const
{
    const QStringList sorted = names();
    // In sorted order a name is never less than the one before it, so "not less" here means equal,
    // and equal names stand side by side.
    return std::adjacent_find(sorted.cbegin(), sorted.cend(), [](const QString &a, const QString &b) {
               return !AppStateSupport::localizedCaseInsensitiveLess(a, b);
           }) != sorted.cend();
}

int NoteTagTally::count(const QString &tag) const
{
    auto slot = m_slots.constFind(tag);
    if (slot == m_slots.cend()) {
        // A spelling not met, such as "WORK", still finds the count of "work".
        slot = m_foldedSlots.constFind(tag.toCaseFolded());
        if (slot == m_foldedSlots.cend())
            return 0;
    }
    return m_counts.at(*slot);
}
