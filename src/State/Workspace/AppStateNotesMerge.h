#pragma once

// Work on a large project's notes done beside the main thread, kept out of
// AppState.h so its many includers do not parse <future>. Each piece of work
// is told to stop when it is dropped, so a close, a switch or a quit waits
// only until its loop next looks.

#include "AppState.h"

#include <atomic>
#include <future>

struct AppState::ArrivedNotes {
    // Shares nothing with the store's list, so changing a note here copies none.
    QList<NoteRecord> notes;
    NoteIdIndex ids;
    IdListMap noteOrder;
    // The body prefixes read meanwhile, stamped with their records' times,
    // at bodyPrefixLength.
    QHash<UuidKey, StoredBodyPrefix> bodyPrefixes;
    int bodyPrefixLength = 0;
    // The arrived notes the edits kept for them changed.
    QList<QUuid> edited;
};

struct AppState::NotesMerge {
    ~NotesMerge() { stopped = true; }

    // Every note of `arrived`, those in `shown` as they stand there and the
    // others with `edits` applied, with each container's order reconciled
    // with them; nothing once `stopped`.
    static ArrivedNotes merge(const QList<NoteRecord> &arrived, const QList<NoteRecord> &shown,
                              const IdListMap &noteOrder, const QHash<UuidKey, QString> &bodyPrefixes,
                              const QList<NoteEdit> &edits, const std::atomic<bool> &stopped);

    std::atomic<bool> stopped{false};
    std::future<ArrivedNotes> result;
    // The order it began from: one changed since was edited meanwhile.
    IdListMap noteOrderAtStart;
    // Notes erased since it began, which it may still hold.
    QSet<UuidKey> erased;
};

struct AppState::BodyPrefixStamping {
    ~BodyPrefixStamping() { stopped = true; }

    // The prefixes as read, for bodyPrefix() to stamp one at a time meanwhile.
    QHash<UuidKey, QString> prefixes;
    // A note changed since the read: its record's time now may not be the
    // one it was read at, so the stamps made beside are waited for.
    bool notesChanged = false;
    std::atomic<bool> stopped{false};
    std::future<QHash<UuidKey, StoredBodyPrefix>> stamped;
};
