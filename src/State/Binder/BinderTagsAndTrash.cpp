#include "BinderTagsAndTrash.h"

#include "BinderRowOrdering.h"

#include <algorithm>

BinderTagsAndTrash::BinderTagsAndTrash(QList<NoteRecord> notes, QList<FolderRecord> folders, bool keepTrashed)
    : m_notes(std::move(notes))
    , m_folders(std::move(folders))
    , m_keepTrashed(keepTrashed)
{
}

bool BinderTagsAndTrash::step(qsizetype count)
{
    const qsizetype end = m_taken + std::min(std::max(count, qsizetype(0)), m_notes.size() - m_taken);
    for (; m_taken < end; ++m_taken) {
        const NoteRecord &note = m_notes.at(m_taken);
        m_tags.addNote(note);
        if (note.folderID == FolderRecord::trashFolderID) {
            ++m_trashedCount;
            if (m_keepTrashed)
                m_trashed.append(note);
        }
    }
    if (m_taken < m_notes.size())
        return false;
    if (!m_finished) {
        m_finished = true;
        for (const FolderRecord &folder : m_folders)
            m_tags.addFolder(folder);
        BinderRowOrdering::sortByLatestUpdate(m_trashed);
    }
    return true;
}
