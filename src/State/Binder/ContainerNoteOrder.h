#pragma once

#include "Models/Records/NoteRecord.h"
#include "Platform/UuidKey.h"

class NoteIdIndex;
class NotesByContainer;

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>

// The notes of each container (a folder, or the project's root) in the
// order the binder and the outline pages list them: the ones its saved
// order names, in that order, then the rest latest update first, equal
// times in record order. It is gathered a step at a time, and a container's
// notes are put in order as they are taken, so a project of a million notes
// costs no single pass over all of them. Given the notes kept by container,
// it gathers nothing and lists a container from its own notes.
class ContainerNoteOrder {
    struct Container;

public:
    using IdListMap = QHash<UuidKey, QList<QUuid>>;

    // Shares `notes`: the records handed out stay as they are while it lives.
    ContainerNoteOrder(const QList<NoteRecord> &notes, const IdListMap &saved);
    // Lists from `kept` and `ids`, which stand for `notes` (without a
    // repeated id) and stay as they are while it is used.
    ContainerNoteOrder(const QList<NoteRecord> &notes, const IdListMap &saved, const NotesByContainer &kept,
                       const NoteIdIndex &ids);
    ~ContainerNoteOrder();

    // Gathers about `count` more notes; true once every note is.
    bool gather(qsizetype count);
    void gatherAll();

    const QList<NoteRecord> &notes() const { return m_notes; }
    // Once gathered: the records filed in the container.
    int recordCount(const QUuid &container) const;
    // The notes the container lists.
    qsizetype listedCount(const QUuid &container) const;
    // The pinned notes' places in notes(), in record order.
    const QList<qsizetype> &pinnedNotes() const { return m_pinned; }

    // One container's notes in order, once gathered; a container can be
    // walked again. Valid while the order lives.
    class Cursor {
    public:
        Cursor() = default;
        // Null once every note is out.
        const NoteRecord *next();

    private:
        friend class ContainerNoteOrder;
        Cursor(const ContainerNoteOrder *order, Container *container) : m_order(order), m_container(container) {}
        const ContainerNoteOrder *m_order = nullptr;
        Container *m_container = nullptr;
        qsizetype m_named = 0;
        qsizetype m_taken = 0;
    };
    Cursor notesOf(const QUuid &container);

private:
    // A container for each non-empty saved order.
    void addSaved(const IdListMap &saved);
    Container &containerOf(const QUuid &id);
    // Kept: the container's notes put in place the first time it is asked for.
    Container *listed(const QUuid &id) const;

    QList<NoteRecord> m_notes;
    // Its containers, and the saved orders whose ids are still to be gathered.
    // Kept, a container is put in place when first asked for.
    mutable QHash<UuidKey, std::shared_ptr<Container>> m_containers;
    QList<std::shared_ptr<Container>> m_savedToGather;
    qsizetype m_savedIndex = 0;
    qsizetype m_savedGathered = 0;
    qsizetype m_nextNote = 0;
    QList<qsizetype> m_pinned;
    // The container of the note gathered last: notes of one folder often come together.
    UuidKey m_lastID;
    Container *m_last = nullptr;
    const NotesByContainer *m_kept = nullptr;
    const NoteIdIndex *m_ids = nullptr;
};
