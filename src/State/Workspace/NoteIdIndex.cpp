#include "NoteIdIndex.h"

NoteIdIndex::NoteIdIndex(const QList<NoteRecord> &notes, const std::atomic<bool> *stopped) : m_sure(true)
{
    m_places.reserve(notes.size());
    // Backwards, so the first of a repeated id is the one kept.
    for (qsizetype i = notes.size() - 1; i >= 0; --i) {
        if (stopped && i % itemsBetweenStopLooks == 0 && stopped->load(std::memory_order_relaxed)) {
            *this = NoteIdIndex();
            return;
        }
        m_places.insert(notes.at(i).id, i);
    }
}

qsizetype NoteIdIndex::checked(const QList<NoteRecord> &notes, const QUuid &id, qsizetype at)
{
    return at >= 0 && at < notes.size() && notes.at(at).id == id ? at : -1;
}

qsizetype NoteIdIndex::find(const QList<NoteRecord> &notes, const QUuid &id)
{
    const qsizetype at = checked(notes, id, m_places.value(id, -1));
    if (at >= 0 || m_sure)
        return at;
    *this = NoteIdIndex(notes);
    return checked(notes, id, m_places.value(id, -1));
}
