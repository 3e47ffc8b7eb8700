#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One entry of a note's version history. A history file is a JSON array of
// these, oldest first, pretty-printed with sorted keys and ISO 8601 dates.
struct NoteVersionSnapshot {
    QUuid id;
    QUuid noteID;
    QDateTime capturedAt;
    QString title;
    QString bodyPlain;
    // Standard Base64 of the RTF body, when the note had one.
    std::optional<QString> bodyRTFBase64;
    // Absent for automatic snapshots.
    std::optional<QString> label;
    std::optional<qint64> wordCount;
    // Standard Base64 of the note's rich-content payload (pictures, charts),
    // when it had one; restoring puts it back. Older entries lack it.
    std::optional<QString> richContentPayloadBase64;
    // Standard Base64 of the note's floating shapes, kept only by a snapshot
    // taken before an edit that removes them; restoring one that has them
    // puts them back, any other keeps the note's shapes.
    std::optional<QString> shapesPayloadBase64;

    bool operator==(const NoteVersionSnapshot &other) const = default;

    QJsonObject toJson() const;
    static Result<NoteVersionSnapshot> fromJson(const QJsonObject &object);

    static QByteArray encodeHistory(const QList<NoteVersionSnapshot> &history);
    // Fails as a whole when any entry fails.
    static Result<QList<NoteVersionSnapshot>> decodeHistory(const QByteArray &data);
};
