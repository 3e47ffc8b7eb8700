/*
 * Pairs a folder or note id with its kind, so two targets match only when both agree.
 */
#pragma once

#include <QUuid>

// The binder row under a drop.
struct BinderDropTarget {
    enum class Kind { folder, note };

    Kind kind = Kind::note;
    QUuid id;

    static BinderDropTarget folder(const QUuid &id) { return {Kind::folder, id}; }
    static BinderDropTarget note(const QUuid &id) { return {Kind::note, id}; }

    bool operator==(const BinderDropTarget &other) const = default;
};
