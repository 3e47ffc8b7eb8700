#include "RichNoteContentPayload.h"

#include "Base64Stream.h"

#include "Platform/JsonCodec.h"

#include <array>
#include <cmath>

QByteArray RichNoteContentPayload::jsonHead(qint64 version)
{
    // Written by hand to keep the declared key order; Base64 needs no escaping.
    return "{\"version\":" + QByteArray::number(version) + ",\"archiveData\":\"";
}

QByteArray RichNoteContentPayload::toJson() const
{
    const QByteArray head = jsonHead(version);
    QByteArray json;
    json.reserve(head.size() + (archiveData.size() + 2) / 3 * 4 + 2);
    json += head;
    Base64Stream::append(json, archiveData);
    json += jsonTail;
    return json;
}

namespace {

// Base64 exactly as Base64Stream writes it (padded, no stray bits), one table
// look-up per character; null for anything else, which Qt's decoder then
// judges. Showing a long note with pictures decodes megabytes of it.
std::optional<QByteArray> decodeCanonicalBase64(QByteArrayView text)
{
    static constexpr std::array<qint8, 256> values = [] {
        std::array<qint8, 256> table{};
        table.fill(-1);
        for (int i = 0; i < 64; ++i)
            table[static_cast<unsigned char>(Base64Stream::alphabet[i])] = static_cast<qint8>(i);
        return table;
    }();
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype padding = size == 0 ? 0 : in[size - 1] != '=' ? 0 : in[size - 2] != '=' ? 1 : 2;
    QByteArray out(size / 4 * 3 - padding, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    // Whole groups; a group holding padding is the last one, read below.
    const qsizetype whole = padding ? size - 4 : size;
    for (qsizetype i = 0; i < whole; i += 4) {
        const qint8 a = values[in[i]], b = values[in[i + 1]], c = values[in[i + 2]], d = values[in[i + 3]];
        if ((a | b | c | d) < 0)
            return std::nullopt;
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | quint32(d);
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    if (padding) {
        const qint8 a = values[in[size - 4]], b = values[in[size - 3]];
        const qint8 c = padding == 1 ? values[in[size - 2]] : 0;
        if ((a | b | c) < 0)
            return std::nullopt;
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
        // Bits past the last byte must be zero, as an encoder writes them.
        if (v & (padding == 1 ? 0xffu : 0xffffu))
            return std::nullopt;
        *o++ = static_cast<unsigned char>(v >> 16);
        if (padding == 1)
            *o++ = static_cast<unsigned char>(v >> 8);
    }
    return out;
}

// The payload exactly as toJson() writes it, read without building a JSON
// tree and a UTF-16 copy of the Base64 text; anything else is left to the
// JSON parser. Gives the same answer the parser would for what it accepts.
std::optional<std::optional<RichNoteContentPayload>> fromCompactJson(const QByteArray &json)
{
    static constexpr QByteArrayView head = "{\"version\":";
    static constexpr QByteArrayView middle = ",\"archiveData\":\"";
    static constexpr QByteArrayView tail = "\"}";
    const QByteArrayView text(json);
    if (!text.startsWith(head) || !text.endsWith(tail))
        return std::nullopt;
    qsizetype at = head.size();
    qsizetype digits = 0;
    while (at + digits < text.size() && text.at(at + digits) >= '0' && text.at(at + digits) <= '9')
        ++digits;
    // No sign, no leading zero, no fraction, well inside the exact integers.
    if (digits == 0 || digits > 15 || (digits > 1 && text.at(at) == '0'))
        return std::nullopt;
    const qint64 version = json.mid(at, digits).toLongLong();
    at += digits;
    if (at + middle.size() > text.size() || text.sliced(at, middle.size()) != middle)
        return std::nullopt;
    at += middle.size();
    const qsizetype length = text.size() - tail.size() - at;
    if (length < 0)
        return std::nullopt;
    const QByteArray base64 = QByteArray::fromRawData(json.constData() + at, length);
    // A quote or an escape belongs to the parser.
    if (base64.contains('"') || base64.contains('\\'))
        return std::nullopt;
    if (std::optional<QByteArray> canonical = decodeCanonicalBase64(base64))
        return std::optional<RichNoteContentPayload>(RichNoteContentPayload{version, std::move(*canonical)});
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::optional<RichNoteContentPayload>();
    return std::optional<RichNoteContentPayload>(RichNoteContentPayload{version, std::move(decoded.decoded)});
}

} // namespace

std::optional<RichNoteContentPayload> RichNoteContentPayload::fromJson(const QByteArray &json)
{
    if (auto compact = fromCompactJson(json))
        return std::move(*compact);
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
