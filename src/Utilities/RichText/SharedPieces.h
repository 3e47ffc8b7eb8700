#pragma once

#include <QtGlobal>

#include <vector>

// A long text or byte string kept as slices of the implicitly shared buffers
// it was put together from, joined only when read. Handing a long note's
// encodings to another thread this way costs a reference count per piece
// instead of a copy of megabytes; a buffer written to later detaches from
// the copy held here, so what was handed over never changes. Any thread may
// join a value no thread is still appending to.
template <typename Buffer>
class SharedPieces {
public:
    SharedPieces() = default;
    explicit SharedPieces(const Buffer &whole) { append(whole); }

    void append(const Buffer &buffer) { append(buffer, 0, buffer.size()); }
    void append(const Buffer &buffer, qsizetype from, qsizetype size)
    {
        if (size <= 0)
            return;
        m_pieces.push_back({buffer, from, size});
        m_size += size;
    }
    void reserve(std::size_t pieces) { m_pieces.reserve(pieces); }

    qsizetype size() const { return m_size; }

    // Calls `f(buffer, from, size)` for each piece in order.
    template <typename F>
    void forEachPiece(F &&f) const
    {
        for (const Piece &piece : m_pieces)
            f(piece.buffer, piece.from, piece.size);
    }

    Buffer joined() const
    {
        // One piece covering its whole buffer is that buffer, shared.
        if (m_pieces.size() == 1 && m_pieces.front().from == 0 && m_pieces.front().size == m_pieces.front().buffer.size())
            return m_pieces.front().buffer;
        Buffer out;
        out.reserve(m_size);
        for (const Piece &piece : m_pieces)
            out.append(piece.buffer.constData() + piece.from, piece.size);
        return out;
    }

private:
    struct Piece {
        Buffer buffer;
        qsizetype from = 0;
        qsizetype size = 0;
    };
    std::vector<Piece> m_pieces;
    qsizetype m_size = 0;
};
