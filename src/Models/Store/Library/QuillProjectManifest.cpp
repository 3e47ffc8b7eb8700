/*
 * Turns a project's manifest into JSON bytes and back. encoded() goes through toJson() and
 * decode() through fromJson(), so the key names in that pair must stay in step, or manifests
 * already on disk stop reading. Bytes that don't parse and fields that don't read both come back
 * as an Error, never as a partly filled manifest.
 */
#include "QuillProjectManifest.h"

#include "Models/Store/RecordHashing.h"
#include "Models/Store/RecordJsonReader.h"

#include "Platform/JsonCodec.h"

QJsonObject QuillProjectManifest::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), JsonCodec::uuidString(id));
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("createdAt"), JsonCodec::iso8601String(createdAt));
    object.insert(QStringLiteral("updatedAt"), JsonCodec::iso8601String(updatedAt));
    // An unset optional writes no key at all, rather than a null or an empty string.
    if (iconName)
        object.insert(QStringLiteral("iconName"), *iconName);
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    if (titleRTF)
        object.insert(QStringLiteral("titleRTF"), QString::fromLatin1(titleRTF->toBase64()));
    return object;
}

Result<QuillProjectManifest> QuillProjectManifest::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("project manifest"));
    QuillProjectManifest manifest;
    manifest.id = reader.requiredUuid(QStringLiteral("id"));
    manifest.name = reader.requiredString(QStringLiteral("name"));
    manifest.createdAt = reader.requiredDate(QStringLiteral("createdAt"));
    manifest.updatedAt = reader.requiredDate(QStringLiteral("updatedAt"));
    manifest.iconName = reader.optionalString(QStringLiteral("iconName"));
    manifest.titleRTF = reader.optionalBytes(QStringLiteral("titleRTF"));
    // The fields above are read with no check between them; this one test decides for all of them
    // before the manifest is handed out.
    if (!reader.ok())
        return reader.error();
    return manifest;
}

QByteArray QuillProjectManifest::encoded() const
{
    return JsonCodec::prettyBytes(toJson());
}

Result<QuillProjectManifest> QuillProjectManifest::decode(const QByteArray &data)
{
    const auto object = JsonCodec::parseObject(data);
    if (!object)
        return Error{QStringLiteral("The project manifest isn't valid JSON.")};
    return fromJson(*object);
}

// Chains the seed through the same six fields the defaulted operator== compares, so equal
// manifests hash alike.
size_t qHash(const QuillProjectManifest &manifest, size_t seed)
{
    seed = qHashMulti(seed, manifest.id, manifest.name, manifest.createdAt, manifest.updatedAt);
    seed = qHashOptional(manifest.iconName, seed);
    return qHashOptional(manifest.titleRTF, seed);
}
