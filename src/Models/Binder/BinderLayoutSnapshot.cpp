/*
 * Turns a binder layout into JSON and back. Reading goes from bytes through decode() to
 * fromJson(), which hands one RecordJsonReader to the helpers; they note failures in it, and the
 * caller tests ok() once at the end before it returns a value. Writing has two paths that must
 * agree: toJson() builds a JSON tree, while encoded() writes the same keys straight out as text. A
 * key added, renamed or made optional has to change in toJson(), fromJson() and encoded()
 * together.
 */
#include "BinderLayoutSnapshot.h"

#include "Models/Store/RecordJsonReader.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>

#include <utility>

namespace {

QJsonArray uuidArray(const QList<QUuid> &ids)
{
    QJsonArray array;
    for (const QUuid &id : ids)
        array.append(JsonCodec::uuidString(id));
    return array;
}

// Stops at the first bad entry and gives back an empty list, which looks the same as an empty
// array, so only reader.ok() tells the two apart.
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
        // Each entry is read through a reader of its own, so its error has to be carried over to
        // the outer one; otherwise the outer ok() would not show it.
        auto entry = Entry::fromJson(value.toObject());
        if (!entry) {
            reader.fail(key, QStringLiteral("holds an unreadable entry (%1)").arg(entry.errorMessage()));
            return {};
        }
        entries.append(std::move(entry).value());
    }
    return entries;
}

// toJson() as QJsonDocument writes it indented, byte for byte, without
// building it: a million note ids as JSON values took seconds to write. The
// keys go in the sorted order QJsonObject keeps; the ids need no escaping.
class IndentedLayoutWriter {
public:
    QByteArray bytes;

    // A value's closing bracket is indented by `level`, its members one deeper.
    template <typename... Members>
    void object(int level, const Members &...members)
    {
        // The fold over the comma operator runs the members left to right, so the caller's
        // argument order is the key order in the output and has to be alphabetical.
        bytes += "{\n";
        bool first = true;
        const auto member = [&](const auto &write) {
            // exchange() yields true just once, so every member but the first is preceded by a
            // comma.
            if (!std::exchange(first, false))
                bytes += ",\n";
            write(level + 1);
        };
        (member(members), ...);
        bytes += '\n';
        indent(level);
        bytes += '}';
    }
    template <typename Item, typename Write>
    void array(const QList<Item> &items, int level, const Write &write)
    {
        // An empty list still takes two lines: the opening bracket, then the indented closing one.
        bytes += "[\n";
        for (qsizetype i = 0; i < items.size(); ++i) {
            indent(level + 1);
            write(items.at(i), level + 1);
            bytes += i + 1 < items.size() ? ",\n" : "\n";
        }
        indent(level);
        bytes += ']';
    }
    void key(const char *name, int level)
    {
        indent(level);
        bytes += '"';
        bytes += name;
        bytes += "\": ";
    }
    void uuid(const QUuid &id)
    {
        bytes += '"';
        JsonCodec::appendUuid(bytes, id);
        bytes += '"';
    }
    void uuids(const QList<QUuid> &ids, int level)
    {
        array(ids, level, [this](const QUuid &id, int) { uuid(id); });
    }

private:
    void indent(int level) { bytes.append(4 * level, ' '); }
};

} // namespace

QJsonObject BinderFolderOrderEntry::toJson() const
{
    QJsonObject object;
    // A root entry leaves the key out instead of writing null; encoded() does the same.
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
    // A failure here does not stop the reads below; the partly filled snapshot is dropped at the
    // ok() test.
    snapshot.folderOrderEntries = readEntries<BinderFolderOrderEntry>(reader, QStringLiteral("folderOrderEntries"));
    snapshot.noteOrderEntries = readEntries<BinderNoteOrderEntry>(reader, QStringLiteral("noteOrderEntries"));
    snapshot.expandedFolderIDs = readUuidArray(reader, QStringLiteral("expandedFolderIDs"));
    if (!reader.ok())
        return reader.error();
    return snapshot;
}

QByteArray BinderLayoutSnapshot::encoded() const
{
    IndentedLayoutWriter out;
    // Counts ids to reserve the buffer in one go. A note id sits four levels deep: 16 spaces, 36
    // characters, 2 quotes, a comma and a line end make 56 bytes. Child folder ids are not
    // counted; the buffer grows if the spare 4096 bytes do not hold them.
    qsizetype ids = expandedFolderIDs.size();
    for (const BinderNoteOrderEntry &entry : noteOrderEntries)
        ids += entry.noteIDs.size();
    // An id with its quotes, indentation and line end.
    out.bytes.reserve(ids * 56 + 4096);
    // These helpers return writers that run later, inside object(), with the level it gives them.
    // They hold references to the lists and ids, so the entry must outlive the call that uses
    // them.
    const auto uuidsAt = [&out](const char *key, const QList<QUuid> &ids) {
        return [&out, key, &ids](int level) {
            out.key(key, level);
            out.uuids(ids, level);
        };
    };
    const auto uuidAt = [&out](const char *key, const QUuid &id) {
        return [&out, key, &id](int level) {
            out.key(key, level);
            out.uuid(id);
        };
    };
    // The arguments go in alphabetical order, childFolderIDs before parentFolderID.
    const auto folderEntry = [&](const BinderFolderOrderEntry &entry, int level) {
        if (entry.parentFolderID)
            out.object(level, uuidsAt("childFolderIDs", entry.childFolderIDs), uuidAt("parentFolderID", *entry.parentFolderID));
        else
            out.object(level, uuidsAt("childFolderIDs", entry.childFolderIDs));
    };
    const auto noteEntry = [&](const BinderNoteOrderEntry &entry, int level) {
        out.object(level, uuidAt("folderID", entry.folderID), uuidsAt("noteIDs", entry.noteIDs));
    };
    // The returned writer keeps the write callback by reference, which is why folderEntry and
    // noteEntry are named locals.
    const auto entries = [&out](const char *key, const auto &list, const auto &write) {
        return [&out, key, &list, &write](int level) {
            out.key(key, level);
            out.array(list, level, write);
        };
    };
    out.object(0, uuidsAt("expandedFolderIDs", expandedFolderIDs), entries("folderOrderEntries", folderOrderEntries, folderEntry),
               entries("noteOrderEntries", noteOrderEntries, noteEntry));
    // The outermost object has to be given its line end here; nested ones get theirs from array().
    out.bytes += '\n';
    return out.bytes;
}

Result<BinderLayoutSnapshot> BinderLayoutSnapshot::decode(const QByteArray &data)
{
    const auto object = JsonCodec::parseObject(data);
    // Bytes that parseObject() rejects get this general message; an object with wrong contents
    // gets the error from fromJson().
    if (!object)
        return Error{QStringLiteral("The binder layout isn't valid JSON.")};
    return fromJson(*object);
}
