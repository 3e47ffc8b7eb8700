#pragma once

#include <QByteArray>
#include <QByteArrayView>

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

    void write(QByteArrayView data);
    // `encodings` keeps the Base64 of `data`'s whole groups for each of the
    // three offsets a piece can start at within a group; an empty one is
    // made when first needed. The caller clears them when `data` changes.
    void write(const QByteArray &data, QByteArray (&encodings)[3]);
    // Writes the last group, padded; returns the end of what was written.
    // Nothing may be written after it.
    char *finish();

private:
    void fillGroup(QByteArrayView &data);

    char *m_out;
    unsigned char m_group[3] = {};
    int m_grouped = 0;
};
