#pragma once

#include "Platform/Result.h"

#include <QJsonObject>
#include <QList>
#include <QUuid>

#include <optional>

// The child folders of one parent in display order; no parent means the project root.
struct BinderFolderOrderEntry {
    std::optional<QUuid> parentFolderID;
    QList<QUuid> childFolderIDs;

    QJsonObject toJson() const;
    static Result<BinderFolderOrderEntry> fromJson(const QJsonObject &object);
};

// The notes of one folder in display order; notes at the project root use the project's id.
struct BinderNoteOrderEntry {
    QUuid folderID;
    QList<QUuid> noteIDs;

    QJsonObject toJson() const;
    static Result<BinderNoteOrderEntry> fromJson(const QJsonObject &object);
};

// The user-defined binder order in its stored form. Ids are not checked
// against any records: the workspace reconciles them when it applies one.
// The order of the entries themselves carries no meaning.
struct BinderLayoutSnapshot {
    QList<BinderFolderOrderEntry> folderOrderEntries;
    QList<BinderNoteOrderEntry> noteOrderEntries;
    QList<QUuid> expandedFolderIDs;

    QJsonObject toJson() const;
    // Fails as a whole on a missing or null required key, a wrong type or a malformed UUID.
    static Result<BinderLayoutSnapshot> fromJson(const QJsonObject &object);
    // The stored form: pretty-printed with sorted keys.
    QByteArray encoded() const;
    static Result<BinderLayoutSnapshot> decode(const QByteArray &data);
};
