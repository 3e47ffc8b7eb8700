#pragma once

#include "Platform/UuidKey.h"

#include <QHashFunctions>
#include <QUuid>

// One row of the binder: a folder or a note. A folder and a note that share
// a UUID are different rows.
struct BinderRowID {
    enum class Kind { folder = 0, note = 1 };

    Kind kind = Kind::folder;
    QUuid id;

    static BinderRowID folder(const QUuid &id) { return {Kind::folder, id}; }
    static BinderRowID note(const QUuid &id) { return {Kind::note, id}; }

    bool isFolder() const { return kind == Kind::folder; }
    bool isNote() const { return kind == Kind::note; }

    bool operator==(const BinderRowID &other) const = default;
};

inline size_t qHash(const BinderRowID &row, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(row.kind), UuidKey(row.id));
}
