#include "RichNoteContentPayload.h"

#include "Base64Stream.h"

#include "Platform/JsonCodec.h"

#include <algorithm>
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

// Base64 exactly as Base64Stream writes it (padded, no stray bits); null for
// anything else, which Qt's decoder then judges. Showing a long note with
// pictures decodes megabytes of it: each group of four characters is four
// look-ups into tables that hold each character's six bits already in place,
// and a character outside the alphabet sets a bit past the group's 24, looked
// at once a block.
std::optional<QByteArray> decodeCanonicalBase64(QByteArrayView text)
{
    static constexpr quint32 outside = 1u << 24;
    static constexpr auto tables = [] {
        std::array<std::array<quint32, 256>, 4> placed{};
        for (std::array<quint32, 256> &table : placed)
            table.fill(outside);
        for (quint32 i = 0; i < 64; ++i) {
            const auto character = static_cast<unsigned char>(Base64Stream::alphabet[i]);
            for (int position = 0; position < 4; ++position)
                placed[std::size_t(position)][character] = i << (18 - 6 * position);
        }
        return placed;
    }();
    const auto group = [](const unsigned char *in) {
        return tables[0][in[0]] | tables[1][in[1]] | tables[2][in[2]] | tables[3][in[3]];
    };
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype padding = size == 0 ? 0 : in[size - 1] != '=' ? 0 : in[size - 2] != '=' ? 1 : 2;
    QByteArray out(size / 4 * 3 - padding, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    // Whole groups; a group holding padding is the last one, read below.
    const qsizetype whole = padding ? size - 4 : size;
    constexpr qsizetype block = 1024;
    for (qsizetype start = 0; start < whole; start += block) {
        const qsizetype stop = std::min(start + block, whole);
        quint32 seen = 0;
        for (qsizetype i = start; i < stop; i += 4) {
            const quint32 v = group(in + i);
            seen |= v;
            *o++ = static_cast<unsigned char>(v >> 16);
            *o++ = static_cast<unsigned char>(v >> 8);
            *o++ = static_cast<unsigned char>(v);
        }
        if (seen & ~0xffffffu)
            return std::nullopt;
    }
    if (padding) {
        // 'A' stands for nothing: its six bits are zero.
        const unsigned char last[4] = {in[size - 4], in[size - 3],
                                       padding == 1 ? in[size - 2] : static_cast<unsigned char>('A'), 'A'};
        const quint32 v = group(last);
        // Bits past the last byte must be zero, as an encoder writes them.
        if ((v & ~0xffffffu) || (v & (padding == 1 ? 0xffu : 0xffffu)))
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
