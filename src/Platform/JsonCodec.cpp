#include "JsonCodec.h"

#include <QJsonArray>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace JsonCodec {

namespace {
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

const QDateTime &earliestDate()
{
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

const QDateTime &latestDate()
{
    static const QDateTime date(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    return date;
}
} // namespace

QDateTime representableDate(const QDateTime &date)
{
    if (!date.isValid())
        return date;
    const QDateTime utc = date.toUTC();
    if (utc < earliestDate())
        return earliestDate();
    if (utc > latestDate())
        return latestDate();
    return utc;
}

QByteArray prettyBytes(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Indented); }
QByteArray prettyBytes(const QJsonArray &array) { return QJsonDocument(array).toJson(QJsonDocument::Indented); }
QByteArray compactBytes(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
QByteArray compactBytes(const QJsonArray &array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

std::optional<QJsonDocument> parseDocument(const QByteArray &data)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    return document;
}

std::optional<QJsonObject> parseObject(const QByteArray &data)
{
    auto document = parseDocument(data);
    if (!document || !document->isObject())
        return std::nullopt;
    return document->object();
}

std::optional<QJsonArray> parseArray(const QByteArray &data)
{
    auto document = parseDocument(data);
    if (!document || !document->isArray())
        return std::nullopt;
    return document->array();
}

QString iso8601String(const QDateTime &date)
{
    QDateTime utc = date.isValid() ? representableDate(date) : referenceDate();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

std::optional<QDateTime> parseIso8601(const QString &text)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    if (date.timeSpec() == Qt::LocalTime && !text.endsWith(QLatin1Char('Z')))
        date.setTimeSpec(Qt::UTC);
    return representableDate(date);
}

double referenceSeconds(const QDateTime &date)
{
    return static_cast<double>(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return {};
    // Held to the representable years before any integer conversion can overflow.
    const double earliest = referenceSeconds(earliestDate());
    const double latest = referenceSeconds(latestDate());
    const double held = std::clamp(seconds, earliest, latest);
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(held * 1000.0)));
}

QString uuidString(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUuid> parseUuid(const QString &text)
{
    // Checked by hand: stores parse two ids per note row, and this runs for each.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(QStringView(text));
}

std::optional<QByteArray> decodeBase64Strict(const QString &text)
{
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

std::optional<QString> stringField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<double> doubleField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<QUuid> uuidField(const QJsonObject &object, const QString &key)
{
    auto text = stringField(object, key);
    return text ? parseUuid(*text) : std::nullopt;
}

std::optional<QDateTime> isoDateField(const QJsonObject &object, const QString &key)
{
    auto text = stringField(object, key);
    return text ? parseIso8601(*text) : std::nullopt;
}

std::optional<QDateTime> referenceDateField(const QJsonObject &object, const QString &key)
{
    auto seconds = doubleField(object, key);
    if (!seconds)
        return std::nullopt;
    QDateTime date = dateFromReferenceSeconds(*seconds);
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

std::optional<QByteArray> base64Field(const QJsonObject &object, const QString &key)
{
    auto text = stringField(object, key);
    return text ? decodeBase64Strict(*text) : std::nullopt;
}

} // namespace JsonCodec
