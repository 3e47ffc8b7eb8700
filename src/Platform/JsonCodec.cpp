/*
 * Converts between in-memory values and their stored text or number forms. Parsers report bad
 * input as an absent value, and the field readers build on them: each checks the JSON type first,
 * then hands the content to the matching parser, so a wrong type and a malformed value look the
 * same to a caller. Dates read from text or seconds pass through one shared range, which keeps
 * them writable. The only state is a set of constants that never change once built.
 */
#include "JsonCodec.h"

#include <QJsonArray>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace JsonCodec {

namespace {
const QDateTime &referenceDate()
{
    // Built on first use, which C++ makes safe across threads and independent of the order in
    // which other statics are set up.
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

// An invalid date passes through unchanged, so callers must still check for it. The comparison is
// made in UTC because an offset can push a date over the edge: 9999-12-31T23:30 at -01:00 is
// already year 10000 in UTC and is held to 9999-12-31T23:59:59Z.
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
    // Milliseconds are cut, not rounded: 12:30:05.900 becomes 12:30:05.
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
    // Text without a zone parses as local time. Changing the spec relabels the clock time without
    // shifting it, so 2024-05-01T10:00:00 means 10:00 UTC on every machine, whatever its time
    // zone.
    if (date.timeSpec() == Qt::LocalTime && !text.endsWith(QLatin1Char('Z')))
        date.setTimeSpec(Qt::UTC);
    return representableDate(date);
}

double referenceSeconds(const QDateTime &date)
{
    // Dates before 2001 give negative numbers, and the fraction carries milliseconds: 1.5 is one
    // and a half seconds past the reference. An invalid date gives 0, because msecsTo() returns 0
    // for it.
    return static_cast<double>(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    // Must come before the clamp, which would let NaN through to the integer conversion.
    if (!std::isfinite(seconds))
        return {};
    // Held to the representable years before any integer conversion can overflow.
    static const double earliest = referenceSeconds(earliestDate());
    static const double latest = referenceSeconds(latestDate());
    const double held = std::clamp(seconds, earliest, latest);
    // Rounded because a product that lands just below a whole millisecond would lose one if it
    // were cut.
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(held * 1000.0)));
}

namespace {
// Written digit by digit: a store's whole save and the binder layout write
// an id per note, and toString() then toUpper() made two strings for each.
template <typename Character>
void writeUuid(Character *out, const QUuid &id)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // Writes a fixed number of hex digits, highest first, so leading zeros stay: 0x0F with a count
    // of 4 gives 000F. The pointer is captured by reference, so each call continues where the last
    // one stopped.
    const auto put = [&out](unsigned value, int count) {
        for (int shift = (count - 1) * 4; shift >= 0; shift -= 4)
            *out++ = Character(digits[(value >> shift) & 0xF]);
    };
    const auto dash = [&out] { *out++ = Character('-'); };
    put(id.data1, 8);
    dash();
    put(id.data2, 4);
    dash();
    put(id.data3, 4);
    dash();
    // The first two bytes of data4 form the fourth group and the other six the fifth.
    put(id.data4[0], 2);
    put(id.data4[1], 2);
    dash();
    for (int i = 2; i < 8; ++i)
        put(id.data4[i], 2);
}
// 32 digits and 4 dashes. It must match what writeUuid() writes, since both callers size their
// buffers by it and nothing checks the bounds.
constexpr qsizetype uuidLength = 36;
} // namespace

QString uuidString(const QUuid &id)
{
    // The characters can start uninitialized because writeUuid() fills all 36.
    QString text(uuidLength, Qt::Uninitialized);
    writeUuid(reinterpret_cast<char16_t *>(text.data()), id);
    return text;
}

void appendUuid(QByteArray &bytes, const QUuid &id)
{
    // Kept as an offset, not a pointer, since growing the array may move its bytes.
    const qsizetype at = bytes.size();
    bytes.resize(at + uuidLength);
    writeUuid(bytes.data() + at, id);
}

namespace {
// Stores parse two ids per note row, so the one form they hold is read by
// hand; any other length or character (non-ASCII included) is refused.
struct HexDigits {
    // Explicitly signed, because plain char is unsigned on some platforms and the -1 for "no
    // digit" would be lost.
    signed char value[256];
    constexpr HexDigits() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }
};
constexpr HexDigits hexDigits;

template <typename Char>
std::optional<QUuid> parseCanonicalUuid(const Char *text, qsizetype size)
{
    // The size is tested first, so the dash positions are never read past the end of a shorter
    // text.
    if (size != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    // Where the two digits of each byte start, stepping over the dashes: byte 3 is at 6, and byte
    // 4 at 9 because 8 holds a dash.
    constexpr int firstDigits[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    uchar bytes[16];
    for (int i = 0; i < 16; ++i) {
        const auto high = char32_t(text[firstDigits[i]]);
        const auto low = char32_t(text[firstDigits[i] + 1]);
        // The bound keeps wide characters out of the table. U+0141 must be refused here, not
        // shortened to 0x41, which is the letter A.
        const int h = high < 256 ? hexDigits.value[high] : -1;
        const int l = low < 256 ? hexDigits.value[low] : -1;
        // Digits are 0 to 15, so the combined value is negative only when at least one of them is
        // -1.
        if ((h | l) < 0)
            return std::nullopt;
        // The digits 3 and F give 3 * 16 + 15 = 63.
        bytes[i] = uchar(h << 4 | l);
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}
} // namespace

std::optional<QUuid> parseUuid(const QString &text)
{
    return parseCanonicalUuid(text.utf16(), text.size());
}

std::optional<QUuid> parseUuidUtf8(QByteArrayView utf8)
{
    // A non-ASCII character takes more than one byte and fails as a character anyway.
    return parseCanonicalUuid(reinterpret_cast<const uchar *>(utf8.data()), utf8.size());
}

std::optional<QByteArray> decodeBase64Strict(const QString &text)
{
    // One bad character fails the whole text, so no partly decoded bytes come back. Empty text
    // decodes to an empty array, which is present, not absent.
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

std::optional<QString> stringField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // Without this test toString() would turn a missing or mistyped field into an empty string,
    // and a caller could not tell it from one stored empty.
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
    // JSON has one number type here, so whole numbers pass as well.
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<QUuid> uuidField(const QJsonObject &object, const QString &key)
{
    auto text = stringField(object, key);
    // Absent either way: when the field is no string and when the string is no UUID.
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
    // An invalid date is how the conversion reports failure; it becomes absent here to match the
    // other field readers.
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

std::optional<QByteArray> base64Field(const QJsonObject &object, const QString &key)
{
    auto text = stringField(object, key);
    return text ? decodeBase64Strict(*text) : std::nullopt;
}

} // namespace JsonCodec
