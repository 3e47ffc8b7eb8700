#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A project's manifest as stored in its folder: pretty-printed JSON with
// sorted keys, ISO 8601 dates to the second in UTC, the rich title as Base64.
struct QuillProjectManifest {
    QUuid id;
    QString name;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> iconName;
    std::optional<QByteArray> titleRTF;

    bool operator==(const QuillProjectManifest &other) const = default;

    QJsonObject toJson() const;
    static Result<QuillProjectManifest> fromJson(const QJsonObject &object);
    QByteArray encoded() const;
    static Result<QuillProjectManifest> decode(const QByteArray &data);
};

size_t qHash(const QuillProjectManifest &manifest, size_t seed = 0);
