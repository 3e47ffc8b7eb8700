#include "RecordJsonReader.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>

#include <cmath>

RecordJsonReader::RecordJsonReader(const QJsonObject &object, const QString &recordName)
    : m_object(object), m_recordName(recordName)
{
}

Error RecordJsonReader::error() const
{
    return m_error.value_or(Error{});
}

void RecordJsonReader::fail(const QString &key, const QString &problem)
{
    if (!m_error)
        m_error = Error{QStringLiteral("The data couldn't be read because the %1 field “%2” %3.")
                            .arg(m_recordName, key, problem)};
}

std::optional<QJsonValue> RecordJsonReader::present(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

std::optional<QString> RecordJsonReader::optionalString(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail(key, QStringLiteral("is not text"));
        return std::nullopt;
    }
    return value->toString();
}

QString RecordJsonReader::requiredString(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return {};
    }
    return optionalString(key).value_or(QString());
}

std::optional<QUuid> RecordJsonReader::optionalUuid(const QString &key)
{
    const auto text = optionalString(key);
    if (!text)
        return std::nullopt;
    const auto id = JsonCodec::parseUuid(*text);
    if (!id)
        fail(key, QStringLiteral("is not a UUID"));
    return id;
}

QUuid RecordJsonReader::requiredUuid(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return {};
    }
    return optionalUuid(key).value_or(QUuid());
}

QDateTime RecordJsonReader::requiredDate(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return {};
    }
    const auto text = optionalString(key);
    if (!text)
        return {};
    const auto date = JsonCodec::parseIso8601(*text);
    if (!date) {
        fail(key, QStringLiteral("is not an ISO 8601 date"));
        return {};
    }
    return *date;
}

std::optional<QByteArray> RecordJsonReader::optionalBytes(const QString &key)
{
    const auto text = optionalString(key);
    if (!text)
        return std::nullopt;
    const auto bytes = JsonCodec::decodeBase64Strict(*text);
    if (!bytes)
        fail(key, QStringLiteral("is not Base64 data"));
    return bytes;
}

bool RecordJsonReader::boolOrDefault(const QString &key, bool fallback)
{
    const auto value = present(key);
    if (!value)
        return fallback;
    if (!value->isBool()) {
        fail(key, QStringLiteral("is not a Boolean"));
        return fallback;
    }
    return value->toBool();
}

std::optional<qint64> RecordJsonReader::optionalInteger(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    const double number = value->toDouble();
    if (!value->isDouble() || !std::isfinite(number) || std::trunc(number) != number
        || std::fabs(number) > 9007199254740992.0) {
        fail(key, QStringLiteral("is not an integer"));
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

QStringList RecordJsonReader::stringListOrEmpty(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return {};
    if (!value->isArray()) {
        fail(key, QStringLiteral("is not a list"));
        return {};
    }
    QStringList list;
    const QJsonArray array = value->toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isString()) {
            fail(key, QStringLiteral("holds an entry that is not text"));
            return {};
        }
        list.append(element.toString());
    }
    return list;
}

std::optional<QJsonObject> RecordJsonReader::optionalObject(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        fail(key, QStringLiteral("is not an object"));
        return std::nullopt;
    }
    return value->toObject();
}

QJsonObject RecordJsonReader::requiredObject(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return {};
    }
    return optionalObject(key).value_or(QJsonObject());
}

QJsonArray RecordJsonReader::requiredArray(const QString &key)
{
    const auto value = present(key);
    if (!value) {
        fail(key, QStringLiteral("is missing"));
        return {};
    }
    if (!value->isArray()) {
        fail(key, QStringLiteral("is not a list"));
        return {};
    }
    return value->toArray();
}

std::optional<bool> RecordJsonReader::optionalBool(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isBool()) {
        fail(key, QStringLiteral("is not a Boolean"));
        return std::nullopt;
    }
    return value->toBool();
}

bool RecordJsonReader::requiredBool(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return false;
    }
    return optionalBool(key).value_or(false);
}

std::optional<double> RecordJsonReader::optionalDouble(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble()) {
        fail(key, QStringLiteral("is not a number"));
        return std::nullopt;
    }
    return value->toDouble();
}

double RecordJsonReader::requiredDouble(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return 0;
    }
    return optionalDouble(key).value_or(0);
}
