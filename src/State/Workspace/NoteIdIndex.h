#pragma once

#include "Models/Records/NoteRecord.h"
#include "Platform/UuidKey.h"

#include <QHash>
#include <QList>

#include <atomic>

// Where each note stands in a list of notes, by id, so that finding a note
// does not walk a project's every note. A change that may add, take away or
// move notes makes it unsure: a place it gives is then checked against the
// list, and an id it lacks has it built again once. Notes added at the end
// or taken out keep it sure.
class NoteIdIndex {
public:
    NoteIdIndex() = default;
    // Built for `notes` (on any thread); the first of a repeated id counts.
    // Given up, and left empty, once `stopped` is set.
    explicit NoteIdIndex(const QList<NoteRecord> &notes, const std::atomic<bool> *stopped = nullptr);

    // The place of the note with `id` in `notes`, or -1.
    qsizetype find(const QList<NoteRecord> &notes, const QUuid &id);
    // A note added at `at`; an id already placed keeps its first place.
    void add(const QUuid &id, qsizetype at);
    // Notes taken out of the list from `places` (ascending, as they stood),
    // the rest keeping their order; only while sure and without repeats.
    void removed(const QList<qsizetype> &places, const QList<QUuid> &ids);
    void forget() { m_sure = false; }

    // Built again now for `notes` when unsure.
    void ensureSure(const QList<NoteRecord> &notes);
    // While sure: whether some id stands twice in the list, and a note's place (-1 if none).
    bool hasRepeats() const { return m_repeats; }
    qsizetype placeOf(const QUuid &id) const;

    // How many items a loop beside the main thread works through between
    // looks at whether it should stop.
    static constexpr qsizetype itemsBetweenStopLooks = 1024;

private:
    static qsizetype checked(const QList<NoteRecord> &notes, const QUuid &id, qsizetype at);
    // A place as it stood before the removals still to be applied from `round` on.
    static qint64 stored(qsizetype at, qint64 round) { return at | (round << roundShift); }
    qsizetype current(qint64 stored) const;
    // Applies the removals still to be applied to every place.
    void applyRemovals();

    static constexpr int roundShift = 40;
    QHash<UuidKey, qint64> m_places;
    // Removals not yet applied to every place, each the places taken out
    // (ascending): a note taken out of a million would otherwise move every
    // place at once.
    QList<QList<qsizetype>> m_removals;
    qsizetype m_placesRemoved = 0;
    bool m_sure = false;
    bool m_repeats = false;
};
