/*
 * Converts a whole notebook to one JSON object and back. Writing asks each record for its own JSON
 * and gathers the results under "folders" and "notes". Reading passes one RecordJsonReader through
 * every section; problems are reported to it, and its state decides at the end whether a snapshot
 * or an error is returned.
 */
#include "NotebookSnapshot.h"

#include "RecordJsonReader.h"

#include <QJsonArray>

namespace {

// Stops at the first bad entry and returns an empty list. That looks the same as an empty array,
// so callers must ask the reader whether reading succeeded.
template <typename Record>
QList<Record> readRecords(RecordJsonReader &reader, const QString &key)
{
    const QJsonArray array = reader.requiredArray(key);
    QList<Record> records;
    records.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue value = array.at(i);
        if (!value.isObject()) {
            reader.fail(key, QStringLiteral("holds an entry that is not an object"));
            return {};
        }
        auto record = Record::fromJson(value.toObject());
        if (!record) {
            // Carries the position and the record's own message, so a bad third entry is reported
            // with index 2.
            reader.fail(key, QStringLiteral("holds an unreadable entry at index %1 (%2)").arg(i).arg(record.errorMessage()));
            return {};
        }
        records.append(std::move(record).value());
    }
    return records;
}

} // namespace

QJsonObject NotebookSnapshot::toJson() const
{
    QJsonArray folderArray;
    for (const FolderRecord &folder : folders)
        folderArray.append(folder.toJson());
    QJsonArray noteArray;
    for (const NoteRecord &note : notes)
        noteArray.append(note.toJson());
    QJsonObject object;
    object.insert(QStringLiteral("folders"), folderArray);
    object.insert(QStringLiteral("notes"), noteArray);
    // Without a layout the key is left out altogether, not written as null.
    if (binderLayout)
        object.insert(QStringLiteral("binderLayout"), binderLayout->toJson());
    return object;
}

Result<NotebookSnapshot> NotebookSnapshot::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("notebook"));
    NotebookSnapshot snapshot;
    snapshot.folders = readRecords<FolderRecord>(reader, QStringLiteral("folders"));
    snapshot.notes = readRecords<NoteRecord>(reader, QStringLiteral("notes"));
    if (const auto layoutObject = reader.optionalObject(QStringLiteral("binderLayout"))) {
        auto layout = BinderLayoutSnapshot::fromJson(*layoutObject);
        if (layout)
            snapshot.binderLayout = std::move(layout).value();
        else
            reader.fail(QStringLiteral("binderLayout"), QStringLiteral("is unreadable (%1)").arg(layout.errorMessage()));
    }
    // Tested before the snapshot is handed out, because a failed section has left its list empty
    // or its layout unset.
    if (!reader.ok())
        return reader.error();
    return snapshot;
}
