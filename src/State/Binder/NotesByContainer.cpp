/*
 * Keeps the ids by container, the pinned ids and the tag counts for the first m_gathered notes of
 * the list. gather extends that stretch, while remove, insert and erase correct it as single notes
 * change. Changes beyond it are ignored, since gather will meet those notes in their new state.
 */
#include "NotesByContainer.h"

#include <algorithm>

bool NotesByContainer::gather(const QList<NoteRecord> &notes, qsizetype count)
{
    const qsizetype end = std::min(notes.size(), m_gathered + std::max<qsizetype>(count, 0));
    // Notes of one folder often come together.
    QSet<UuidKey> *container = nullptr;
    QUuid containerID;
    for (; m_gathered < end; ++m_gathered) {
        const NoteRecord &note = notes.at(m_gathered);
        if (!container || containerID != note.folderID) {
            containerID = note.folderID;
            // Looked up again at each change of folder, as adding a container can move the sets
            // inside the hash.
            container = &m_containers[containerID];
        }
        container->insert(note.id);
        if (note.isPinned)
            m_pinned.insert(note.id);
        m_tags.add(note);
    }
    return m_gathered == notes.size();
}

void NotesByContainer::take(const NoteRecord &note)
{
    if (const auto container = m_containers.find(note.folderID); container != m_containers.end())
        container->remove(note.id);
    m_pinned.remove(note.id);
    m_tags.remove(note);
}

void NotesByContainer::remove(const NoteRecord &note, qsizetype at)
{
    // m_gathered stays, because the note keeps its place and an insert at the same place follows.
    if (at < m_gathered)
        take(note);
}

void NotesByContainer::insert(const NoteRecord &note, qsizetype at)
{
    if (at > m_gathered)
        return;
    m_containers[note.folderID].insert(note.id);
    if (note.isPinned)
        m_pinned.insert(note.id);
    m_tags.add(note);
    // This note was next in line; moving past it keeps gather from counting its tags twice.
    if (at == m_gathered)
        ++m_gathered;
}

void NotesByContainer::erase(const NoteRecord &note, qsizetype at)
{
    if (at >= m_gathered)
        return;
    take(note);
    // The later notes move down one place, so the gathered stretch gets shorter too.
    --m_gathered;
}

const QSet<UuidKey> &NotesByContainer::notesIn(const QUuid &container) const
{
    static const QSet<UuidKey> none;
    const auto found = m_containers.constFind(container);
    return found == m_containers.cend() ? none : *found;
}
