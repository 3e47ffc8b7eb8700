/*
 * Joins a text's shared pieces into whole buffers, encoding a bare archive into its JSON payload
 * on the way, and reports their size beforehand.
 */
#include "RichTextPieces.h"

#include "Base64Stream.h"
#include "RichNoteContentPayload.h"

#include <algorithm>

namespace {

QByteArray payloadOf(const SharedPieces<QByteArray> &archive)
{
    const QByteArray head = RichNoteContentPayload::jsonHead(1);
    // The array's size counts its closing zero, which must not be written.
    const qsizetype tail = qsizetype(sizeof RichNoteContentPayload::jsonTail) - 1;
    // Sized exactly, as nothing fills gaps later: a 4-byte archive takes 28 + 8 + 2 bytes.
    QByteArray payload(head.size() + Base64Stream::encodedSize(archive.size()) + tail, Qt::Uninitialized);
    char *out = std::copy(head.cbegin(), head.cend(), payload.data());
    Base64Stream stream(out);
    archive.forEachPiece([&stream](const QByteArray &buffer, qsizetype from, qsizetype size) {
        stream.write(QByteArrayView(buffer).sliced(from, size));
    });
    out = stream.finish();
    std::copy_n(RichNoteContentPayload::jsonTail, tail, out);
    return payload;
}

} // namespace

void RichTextPieces::joinInto(QString &wholePlainText, std::optional<QByteArray> &wholeRtf,
                              std::optional<QByteArray> &wholePayload) const
{
    wholePlainText = plainText.joined();
    wholeRtf = joined(rtf);
    // A ready payload wins over the archive; with neither, the result is absent.
    wholePayload = payload ? joined(payload) : archive ? std::optional<QByteArray>(payloadOf(*archive)) : std::nullopt;
}

qint64 RichTextPieces::size() const
{
    return plainText.size() * qint64(sizeof(QChar)) + (rtf ? rtf->size() : 0) + (payload ? payload->size() : 0)
        + (archive ? Base64Stream::encodedSize(archive->size()) : 0);
}
