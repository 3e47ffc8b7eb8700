#include "PendingStoreWrites.h"

#include <algorithm>

namespace {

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
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return text;
}

} // namespace

void PendingStoreWrites::add(Write write)
{
    const size_t slot = m_slots.size();
    if (auto *erasure = std::get_if<Erasure>(&write)) {
        // Erasures go together, after the writes asked before the last one:
        // later is as sound as sooner, as nothing writes an erased row again.
        if (m_erasureSlot) {
            Erasure kept = std::get<Erasure>(std::move(*m_slots[*m_erasureSlot]));
            drop(*m_erasureSlot);
            kept.notes.append(erasure->notes);
            kept.folders.append(erasure->folders);
            write = std::move(kept);
        }
        m_erasureSlot = slot;
    } else if (std::holds_alternative<BinderLayoutSnapshot>(write)) {
        if (m_layoutSlot)
            drop(*m_layoutSlot);
        m_layoutSlot = slot;
    } else {
        const auto *note = std::get_if<NoteRecord>(&write);
        std::vector<size_t> &rowSlots =
            note ? m_noteSlots[note->id] : m_folderSlots[std::get<FolderRecord>(write).id];
        if (writesWholeRow(write)) {
            for (const size_t earlier : rowSlots)
                drop(earlier);
            rowSlots.clear();
        }
        rowSlots.push_back(slot);
    }
    m_slots.emplace_back(std::move(write));
    ++m_live;
    compactIfSparse();
}

void PendingStoreWrites::drop(size_t slot)
{
    m_slots[slot].reset();
    --m_live;
}

void PendingStoreWrites::compactIfSparse()
{
    const size_t gaps = m_slots.size() - m_live;
    if (gaps < 64 || gaps < m_live)
        return;
    std::vector<size_t> moved(m_slots.size());
    size_t kept = 0;
    for (size_t slot = 0; slot < m_slots.size(); ++slot) {
        moved[slot] = kept;
        if (m_slots[slot])
            m_slots[kept++] = std::move(m_slots[slot]);
    }
    m_slots.resize(kept);
    const auto remap = [&moved](QHash<UuidKey, std::vector<size_t>> &rows) {
        for (auto row = rows.begin(); row != rows.end(); ++row) {
            for (size_t &slot : *row)
                slot = moved[slot];
        }
    };
    remap(m_noteSlots);
    remap(m_folderSlots);
    if (m_layoutSlot)
        m_layoutSlot = moved[*m_layoutSlot];
    if (m_erasureSlot)
        m_erasureSlot = moved[*m_erasureSlot];
}

std::vector<PendingStoreWrites::Write> PendingStoreWrites::take()
{
    std::vector<Write> writes;
    writes.reserve(m_live);
    for (std::optional<Write> &slot : m_slots) {
        if (slot)
            writes.push_back(std::move(*slot));
    }
    *this = {};
    return writes;
}

const NoteRecord *PendingStoreWrites::noteWithContent(const QUuid &id) const
{
    // A whole write clears its row's slots before it: if any, it is the first.
    const auto row = m_noteSlots.constFind(id);
    if (row == m_noteSlots.cend() || row->empty())
        return nullptr;
    const Write &first = *m_slots[row->front()];
    return writesWholeRow(first) ? &std::get<NoteRecord>(first) : nullptr;
}

QSet<UuidKey> PendingStoreWrites::erasedNotes() const
{
    if (!m_erasureSlot)
        return {};
    const Erasure &erasure = std::get<Erasure>(*m_slots[*m_erasureSlot]);
    return QSet<UuidKey>(erasure.notes.cbegin(), erasure.notes.cend());
}

template <typename Visit>
void PendingStoreWrites::forEachNoteWithContent(Visit visit) const
{
    // add() leaves one whole write per note, the last of its whole writes.
    for (const std::optional<Write> &write : m_slots) {
        if (const auto *note = write ? std::get_if<NoteRecord>(&*write) : nullptr; note && writesWholeRow(*write))
            visit(*note);
    }
}

void PendingStoreWrites::applyToBodyPrefixes(QHash<UuidKey, QString> &prefixes, int length) const
{
    forEachNoteWithContent([&](const NoteRecord &note) { prefixes.insert(note.id, note.body.left(length)); });
}

void PendingStoreWrites::applyToBodiesContaining(QHash<UuidKey, QString> &bodies, const QStringList &needles) const
{
    forEachNoteWithContent([&](const NoteRecord &note) {
        const QString body = asciiLower(note.body);
        const bool holds = std::any_of(needles.cbegin(), needles.cend(),
                                       [&body](const QString &needle) { return body.contains(needle.toLower()); });
        if (holds)
            bodies.insert(note.id, note.body);
        else
            bodies.remove(note.id);
    });
}
