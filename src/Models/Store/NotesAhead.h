#pragma once

#include <QList>
#include <QUuid>

#include <utility>

// The notes a window shows first, read ahead of the rest of a large
// project's outline: by id, the first of each named container (folder or
// project root) in its stored order, and the pinned ones.
struct NotesAhead {
    QList<QUuid> ids;
    // Up to that many of a container's notes, most recently updated first.
    QList<std::pair<QUuid, int>> containers;
    // Up to that many pinned notes, most recently updated first.
    int pinned = 0;
};
