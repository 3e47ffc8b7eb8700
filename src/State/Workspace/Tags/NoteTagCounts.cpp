#include "NoteTagCounts.h"

#include <QVarLengthArray>

#include <algorithm>

void NoteTagCounts::change(const NoteRecord &note, int by)
{
    if (note.tags.isEmpty())
        return;
    const bool counted = note.folderID != FolderRecord::trashFolderID;
    QVarLengthArray<QString, 8> countedHere;
    for (const QString &tag : note.tags) {
        if ((m_texts[tag] += by) == 0)
            m_texts.remove(tag);
        if (!counted)
            continue;
        const QString folded = tag.toCaseFolded();
        if (std::find(countedHere.cbegin(), countedHere.cend(), folded) != countedHere.cend())
            continue;
        countedHere.append(folded);
        if ((m_counted[folded] += by) == 0)
            m_counted.remove(folded);
    }
}

std::optional<NoteTagTally> NoteTagCounts::tally(const QList<FolderRecord> &folders) const
{
    NoteTagTally tally;
    for (auto text = m_texts.cbegin(); text != m_texts.cend(); ++text)
        tally.addCounted(text.key(), m_counted.value(text.key().toCaseFolded()));
    for (const FolderRecord &folder : folders)
        tally.addFolder(folder);
    if (tally.namesTie())
        return std::nullopt;
    return tally;
}
