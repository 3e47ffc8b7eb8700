/*
 * Turns a text format into a byte payload and back. A payload is the signature, a 16-bit version,
 * the 32-bit format type and then the properties as ArchiveWriter lays them out, so both
 * directions have to keep this order and pass the same list of excluded properties.
 */
#include "NoteEditorTypingAttributesCodec.h"

#include "ArchiveStream.h"

namespace {

const QByteArray magic = QByteArrayLiteral("QSTA");
constexpr quint16 version = 1;

// Object links belong to one document's object table and mean nothing in another.
const QList<int> documentBound = {QTextFormat::ObjectIndex, QTextFormat::ObjectType};

bool knownType(int type)
{
    return type == QTextFormat::CharFormat || type == QTextFormat::BlockFormat || type == QTextFormat::ListFormat
        || type == QTextFormat::FrameFormat;
}

} // namespace

namespace NoteEditorTypingAttributesCodec {

std::optional<QByteArray> archive(const QTextFormat &attributes)
{
    if (!knownType(attributes.type()))
        return std::nullopt;
    ArchiveWriter out;
    out.raw(magic);
    out.u16(version);
    out.i32(attributes.type());
    // A header with no properties behind it is not worth keeping, so it is dropped here.
    if (out.formatProperties(attributes, documentBound) == 0)
        return std::nullopt;
    return out.data();
}

bool looksLikePayload(const QByteArray &payload)
{
    return payload.startsWith(magic);
}

std::optional<QTextFormat> unarchive(const QByteArray &payload)
{
    ArchiveReader in(payload);
    if (!in.expect(magic) || in.u16() != version)
        return std::nullopt;
    const qint32 type = in.i32();
    // The type comes from the bytes, so it is checked before a format is built from it.
    if (!in.ok() || !knownType(type))
        return std::nullopt;
    QTextFormat format(type);
    if (!in.formatProperties(format, documentBound) || !in.atEnd())
        return std::nullopt;
    return format;
}

} // namespace NoteEditorTypingAttributesCodec
