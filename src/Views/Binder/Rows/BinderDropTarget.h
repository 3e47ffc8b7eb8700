#pragma once

#include <QUuid>

// The binder row under a drop: a folder, a note, or the project's own row
// (whose id is the project's).
struct BinderDropTarget {
    enum class Kind { folder, note, projectRoot };

    Kind kind = Kind::note;
    QUuid id;

    static BinderDropTarget folder(const QUuid &id) { return {Kind::folder, id}; }
    static BinderDropTarget note(const QUuid &id) { return {Kind::note, id}; }
    static BinderDropTarget projectRoot(const QUuid &id) { return {Kind::projectRoot, id}; }

    bool operator==(const BinderDropTarget &other) const = default;
};
