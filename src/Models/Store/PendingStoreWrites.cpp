#include "PendingStoreWrites.h"

#include <algorithm>

namespace {

bool writesWholeRow(const PendingStoreWrites::Write &write)
{
    if (const auto *note = std::get_if<NoteRecord>(&write))
        return note->contentLoaded && !note->bodyCut;
    return true;
}

bool sameRow(const PendingStoreWrites::Write &a, const PendingStoreWrites::Write &b)
{
    if (a.index() != b.index() || std::holds_alternative<PendingStoreWrites::Erasure>(a))
        return false;
    if (const auto *note = std::get_if<NoteRecord>(&a))
        return note->id == std::get<NoteRecord>(b).id;
    if (const auto *folder = std::get_if<FolderRecord>(&a))
        return folder->id == std::get<FolderRecord>(b).id;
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
    // Erasures go together, after the writes asked before the last one:
    // later is as sound as sooner, as nothing writes an erased row again.
    if (auto *erasure = std::get_if<Erasure>(&write)) {
        std::erase_if(m_writes, [erasure](const Write &earlier) {
            const auto *kept = std::get_if<Erasure>(&earlier);
            if (kept) {
                erasure->notes.append(kept->notes);
                erasure->folders.append(kept->folders);
            }
            return kept != nullptr;
        });
    }
    if (writesWholeRow(write))
        std::erase_if(m_writes, [&write](const Write &earlier) { return sameRow(earlier, write); });
    m_writes.push_back(std::move(write));
}

const NoteRecord *PendingStoreWrites::noteWithContent(const QUuid &id) const
{
    for (auto it = m_writes.crbegin(); it != m_writes.crend(); ++it) {
        const auto *note = std::get_if<NoteRecord>(&*it);
        if (note && note->id == id && writesWholeRow(*it))
            return note;
    }
    return nullptr;
}

QSet<UuidKey> PendingStoreWrites::erasedNotes() const
{
    QSet<UuidKey> erased;
    for (const Write &write : m_writes) {
        if (const auto *erasure = std::get_if<Erasure>(&write))
            erased.unite(QSet<UuidKey>(erasure->notes.cbegin(), erasure->notes.cend()));
    }
    return erased;
}

template <typename Visit>
void PendingStoreWrites::forEachNoteWithContent(Visit visit) const
{
    // add() leaves one whole write per note, the last of its whole writes.
    for (const Write &write : m_writes) {
        if (const auto *note = std::get_if<NoteRecord>(&write); note && writesWholeRow(write))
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
