#pragma once

#include "SharedPieces.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Standard Base64 (RFC 4648, with padding) written straight into a buffer of
// the right size, from pieces given one after another, as if they were one
// piece. A piece that comes back unchanged from write to write can keep its
// own encoding, which is then copied instead of encoded again.
class Base64Stream {
public:
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    static constexpr qsizetype encodedSize(qsizetype size) { return (size + 2) / 3 * 4; }
    static void append(QByteArray &out, QByteArrayView data);

    // `out` has room for encodedSize() of everything that will be written.
    explicit Base64Stream(char *out)
        : m_out(out)
    {
    }
    // Into `pieces`, at finish(): what is encoded here goes into one buffer
    // of the stream's own, and a kept encoding (see below) is shared, not copied.
    explicit Base64Stream(SharedPieces<QByteArray> *pieces)
        : m_pieces(pieces)
    {
    }

    void write(QByteArrayView data);
    // `encodings` keeps the Base64 of `data`'s whole groups for each of the
    // three offsets a piece can start at within a group; an empty one is
    // made when first needed. The caller clears them when `data` changes.
    void write(const QByteArray &data, QByteArray (&encodings)[3]);
    // Writes the last group, padded; returns the end of what was written
    // (null when writing into pieces). Nothing may be written after it.
    char *finish();

private:
    void fillGroup(QByteArrayView &data);
    // Writing into pieces: room for `size` more bytes at m_out.
    void makeRoom(qsizetype size);
    qsizetype freshUsed() const { return m_fresh.isNull() ? 0 : m_out - m_fresh.constData(); }

    char *m_out = nullptr;
    unsigned char m_group[3] = {};
    int m_grouped = 0;

    // Writing into pieces: the stream's own output so far, and the spans of
    // it and the shared encodings, in order.
    struct Span {
        // Null for a span of the stream's own output.
        QByteArray shared;
        qsizetype from = 0;
        qsizetype size = 0;
    };
    SharedPieces<QByteArray> *m_pieces = nullptr;
    QByteArray m_fresh;
    qsizetype m_spanFrom = 0;
    std::vector<Span> m_spans;
};
