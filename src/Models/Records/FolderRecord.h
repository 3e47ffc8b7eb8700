#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One folder of the binder. Equality covers every field; lists and look-ups
// go by `id`.
struct FolderRecord {
    QUuid id;
    QString name;
    QDateTime createdAt;
    std::optional<QUuid> parentFolderID;
    std::optional<QString> iconName;
    std::optional<QByteArray> titleRTF;
    QStringList tags;
    bool isPinned = false;

    // The Trash is an ordinary folder recognised by this id alone.
    static constexpr QUuid trashFolderID{0x00000000, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};

    bool operator==(const FolderRecord &other) const = default;

    QJsonObject toJson() const;
    // Missing optional fields are absent, missing tags empty, a missing pin false;
    // a wrong type anywhere fails the whole record.
    static Result<FolderRecord> fromJson(const QJsonObject &object);
};

size_t qHash(const FolderRecord &folder, size_t seed = 0);
