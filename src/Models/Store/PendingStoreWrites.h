#pragma once

#include "Models/Binder/BinderLayoutSnapshot.h"
#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include "Platform/UuidKey.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include <utility>
#include <variant>
#include <vector>

// Rows asked to be written while the store cannot take them yet (its check's
// verdict or the rest of its outline still to come), kept in the order asked
// to be written then. The store's reads of note content meanwhile give what
// these hold rather than what they replace, and nothing of an erased note.
class PendingStoreWrites final {
public:
    // Rows deleted for good, together.
    struct Erasure {
        QList<QUuid> notes;
        QList<QUuid> folders;
    };
    using Write = std::variant<NoteRecord, FolderRecord, BinderLayoutSnapshot, Erasure>;

    bool isEmpty() const { return m_writes.size() == m_droppedCount; }
    // A write of a whole row makes earlier ones of that row moot: the last
    // whole one before it is dropped (those of some columns are kept, as the
    // whole one writes over them); the erasures are kept as one, written
    // after every write asked before the last of them, and an erased note's
    // whole write is dropped.
    void add(Write write);
    // The notes these erase.
    const QSet<UuidKey> &erasedNotes() const { return m_erasedNotes; }
    bool erases(const QUuid &note) const { return m_erasedNotes.contains(note); }
    std::vector<Write> take();

    // The newest of these holding the note's content, if any.
    const NoteRecord *noteWithContent(const QUuid &id) const;
    // Body starts of the notes written whole; the erased ones left out.
    void applyToBodyPrefixes(QHash<UuidKey, QString> &prefixes, int length) const;
    // The same for whole bodies holding a needle, matched as the store
    // matches them (ASCII letters in any case).
    void applyToBodiesContaining(QHash<UuidKey, QString> &bodies, const QStringList &needles) const;

private:
    template <typename Visit>
    void forEachNoteWithContent(Visit visit) const;
    // The store still holds the erased notes' rows.
    void leaveOutErased(QHash<UuidKey, QString> &bodies) const;
    // Marks the write at `slot` moot, in place.
    void drop(size_t slot);
    // Takes the moot writes out once they outnumber the others.
    void compactIfSparse();
    void compact();

    // The writes in the order asked; a moot one stays in its place, marked,
    // so keeping a write never scans the ones before it.
    std::vector<Write> m_writes;
    std::vector<bool> m_dropped;
    size_t m_droppedCount = 0;
    // Where the last whole write of each row is.
    QHash<UuidKey, size_t> m_wholeNotes;
    QHash<UuidKey, size_t> m_folders;
    std::optional<size_t> m_layout;
    std::optional<size_t> m_erasure;
    QSet<UuidKey> m_erasedNotes;
};
