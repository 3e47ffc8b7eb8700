#include "NoteTagCounts.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// The case-folded tags met so far on one note: a few looked through in
// place, a long list (a thousand tags on a note) looked up by hash.
class SeenTags {
public:
    explicit SeenTags(qsizetype count) : m_hashed(count > inPlace)
    {
        if (m_hashed)
            m_many.reserve(count);
    }

    // True the first time `folded` is met.
    bool firstTime(const QString &folded)
    {
        if (m_hashed) {
            const qsizetype before = m_many.size();
            m_many.insert(folded);
            return m_many.size() != before;
        }
        if (std::find(m_few.cbegin(), m_few.cend(), folded) != m_few.cend())
            return false;
        m_few.append(folded);
        return true;
    }

private:
    static constexpr qsizetype inPlace = 8;
    bool m_hashed;
    QVarLengthArray<QString, inPlace> m_few;
    QSet<QString> m_many;
};

} // namespace

void NoteTagCounts::change(const NoteRecord &note, int by)
{
    if (note.tags.isEmpty())
        return;
    const bool counted = note.folderID != FolderRecord::trashFolderID;
    SeenTags countedHere(counted ? note.tags.size() : 0);
    for (const QString &tag : note.tags) {
        if ((m_texts[tag] += by) == 0)
            m_texts.remove(tag);
        if (!counted)
            continue;
        const QString folded = tag.toCaseFolded();
        if (!countedHere.firstTime(folded))
            continue;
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
