/*
 * Encodes bytes given in pieces as one Base64 text, holding back in m_group the one or two bytes
 * that do not yet fill a group of three. Both write() forms complete the held group first, then
 * encode whole groups, then hold the rest for the next write or finish(). Output goes straight
 * into the caller's buffer or, with m_pieces set, into m_fresh, with m_spans noting its order
 * among the shared encodings. In that mode m_pieces gets nothing before finish().
 */
#include "Base64Stream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char *alphabet = Base64Stream::alphabet;

// Whole groups only: `size` is a multiple of three. Returns the end.
char *encodeGroups(char *o, const char *data, qsizetype size)
{
    const auto *in = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype i = 0; i < size; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *o++ = alphabet[(v >> 18) & 63];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = alphabet[(v >> 6) & 63];
        *o++ = alphabet[v & 63];
    }
    return o;
}

} // namespace

void Base64Stream::append(QByteArray &out, QByteArrayView data)
{
    const qsizetype start = out.size();
    // Sized in full before the stream takes its pointer, since a later resize could move the
    // buffer: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.resize(start + encodedSize(data.size()));
    Base64Stream stream(out.data() + start);
    stream.write(data);
    stream.finish();
}

// Completes a group begun by an earlier piece from the start of `data`.
void Base64Stream::fillGroup(QByteArrayView &data)
{
    while (m_grouped > 0 && m_grouped < 3 && !data.isEmpty()) {
        m_group[m_grouped++] = static_cast<unsigned char>(data.front());
        data = data.sliced(1);
    }
    if (m_grouped == 3) {
        makeRoom(4);
        m_out = encodeGroups(m_out, reinterpret_cast<const char *>(m_group), 3);
        m_grouped = 0;
    }
}

void Base64Stream::write(QByteArrayView data)
{
    fillGroup(data);
    // Bytes still held here mean that `data` ran out before the group was full.
    if (m_grouped > 0)
        return;
    const qsizetype whole = data.size() / 3 * 3;
    makeRoom(whole / 3 * 4);
    m_out = encodeGroups(m_out, data.data(), whole);
    for (qsizetype i = whole; i < data.size(); ++i)
        m_group[m_grouped++] = static_cast<unsigned char>(data[i]);
}

void Base64Stream::write(const QByteArray &data, QByteArray (&encodings)[3])
{
    QByteArrayView rest(data);
    fillGroup(rest);
    if (m_grouped > 0)
        return;
    // The bytes fillGroup() took: 0 with none held, 1 with two held, 2 with one held. Groups fall
    // differently for each, hence an encoding apiece.
    const qsizetype offset = data.size() - rest.size();
    const qsizetype whole = rest.size() / 3 * 3;
    QByteArray &encoding = encodings[offset];
    if (encoding.isNull()) {
        encoding = QByteArray(whole / 3 * 4, Qt::Uninitialized);
        encodeGroups(encoding.data(), rest.data(), whole);
    }
    if (m_pieces) {
        // Ends the stretch of own output here so the encoding follows it in order; the span's own
        // reference keeps those bytes if the caller clears `encodings`.
        const qsizetype used = freshUsed();
        m_spans.push_back({QByteArray(), m_spanFrom, used - m_spanFrom});
        m_spans.push_back({encoding, 0, encoding.size()});
        m_spanFrom = used;
    } else {
        std::memcpy(m_out, encoding.constData(), size_t(encoding.size()));
        m_out += encoding.size();
    }
    for (qsizetype i = whole; i < rest.size(); ++i)
        m_group[m_grouped++] = static_cast<unsigned char>(rest[i]);
}

void Base64Stream::makeRoom(qsizetype size)
{
    if (!m_pieces)
        return;
    // Measured before the resize, which may move the buffer and leave m_out pointing into the old
    // one. Spans hold offsets for the same reason.
    const qsizetype used = freshUsed();
    if (used + size > m_fresh.size())
        m_fresh.resize(std::max(used + size, m_fresh.size() * 2));
    m_out = m_fresh.data() + used;
}

char *Base64Stream::finish()
{
    if (m_grouped > 0) {
        makeRoom(4);
        // Missing bytes count as zero bits: "M" alone gives "TQ==", "Ma" gives "TWE=".
        const quint32 v = (quint32(m_group[0]) << 16) | (m_grouped > 1 ? quint32(m_group[1]) << 8 : 0);
        *m_out++ = alphabet[(v >> 18) & 63];
        *m_out++ = alphabet[(v >> 12) & 63];
        *m_out++ = m_grouped > 1 ? alphabet[(v >> 6) & 63] : '=';
        *m_out++ = '=';
        m_grouped = 0;
    }
    if (!m_pieces)
        return m_out;
    const qsizetype used = freshUsed();
    m_fresh.truncate(used);
    m_spans.push_back({QByteArray(), m_spanFrom, used - m_spanFrom});
    m_pieces->reserve(m_spans.size());
    for (const Span &span : m_spans)
        m_pieces->append(span.shared.isNull() ? m_fresh : span.shared, span.from, span.size);
    m_spans.clear();
    return nullptr;
}
