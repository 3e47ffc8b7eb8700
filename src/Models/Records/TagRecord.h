#pragma once

#include "Platform/Result.h"

#include <QJsonObject>
#include <QString>

// An entry of the tag library. Its id ignores letter case; equality does not.
struct TagRecord {
    QString name;

    QString id() const { return name.toLower(); }
    bool operator==(const TagRecord &other) const = default;

    QJsonObject toJson() const;
    static Result<TagRecord> fromJson(const QJsonObject &object);
};

size_t qHash(const TagRecord &tag, size_t seed = 0);
