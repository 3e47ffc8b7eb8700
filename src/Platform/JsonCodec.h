#pragma once

#include "Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// The one place where JSON, dates, UUIDs and Base64 get their on-disk forms.
namespace JsonCodec {

// Keys come out sorted either way: QJsonObject keeps them ordered.
QByteArray prettyBytes(const QJsonObject &object);
QByteArray prettyBytes(const QJsonArray &array);
QByteArray compactBytes(const QJsonObject &object);
QByteArray compactBytes(const QJsonArray &array);

std::optional<QJsonObject> parseObject(const QByteArray &data);
std::optional<QJsonArray> parseArray(const QByteArray &data);
std::optional<QJsonDocument> parseDocument(const QByteArray &data);

// Every date a file holds lies in years 1 to 9999 in UTC, the range ISO 8601
// can write: readers hold a date outside it to its nearest end, so whatever
// is read can be written back.
QDateTime representableDate(const QDateTime &date);

// ISO 8601 in UTC, whole seconds, trailing "Z". Never empty: a date out of
// range is held to it, and an invalid date writes as 2001-01-01T00:00:00Z,
// the date referenceSeconds gives it.
QString iso8601String(const QDateTime &date);
// Accepts "Z", offsets and fractional seconds; absent when unparsable.
std::optional<QDateTime> parseIso8601(const QString &text);

// Seconds since 2001-01-01T00:00:00Z, the default date form of settings and workspace files.
double referenceSeconds(const QDateTime &date);
// Invalid for a number that is not finite.
QDateTime dateFromReferenceSeconds(double seconds);

// Upper case, no braces.
QString uuidString(const QUuid &id);
// The same appended as Latin-1 bytes.
void appendUuid(QByteArray &bytes, const QUuid &id);
// Exactly 36 characters in the 8-4-4-4-12 form, any case; braces are refused.
std::optional<QUuid> parseUuid(const QString &text);
// The same from UTF-8 text.
std::optional<QUuid> parseUuidUtf8(QByteArrayView utf8);

// Refuses any character outside the Base64 alphabet instead of skipping it.
std::optional<QByteArray> decodeBase64Strict(const QString &text);

// Lenient field readers: a missing, null or mistyped field gives absent.
std::optional<QString> stringField(const QJsonObject &object, const QString &key);
std::optional<bool> boolField(const QJsonObject &object, const QString &key);
std::optional<double> doubleField(const QJsonObject &object, const QString &key);
std::optional<QUuid> uuidField(const QJsonObject &object, const QString &key);
std::optional<QDateTime> isoDateField(const QJsonObject &object, const QString &key);
std::optional<QDateTime> referenceDateField(const QJsonObject &object, const QString &key);
std::optional<QByteArray> base64Field(const QJsonObject &object, const QString &key);

} // namespace JsonCodec
