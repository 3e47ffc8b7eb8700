/*
 * Turns a note's version number and archive bytes into a small JSON object and back. toJson()
 * builds the text in one buffer, with the archive as Base64 inside it. fromJson() looks the two
 * keys up by name, so their order does not matter, and returns nothing if either is missing, of
 * the wrong type or out of range.
 */
#include "RichNoteContentPayload.h"

#include "Platform/JsonCodec.h"

#include <cmath>

namespace {

// Base64 (RFC 4648, with padding) written straight into `out`: payloads are
// rebuilt on every autosave, and a separate encoded copy of a note with
// pictures costs megabytes of copying.
void appendBase64(QByteArray &out, const QByteArray &data)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto *in = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    const qsizetype start = out.size();
    out.resize(start + (size + 2) / 3 * 4);
    // Taken after the resize, which may move the buffer.
    char *o = out.data() + start;
    qsizetype i = 0;
    for (; i + 2 < size; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *o++ = alphabet[(v >> 18) & 63];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = alphabet[(v >> 6) & 63];
        *o++ = alphabet[v & 63];
    }
    // One or two bytes are left over: the single byte 0x4D becomes TQ==, while two bytes give
    // three characters and one =.
    if (i < size) {
        const quint32 v = (quint32(in[i]) << 16) | (i + 1 < size ? quint32(in[i + 1]) << 8 : 0);
        *o++ = alphabet[(v >> 18) & 63];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = i + 1 < size ? alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

} // namespace

QByteArray RichNoteContentPayload::toJson() const
{
    // Written by hand to keep the declared key order; Base64 needs no escaping.
    const QByteArray head = "{\"version\":" + QByteArray::number(version) + ",\"archiveData\":\"";
    QByteArray json;
    // The exact final length, the last 2 being the closing quote and brace, so the appends below
    // fit without reallocating.
    json.reserve(head.size() + (archiveData.size() + 2) / 3 * 4 + 2);
    json += head;
    appendBase64(json, archiveData);
    json += "\"}";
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
    // JSON numbers arrive as doubles. 1.5 is refused, and so is a size above 9.0e15, which lies
    // just under 2^53, so the cast at the end is exact.
    const double number = version.toDouble();
    if (number != std::trunc(number) || std::abs(number) > 9.0e15)
        return std::nullopt;
    auto data = JsonCodec::decodeBase64Strict(archive.toString());
    if (!data)
        return std::nullopt;
    return RichNoteContentPayload{static_cast<qint64>(number), std::move(*data)};
}
