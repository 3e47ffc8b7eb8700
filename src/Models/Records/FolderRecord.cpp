/*
 * Writes a folder as a JSON object, reads it back and hashes it. Writing leaves out absent
 * optional fields, and reading goes through one reader that gathers problems until the end. A new
 * field needs adding to both directions under the same key.
 */
#include "FolderRecord.h"

#include "Models/Store/RecordHashing.h"
#include "Models/Store/RecordJsonReader.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>

QJsonObject FolderRecord::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), JsonCodec::uuidString(id));
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("createdAt"), JsonCodec::iso8601String(createdAt));
    if (parentFolderID)
        object.insert(QStringLiteral("parentFolderID"), JsonCodec::uuidString(*parentFolderID));
    if (iconName)
        object.insert(QStringLiteral("iconName"), *iconName);
    // Raw bytes cannot go into a JSON string as they are, so they are written as Base64, which is
    // plain ASCII.
    if (titleRTF)
        object.insert(QStringLiteral("titleRTF"), QString::fromLatin1(titleRTF->toBase64()));
    object.insert(QStringLiteral("tags"), QJsonArray::fromStringList(tags));
    object.insert(QStringLiteral("isPinned"), isPinned);
    return object;
}

Result<FolderRecord> FolderRecord::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("folder"));
    FolderRecord folder;
    folder.id = reader.requiredUuid(QStringLiteral("id"));
    folder.name = reader.requiredString(QStringLiteral("name"));
    folder.createdAt = reader.requiredDate(QStringLiteral("createdAt"));
    folder.parentFolderID = reader.optionalUuid(QStringLiteral("parentFolderID"));
    folder.iconName = reader.optionalString(QStringLiteral("iconName"));
    folder.titleRTF = reader.optionalBytes(QStringLiteral("titleRTF"));
    folder.tags = reader.stringListOrEmpty(QStringLiteral("tags"));
    folder.isPinned = reader.boolOrDefault(QStringLiteral("isPinned"), false);
    // Checked once after the reads, so the partly filled folder is dropped if the reader has
    // failed.
    if (!reader.ok())
        return reader.error();
    return folder;
}

// The seed is carried through each step, so each field affects the result. Folders that compare
// equal must hash alike, so hash only fields that take part in equality.
size_t qHash(const FolderRecord &folder, size_t seed)
{
    seed = qHashMulti(seed, folder.id, folder.name, folder.createdAt);
    seed = qHashOptional(folder.parentFolderID, seed);
    seed = qHashOptional(folder.iconName, seed);
    seed = qHashOptional(folder.titleRTF, seed);
    return qHashMulti(seed, folder.tags, folder.isPinned);
}
