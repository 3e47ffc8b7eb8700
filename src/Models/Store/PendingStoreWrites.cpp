/*
 * Queues row writes the store cannot take yet and lays them over what it reads meanwhile. add()
 * appends a write and blanks the one it makes moot; the maps and optionals hold the slot of each
 * row's surviving write, so compact() must renumber them along with the vector. take() hands over
 * the survivors in order and leaves the queue as new.
 */
#include "PendingStoreWrites.h"

#include <algorithm>

namespace {

// A note without loaded content, or with a cut body, must neither displace an earlier whole write
// nor answer a content read.
bool writesWholeRow(const PendingStoreWrites::Write &write)
{
    if (const auto *note = std::get_if<NoteRecord>(&write))
        return note->contentLoaded && !note->bodyCut;
    return true;
}

// SQLite's lower(), which the store's match applies to bodies, folds only ASCII letters.
QString asciiLower(QString text)
{
    for (QChar &c : text) {
        // 'A' is 65 and 'a' is 97, hence the 32; 'É' stays as it is.
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return text;
}

} // namespace

void PendingStoreWrites::add(Write write)
{
    // The slot the push_back below will fill: drop() blanks in place, so the size holds until
    // then.
    const size_t slot = m_writes.size();
    const auto replaceIn = [this, slot](QHash<UuidKey, size_t> &rows, const QUuid &id) {
        const auto kept = rows.find(id);
        if (kept == rows.end()) {
            rows.insert(id, slot);
            return;
        }
        drop(*kept);
        *kept = slot;
    };
    const auto replace = [this, slot](std::optional<size_t> &kept) {
        if (kept)
            drop(*kept);
        kept = slot;
    };
    if (auto *erasure = std::get_if<Erasure>(&write)) {
        // Erasures go together, after the writes asked before the last one:
        // later is as sound as sooner, as nothing writes an erased row again.
        // An erased row is not written only to be deleted, nor an erased
        // note's content read back meanwhile.
        for (const QUuid &id : std::as_const(erasure->notes)) {
            m_erasedNotes.insert(id);
            if (const auto whole = m_wholeNotes.constFind(id); whole != m_wholeNotes.cend()) {
                drop(*whole);
                m_wholeNotes.erase(whole);
            }
        }
        for (const QUuid &id : std::as_const(erasure->folders)) {
            if (const auto kept = m_folders.constFind(id); kept != m_folders.cend()) {
                drop(*kept);
                m_folders.erase(kept);
            }
        }
        // The earlier lists are moved out before replace() blanks their slot. Erasure A at 0, a
        // note at 1, then erasure B leaves one erasure at 2 with A's ids before B's.
        if (m_erasure) {
            Erasure kept = std::get<Erasure>(std::move(m_writes[*m_erasure]));
            kept.notes.append(erasure->notes);
            kept.folders.append(erasure->folders);
            write = std::move(kept);
        }
        replace(m_erasure);
    } else if (std::holds_alternative<BinderLayoutSnapshot>(write)) {
        replace(m_layout);
    } else if (const auto *folder = std::get_if<FolderRecord>(&write)) {
        replaceIn(m_folders, folder->id);
    } else if (writesWholeRow(write)) {
        replaceIn(m_wholeNotes, std::get<NoteRecord>(write).id);
    }
    // A partial note gets here with no map entry: it keeps its place in the order and no later
    // write drops it.
    m_writes.push_back(std::move(write));
    m_dropped.push_back(false);
    compactIfSparse();
}

// The caller must repoint or erase the map entry: std::get on the blank left here would throw.
void PendingStoreWrites::drop(size_t slot)
{
    // Its record is freed at once.
    m_writes[slot] = Erasure{};
    m_dropped[slot] = true;
    ++m_droppedCount;
}

void PendingStoreWrites::compactIfSparse()
{
    // With 64 moot of 100 writes, 64 >= 36 compacts; with 64 of 200, 64 < 136 waits.
    if (m_droppedCount >= 64 && m_droppedCount >= m_writes.size() - m_droppedCount)
        compact();
}

void PendingStoreWrites::compact()
{
    if (m_droppedCount == 0)
        return;
    // Old slot to new: four writes with slot 1 moot give 0, 1, 1, 2. The moot slot's own entry is
    // not used, as no map points at it.
    std::vector<size_t> moved(m_writes.size());
    size_t kept = 0;
    for (size_t slot = 0; slot < m_writes.size(); ++slot) {
        moved[slot] = kept;
        if (!m_dropped[slot])
            m_writes[kept++] = std::move(m_writes[slot]);
    }
    m_writes.resize(kept);
    m_dropped.assign(kept, false);
    m_droppedCount = 0;
    for (QHash<UuidKey, size_t> *rows : {&m_wholeNotes, &m_folders}) {
        for (size_t &slot : *rows)
            slot = moved[slot];
    }
    for (std::optional<size_t> *slot : {&m_layout, &m_erasure}) {
        if (*slot)
            *slot = moved[**slot];
    }
}

std::vector<PendingStoreWrites::Write> PendingStoreWrites::take()
{
    compact();
    std::vector<Write> writes = std::move(m_writes);
    *this = {};
    return writes;
}

// The pointer leads into the vector: the next add() or take() may invalidate it.
const NoteRecord *PendingStoreWrites::noteWithContent(const QUuid &id) const
{
    const auto slot = m_wholeNotes.constFind(id);
    return slot == m_wholeNotes.cend() ? nullptr : &std::get<NoteRecord>(m_writes[*slot]);
}

template <typename Visit>
void PendingStoreWrites::forEachNoteWithContent(Visit visit) const
{
    // add() leaves one whole write per note, the last of its whole writes.
    for (const size_t slot : m_wholeNotes)
        visit(std::get<NoteRecord>(m_writes[slot]));
}

void PendingStoreWrites::leaveOutErased(QHash<UuidKey, QString> &bodies) const
{
    for (const UuidKey &id : m_erasedNotes)
        bodies.remove(id);
}

void PendingStoreWrites::applyToBodyPrefixes(QHash<UuidKey, QString> &prefixes, int length) const
{
    leaveOutErased(prefixes);
    forEachNoteWithContent([&](const NoteRecord &note) { prefixes.insert(note.id, note.body.left(length)); });
}

// Needs at least one needle: with none, any_of is false and the kept notes would all be taken out.
void PendingStoreWrites::applyToBodiesContaining(QHash<UuidKey, QString> &bodies, const QStringList &needles) const
{
    leaveOutErased(bodies);
    forEachNoteWithContent([&](const NoteRecord &note) {
        const QString body = asciiLower(note.body);
        const bool holds = std::any_of(needles.cbegin(), needles.cend(),
                                       [&body](const QString &needle) { return body.contains(needle.toLower()); });
        // The store may have matched an older body, so a kept one without a needle must take its
        // note out.
        if (holds)
            bodies.insert(note.id, note.body);
        else
            bodies.remove(note.id);
    });
}
