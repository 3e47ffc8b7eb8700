/*
 * Converts a tag to and from a JSON object with one required name.
 */
#include "TagRecord.h"

#include "Models/Store/RecordJsonReader.h"

QJsonObject TagRecord::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name}};
}

Result<TagRecord> TagRecord::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("tag"));
    TagRecord tag{reader.requiredString(QStringLiteral("name"))};
    if (!reader.ok())
        return reader.error();
    return tag;
}

// Hashes the name with its case, matching operator== rather than id().
size_t qHash(const TagRecord &tag, size_t seed)
{
    return qHash(tag.name, seed);
}
