/*
 * Maps ids to places in a note list and puts off the cost of removals. Each stored value packs a
 * place with the number of removal rounds it already reflects; current() applies the later rounds
 * at lookup, and applyRemovals() folds them all in once too many wait. find() checks its answer
 * against the list and rebuilds an unsure index once, while placeOf() trusts the index as it
 * stands.
 */
#include "NoteIdIndex.h"

#include <algorithm>

NoteIdIndex::NoteIdIndex(const QList<NoteRecord> &notes, const std::atomic<bool> *stopped) : m_sure(true)
{
    m_places.reserve(notes.size());
    // Backwards, so the first of a repeated id is the one kept.
    for (qsizetype i = notes.size() - 1; i >= 0; --i) {
        // Giving up leaves a default index, which is unsure, so a later find() or ensureSure() can
        // still build it.
        if (stopped && i % itemsBetweenStopLooks == 0 && stopped->load(std::memory_order_relaxed)) {
            *this = NoteIdIndex();
            return;
        }
        m_places.insert(notes.at(i).id, stored(i, 0));
    }
    // A repeated id overwrites its entry: three notes with two ids leave two places.
    m_repeats = m_places.size() != notes.size();
}

qsizetype NoteIdIndex::checked(const QList<NoteRecord> &notes, const QUuid &id, qsizetype at)
{
    return at >= 0 && at < notes.size() && notes.at(at).id == id ? at : -1;
}

qsizetype NoteIdIndex::placeOf(const QUuid &id) const
{
    const auto found = m_places.constFind(id);
    return found == m_places.cend() ? -1 : current(*found);
}

qsizetype NoteIdIndex::current(qint64 stored) const
{
    qsizetype at = qsizetype(stored & ((qint64(1) << roundShift) - 1));
    // Each later removal moves it back by the notes taken out before it.
    for (qsizetype round = qsizetype(stored >> roundShift); round < m_removals.size(); ++round) {
        const QList<qsizetype> &places = m_removals.at(round);
        // Place 7 after a round {2, 5} becomes 5, and after a next round {0} becomes 4. Rounds go
        // in order, since each one's places are those of the list as it stood then.
        at -= std::lower_bound(places.cbegin(), places.cend(), at) - places.cbegin();
    }
    return at;
}

qsizetype NoteIdIndex::find(const QList<NoteRecord> &notes, const QUuid &id)
{
    const qsizetype at = checked(notes, id, placeOf(id));
    if (at >= 0 || m_sure)
        return at;
    *this = NoteIdIndex(notes);
    return checked(notes, id, placeOf(id));
}

void NoteIdIndex::add(const QUuid &id, qsizetype at)
{
    const auto placed = m_places.constFind(id);
    // The place already reflects the removals so far, so it is stamped to skip them.
    if (placed == m_places.cend())
        m_places.insert(id, stored(at, m_removals.size()));
    else
        m_repeats = true;
}

void NoteIdIndex::removed(const QList<qsizetype> &places, const QList<QUuid> &ids)
{
    // With repeats, taking out the first copy would need the place of the next, which is not kept.
    Q_ASSERT(m_sure && !m_repeats);
    if (places.isEmpty())
        return;
    // An entry left behind would not move for its own removal and would point at the note that
    // followed.
    for (const QUuid &id : ids)
        m_places.remove(id);
    m_removals.append(places);
    m_placesRemoved += places.size();
    // Looked up, a place goes through every removal after it: a few are
    // kept, and many applied to every place at once.
    constexpr qsizetype removalsKept = 16;
    constexpr qsizetype placesKept = 256;
    if (m_removals.size() > removalsKept || m_placesRemoved > placesKept)
        applyRemovals();
}

void NoteIdIndex::applyRemovals()
{
    for (auto place = m_places.begin(); place != m_places.end(); ++place)
        *place = stored(current(*place), 0);
    // Cleared only after the loop, as current() reads the rounds.
    m_removals.clear();
    m_placesRemoved = 0;
}

void NoteIdIndex::ensureSure(const QList<NoteRecord> &notes)
{
    if (!m_sure)
        *this = NoteIdIndex(notes);
}
