#include "RichNoteContentPayload.h"

#include "Platform/JsonCodec.h"

#include <cmath>

QByteArray RichNoteContentPayload::toJson() const
{
    // Written by hand to keep the declared key order; Base64 needs no escaping.
    const QByteArray base64 = archiveData.toBase64();
    QByteArray json;
    json.reserve(base64.size() + 40);
    json += "{\"version\":" + QByteArray::number(version) + ",\"archiveData\":\"" + base64 + "\"}";
    return json;
}

std::optional<RichNoteContentPayload> RichNoteContentPayload::fromJson(const QByteArray &json)
{
    const auto object = JsonCodec::parseObject(json);
    if (!object)
        return std::nullopt;
    const QJsonValue version = object->value(QStringLiteral("version"));
    const QJsonValue archive = object->value(QStringLiteral("archiveData"));
    if (!version.isDouble() || !archive.isString())
        return std::nullopt;
    const double number = version.toDouble();
    if (number != std::trunc(number) || std::abs(number) > 9.0e15)
        return std::nullopt;
    auto data = JsonCodec::decodeBase64Strict(archive.toString());
    if (!data)
        return std::nullopt;
    return RichNoteContentPayload{static_cast<qint64>(number), std::move(*data)};
}
