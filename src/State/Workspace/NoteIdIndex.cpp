#include "NoteIdIndex.h"

#include <algorithm>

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
    m_repeats = m_places.size() != notes.size();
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

void NoteIdIndex::add(const QUuid &id, qsizetype at)
{
    const auto placed = m_places.constFind(id);
    if (placed == m_places.cend())
        m_places.insert(id, at);
    else
        m_repeats = true;
}

void NoteIdIndex::removed(const QList<qsizetype> &places, const QList<QUuid> &ids)
{
    if (places.isEmpty())
        return;
    // A repeated id may stand elsewhere too.
    if (!m_sure || m_repeats) {
        m_sure = false;
        return;
    }
    for (const QUuid &id : ids)
        m_places.remove(id);
    // Each place moves back by the notes taken out before it.
    for (auto place = m_places.begin(); place != m_places.end(); ++place) {
        if (*place > places.constFirst())
            *place -= std::lower_bound(places.cbegin(), places.cend(), *place) - places.cbegin();
    }
}

void NoteIdIndex::ensureSure(const QList<NoteRecord> &notes)
{
    if (!m_sure)
        *this = NoteIdIndex(notes);
}
