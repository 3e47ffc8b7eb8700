#pragma once

#include <QString>
#include <QUuid>

// A binder folder or note that a prompt acts on. A folder and a note with
// the same id are different targets.
struct BinderIconEditTarget {
    enum class Kind { folder, note };

    Kind kind = Kind::note;
    QUuid id;

    static BinderIconEditTarget folder(const QUuid &id) { return {Kind::folder, id}; }
    static BinderIconEditTarget note(const QUuid &id) { return {Kind::note, id}; }

    // "f-" or "n-" and the upper-case id.
    QString identity() const
    {
        return (kind == Kind::folder ? QStringLiteral("f-") : QStringLiteral("n-"))
               + id.toString(QUuid::WithoutBraces).toUpper();
    }

    bool operator==(const BinderIconEditTarget &other) const = default;
};
