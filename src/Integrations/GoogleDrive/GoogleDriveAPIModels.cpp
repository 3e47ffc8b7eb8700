#include "GoogleDriveAPIModels.h"

#include "Integrations/GoogleDrive/GoogleDriveStrictJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

GoogleDriveFileMetadata readMetadata(GoogleDriveStrictJson &json)
{
    GoogleDriveFileMetadata metadata;
    metadata.id = json.requiredString(QStringLiteral("id"));
    metadata.name = json.requiredString(QStringLiteral("name"));
    metadata.mimeType = json.requiredString(QStringLiteral("mimeType"));
    metadata.webViewLink = json.optionalString(QStringLiteral("webViewLink"));
    metadata.size = json.optionalString(QStringLiteral("size"));
    return metadata;
}

GoogleDriveDecodingError wrongFormat()
{
    return {QStringLiteral("The data couldn't be read because it isn't in the correct format.")};
}

} // namespace

Result<GoogleDriveFileMetadata, GoogleDriveDecodingError> GoogleDriveFileMetadata::decode(const QByteArray &data)
{
    GoogleDriveDecodingError error;
    const std::optional<QJsonObject> object = GoogleDriveStrictJson::parseObject(data, error);
    if (!object)
        return error;
    GoogleDriveStrictJson json(*object);
    GoogleDriveFileMetadata metadata = readMetadata(json);
    if (json.error())
        return *json.error();
    return metadata;
}

Result<QList<GoogleDriveFileMetadata>, GoogleDriveDecodingError> GoogleDriveFileMetadata::decodeList(const QByteArray &data)
{
    GoogleDriveDecodingError error;
    const std::optional<QJsonObject> object = GoogleDriveStrictJson::parseObject(data, error);
    if (!object)
        return error;
    const QJsonValue files = object->value(QStringLiteral("files"));
    if (!files.isArray())
        return wrongFormat();
    QList<GoogleDriveFileMetadata> list;
    for (const QJsonValue &entry : files.toArray()) {
        if (!entry.isObject())
            return wrongFormat();
        GoogleDriveStrictJson json(entry.toObject());
        GoogleDriveFileMetadata metadata = readMetadata(json);
        if (json.error())
            return *json.error();
        list.append(metadata);
    }
    return list;
}

Result<GoogleDriveUploadedFile, GoogleDriveDecodingError> GoogleDriveUploadedFile::decode(const QByteArray &data)
{
    GoogleDriveDecodingError error;
    const std::optional<QJsonObject> object = GoogleDriveStrictJson::parseObject(data, error);
    if (!object)
        return error;
    GoogleDriveStrictJson json(*object);
    GoogleDriveUploadedFile file;
    file.id = json.requiredString(QStringLiteral("id"));
    file.name = json.requiredString(QStringLiteral("name"));
    file.mimeType = json.optionalString(QStringLiteral("mimeType"));
    file.webViewLink = json.optionalString(QStringLiteral("webViewLink"));
    if (json.error())
        return *json.error();
    return file;
}

QString GoogleDriveAPIError::errorDescription() const
{
    if (kind == Kind::invalidResponse)
        return QStringLiteral("Google Drive returned an invalid response.");
    return message;
}
