/*
 * Converts single version snapshots to and from JSON objects, and whole histories to and from the
 * bytes of a JSON array. The history functions call the snapshot functions for each entry and keep
 * the order of the list. Base64 fields pass through as text, without being decoded here.
 */
#include "NoteVersionSnapshot.h"

#include "Models/Store/RecordJsonReader.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>

QJsonObject NoteVersionSnapshot::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), JsonCodec::uuidString(id));
    object.insert(QStringLiteral("noteID"), JsonCodec::uuidString(noteID));
    object.insert(QStringLiteral("capturedAt"), JsonCodec::iso8601String(capturedAt));
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("bodyPlain"), bodyPlain);
    if (bodyRTFBase64)
        object.insert(QStringLiteral("bodyRTFBase64"), *bodyRTFBase64);
    if (label)
        object.insert(QStringLiteral("label"), *label);
    // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53, far beyond the
    // length of a note.
    if (wordCount)
        object.insert(QStringLiteral("wordCount"), double(*wordCount));
    if (richContentPayloadBase64)
        object.insert(QStringLiteral("richContentPayloadBase64"), *richContentPayloadBase64);
    if (shapesPayloadBase64)
        object.insert(QStringLiteral("shapesPayloadBase64"), *shapesPayloadBase64);
    return object;
}

Result<NoteVersionSnapshot> NoteVersionSnapshot::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("version snapshot"));
    NoteVersionSnapshot snapshot;
    snapshot.id = reader.requiredUuid(QStringLiteral("id"));
    snapshot.noteID = reader.requiredUuid(QStringLiteral("noteID"));
    snapshot.capturedAt = reader.requiredDate(QStringLiteral("capturedAt"));
    snapshot.title = reader.requiredString(QStringLiteral("title"));
    snapshot.bodyPlain = reader.requiredString(QStringLiteral("bodyPlain"));
    snapshot.bodyRTFBase64 = reader.optionalString(QStringLiteral("bodyRTFBase64"));
    snapshot.label = reader.optionalString(QStringLiteral("label"));
    snapshot.wordCount = reader.optionalInteger(QStringLiteral("wordCount"));
    snapshot.richContentPayloadBase64 = reader.optionalString(QStringLiteral("richContentPayloadBase64"));
    snapshot.shapesPayloadBase64 = reader.optionalString(QStringLiteral("shapesPayloadBase64"));
    // One check covers all the reads above, so the partly filled snapshot is given out only when
    // none of them failed.
    if (!reader.ok())
        return reader.error();
    return snapshot;
}

// An empty history becomes an empty array, which decodeHistory() reads back as an empty list and
// not as an error.
QByteArray NoteVersionSnapshot::encodeHistory(const QList<NoteVersionSnapshot> &history)
{
    QJsonArray array;
    for (const NoteVersionSnapshot &snapshot : history)
        array.append(snapshot.toJson());
    return JsonCodec::prettyBytes(array);
}

Result<QList<NoteVersionSnapshot>> NoteVersionSnapshot::decodeHistory(const QByteArray &data)
{
    const auto array = JsonCodec::parseArray(data);
    if (!array)
        return Error{QStringLiteral("The version history isn't a JSON array.")};
    QList<NoteVersionSnapshot> history;
    history.reserve(array->size());
    for (const QJsonValue &value : *array) {
        // Checked before the conversion because toObject() turns a value of another type into an
        // empty object, which would hide the real cause behind a missing-field error.
        if (!value.isObject())
            return Error{QStringLiteral("The version history holds an entry that is not an object.")};
        auto snapshot = fromJson(value.toObject());
        // Returning here discards the entries decoded so far, so a caller gets either the full
        // history or the error of the first bad entry.
        if (!snapshot)
            return snapshot.error();
        history.append(std::move(snapshot).value());
    }
    return history;
}
