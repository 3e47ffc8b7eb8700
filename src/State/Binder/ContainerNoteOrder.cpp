/*
 * Lists a container's notes as the saved ones first, then the rest from a heap that is sorted only
 * as far as someone reads. Without kept notes, gather must first file every note under its
 * container; with them, listed fills a container when it is first asked for. Both ways leave the
 * same structure, which the cursors walk. The notes a cursor takes off the heap stay in the
 * container, so later cursors reuse the order already made.
 */
#include "ContainerNoteOrder.h"

#include "NotesByContainer.h"

#include "State/Workspace/NoteIdIndex.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// A note its container's saved order does not name.
struct Entry {
    qint64 updated;
    // The note's place in m_notes; it also settles equal times.
    qsizetype record;
};

// Whether `a` is listed after `b`; the heap keeps the note listed first on top.
bool listedAfter(const Entry &a, const Entry &b)
{
    // With times 5, 9 and 9 at records 0, 1 and 2, the heap gives records 1, 2, 0.
    return a.updated < b.updated || (a.updated == b.updated && a.record > b.record);
}

qint64 updateKey(const QDateTime &updated)
{
    // As QDateTime compares: an invalid time before every valid one.
    return updated.isValid() ? updated.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

struct ContainerNoteOrder::Container {
    int records = 0;
    // The saved order, its ids, and the last record named by each.
    QList<QUuid> saved;
    // Filled and read only by gather, to tell a named note from the others; the listing itself
    // looks into namedRecords.
    QSet<UuidKey> named;
    QHash<UuidKey, qsizetype> namedRecords;
    // Negative until listedCount has counted the saved ids that have a record.
    qsizetype namedListed = -1;
    // A heap of the first `unsorted` entries, then the entries taken from
    // it, the first taken last.
    std::vector<Entry> rest;
    std::size_t unsorted = 0;
    bool listed = false;
};

// The containers are held by shared pointers, so their addresses stay the same while the hash
// grows; m_last and the cursors rely on that.
ContainerNoteOrder::ContainerNoteOrder(const QList<NoteRecord> &notes, const IdListMap &saved) : m_notes(notes)
{
    addSaved(saved);
    m_savedToGather = m_containers.values();
}

// Starting past the last note, with no saved orders to gather, makes gather return true at once.
// The pinned ids come from an unordered set, so their places are sorted to restore record order.
ContainerNoteOrder::ContainerNoteOrder(const QList<NoteRecord> &notes, const IdListMap &saved, const NotesByContainer &kept,
                                       const NoteIdIndex &ids)
    : m_notes(notes), m_nextNote(notes.size()), m_kept(&kept), m_ids(&ids)
{
    addSaved(saved);
    for (const UuidKey &id : kept.pinned()) {
        if (const qsizetype at = ids.placeOf(id); at >= 0)
            m_pinned.append(at);
    }
    std::sort(m_pinned.begin(), m_pinned.end());
}

void ContainerNoteOrder::addSaved(const IdListMap &saved)
{
    for (auto order = saved.cbegin(); order != saved.cend(); ++order) {
        if (!order->isEmpty())
            containerOf(order.key()).saved = *order;
    }
}

ContainerNoteOrder::~ContainerNoteOrder() = default;

// Null means there is nothing to list. Without kept notes this is a plain lookup of what has been
// gathered.
ContainerNoteOrder::Container *ContainerNoteOrder::listed(const QUuid &id) const
{
    const auto found = m_containers.constFind(id);
    Container *container = found == m_containers.cend() ? nullptr : found->get();
    if (!m_kept || (container && container->listed))
        return container;
    const QSet<UuidKey> &filed = m_kept->notesIn(id);
    if (!container) {
        if (filed.isEmpty())
            return nullptr;
        container = m_containers.insert(id, std::make_shared<Container>()).value().get();
    }
    container->listed = true;
    // As the gathering would: the saved ids filed here, then the rest.
    const auto placed = [this, &id](const QUuid &note) {
        // A saved id counts only if its note exists and is filed in this very container, so ids of
        // deleted or moved notes drop out.
        const qsizetype at = m_ids->placeOf(note);
        return at >= 0 && at < m_notes.size() && m_notes.at(at).folderID == id ? at : qsizetype(-1);
    };
    for (const QUuid &named : std::as_const(container->saved)) {
        if (const qsizetype at = placed(named); at >= 0)
            container->namedRecords.insert(named, at);
    }
    container->rest.reserve(std::size_t(filed.size() - container->namedRecords.size()));
    for (const UuidKey &note : filed) {
        if (container->namedRecords.contains(note))
            continue;
        if (const qsizetype at = placed(note); at >= 0)
            container->rest.push_back({updateKey(m_notes.at(at).updatedAt), at});
    }
    // All entries are known here, so one linear pass builds the heap instead of a push for each
    // note.
    std::make_heap(container->rest.begin(), container->rest.end(), listedAfter);
    container->unsorted = container->rest.size();
    return container;
}

ContainerNoteOrder::Container &ContainerNoteOrder::containerOf(const QUuid &id)
{
    // m_last is tested first, because m_lastID means nothing before the first call.
    if (m_last && m_lastID == id)
        return *m_last;
    std::shared_ptr<Container> &container = m_containers[id];
    if (!container)
        container = std::make_shared<Container>();
    m_lastID = id;
    m_last = container.get();
    return *container;
}

bool ContainerNoteOrder::gather(qsizetype count)
{
    // The saved orders' ids first, so that each note knows whether one names it.
    while (count > 0 && m_savedIndex < m_savedToGather.size()) {
        Container &container = *m_savedToGather.at(m_savedIndex);
        // Counts ids, not orders: with 5 saved ids and a count of 3, one call takes 3, and the
        // next takes 2 and spends the last 1 on what follows.
        const qsizetype end = std::min(container.saved.size(), m_savedGathered + count);
        count -= end - m_savedGathered;
        for (; m_savedGathered < end; ++m_savedGathered)
            container.named.insert(container.saved.at(m_savedGathered));
        if (m_savedGathered == container.saved.size()) {
            ++m_savedIndex;
            m_savedGathered = 0;
        }
    }
    // Some count is left here only when every saved id is in, so no note is filed before it is
    // known whether an order names it.
    const qsizetype end = std::min(m_notes.size(), m_nextNote + std::max<qsizetype>(count, 0));
    for (; m_nextNote < end; ++m_nextNote) {
        const NoteRecord &note = m_notes.at(m_nextNote);
        Container &container = containerOf(note.folderID);
        ++container.records;
        if (note.isPinned)
            m_pinned.append(m_nextNote);
        if (!container.named.isEmpty() && container.named.contains(note.id)) {
            // A repeated id names its last record.
            container.namedRecords.insert(note.id, m_nextNote);
        } else {
            container.rest.push_back({updateKey(note.updatedAt), m_nextNote});
            // push_heap needs the whole vector to be a heap, so no cursor may take entries before
            // the gathering is over.
            std::push_heap(container.rest.begin(), container.rest.end(), listedAfter);
            ++container.unsorted;
        }
    }
    return m_savedIndex == m_savedToGather.size() && m_nextNote == m_notes.size();
}

void ContainerNoteOrder::gatherAll()
{
    // The limit is that of int because gather adds count to its positions, and the largest
    // qsizetype would overflow there.
    while (!gather(std::numeric_limits<int>::max()))
        ;
}

// Can exceed listedCount: while gathering, a saved id found on two records counts twice here but
// is listed once.
int ContainerNoteOrder::recordCount(const QUuid &container) const
{
    if (m_kept)
        return int(m_kept->notesIn(container).size());
    const auto found = m_containers.constFind(container);
    return found == m_containers.cend() ? 0 : (*found)->records;
}

qsizetype ContainerNoteOrder::listedCount(const QUuid &id) const
{
    Container *found = listed(id);
    if (!found)
        return 0;
    Container &container = *found;
    if (container.namedListed < 0) {
        // Counted once and kept, so it must not be asked for before the gathering is over. An id
        // that the saved order repeats counts each time, just as the cursor hands it out each
        // time.
        container.namedListed = std::count_if(container.saved.cbegin(), container.saved.cend(),
                                              [&container](const QUuid &named) { return container.namedRecords.contains(named); });
    }
    // Entries taken off the heap remain in rest, so its size doesn't depend on how far a cursor
    // has read.
    return container.namedListed + qsizetype(container.rest.size());
}

ContainerNoteOrder::Cursor ContainerNoteOrder::notesOf(const QUuid &id)
{
    Container *found = listed(id);
    return found ? Cursor(this, found) : Cursor();
}

const NoteRecord *ContainerNoteOrder::Cursor::next()
{
    if (!m_container)
        return nullptr;
    Container &container = *m_container;
    const QList<NoteRecord> &notes = m_order->m_notes;
    while (m_named < container.saved.size()) {
        const auto named = container.namedRecords.constFind(container.saved.at(m_named++));
        if (named != container.namedRecords.cend())
            return &notes.at(*named);
    }
    // This cursor has read all that is sorted so far, so one more entry is taken off the heap,
    // unless another cursor has already gone further.
    if (m_taken == qsizetype(container.rest.size() - container.unsorted)) {
        if (container.unsorted == 0)
            return nullptr;
        std::pop_heap(container.rest.begin(), container.rest.begin() + qsizetype(container.unsorted), listedAfter);
        --container.unsorted;
    }
    // pop_heap puts the top at the end of the heap's range, so sorted entries grow from the back.
    // Of 3 entries the first taken lands at index 2, which is 3 - 1 - 0, and the second at index
    // 1.
    return &notes.at(container.rest.at(container.rest.size() - 1 - std::size_t(m_taken++)).record);
}
