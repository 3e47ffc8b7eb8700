#include "BinderLayoutSnapshot.h"

#include "Models/Store/RecordJsonReader.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>

namespace {

QJsonArray uuidArray(const QList<QUuid> &ids)
{
    QJsonArray array;
    for (const QUuid &id : ids)
        array.append(JsonCodec::uuidString(id));
    return array;
}

QList<QUuid> readUuidArray(RecordJsonReader &reader, const QString &key)
{
    const QJsonArray array = reader.requiredArray(key);
    QList<QUuid> ids;
    ids.reserve(array.size());
    for (const QJsonValue &value : array) {
        const auto id = value.isString() ? JsonCodec::parseUuid(value.toString()) : std::nullopt;
        if (!id) {
            reader.fail(key, QStringLiteral("holds an entry that is not a UUID"));
            return {};
        }
        ids.append(*id);
    }
    return ids;
}

template <typename Entry>
QList<Entry> readEntries(RecordJsonReader &reader, const QString &key)
{
    const QJsonArray array = reader.requiredArray(key);
    QList<Entry> entries;
    entries.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isObject()) {
            reader.fail(key, QStringLiteral("holds an entry that is not an object"));
            return {};
        }
        auto entry = Entry::fromJson(value.toObject());
        if (!entry) {
            reader.fail(key, QStringLiteral("holds an unreadable entry (%1)").arg(entry.errorMessage()));
            return {};
        }
        entries.append(std::move(entry).value());
    }
    return entries;
}

} // namespace

QJsonObject BinderFolderOrderEntry::toJson() const
{
    QJsonObject object;
    if (parentFolderID)
        object.insert(QStringLiteral("parentFolderID"), JsonCodec::uuidString(*parentFolderID));
    object.insert(QStringLiteral("childFolderIDs"), uuidArray(childFolderIDs));
    return object;
}

Result<BinderFolderOrderEntry> BinderFolderOrderEntry::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("folder order"));
    BinderFolderOrderEntry entry;
    entry.parentFolderID = reader.optionalUuid(QStringLiteral("parentFolderID"));
    entry.childFolderIDs = readUuidArray(reader, QStringLiteral("childFolderIDs"));
    if (!reader.ok())
        return reader.error();
    return entry;
}

QJsonObject BinderNoteOrderEntry::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("folderID"), JsonCodec::uuidString(folderID));
    object.insert(QStringLiteral("noteIDs"), uuidArray(noteIDs));
    return object;
}

Result<BinderNoteOrderEntry> BinderNoteOrderEntry::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("note order"));
    BinderNoteOrderEntry entry;
    entry.folderID = reader.requiredUuid(QStringLiteral("folderID"));
    entry.noteIDs = readUuidArray(reader, QStringLiteral("noteIDs"));
    if (!reader.ok())
        return reader.error();
    return entry;
}

QJsonObject BinderLayoutSnapshot::toJson() const
{
    QJsonArray folders;
    for (const auto &entry : folderOrderEntries)
        folders.append(entry.toJson());
    QJsonArray notes;
    for (const auto &entry : noteOrderEntries)
        notes.append(entry.toJson());
    QJsonObject object;
    object.insert(QStringLiteral("folderOrderEntries"), folders);
    object.insert(QStringLiteral("noteOrderEntries"), notes);
    object.insert(QStringLiteral("expandedFolderIDs"), uuidArray(expandedFolderIDs));
    return object;
}

Result<BinderLayoutSnapshot> BinderLayoutSnapshot::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("binder layout"));
    BinderLayoutSnapshot snapshot;
    snapshot.folderOrderEntries = readEntries<BinderFolderOrderEntry>(reader, QStringLiteral("folderOrderEntries"));
    snapshot.noteOrderEntries = readEntries<BinderNoteOrderEntry>(reader, QStringLiteral("noteOrderEntries"));
    snapshot.expandedFolderIDs = readUuidArray(reader, QStringLiteral("expandedFolderIDs"));
    if (!reader.ok())
        return reader.error();
    return snapshot;
}

QByteArray BinderLayoutSnapshot::encoded() const
{
    return JsonCodec::prettyBytes(toJson());
}

Result<BinderLayoutSnapshot> BinderLayoutSnapshot::decode(const QByteArray &data)
{
    const auto object = JsonCodec::parseObject(data);
    if (!object)
        return Error{QStringLiteral("The binder layout isn't valid JSON.")};
    return fromJson(*object);
}
