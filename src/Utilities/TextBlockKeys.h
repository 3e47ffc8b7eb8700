#pragma once

#include <QObject>
#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

class QTextDocument;

// A key per paragraph (block) of a document, renewed whenever anything the
// paragraph is made of may have changed: its text, its formats, its list, or
// the separator before it (whose format is the paragraph's own character
// format). Encoders keep what they made of a paragraph under its key and
// redo only paragraphs with new keys. Kept from the document's change
// reports; a change Qt does not report (one made from inside another change
// report, or any change to a document without a layout) renews every key.
// Main thread only.
class TextBlockKeys final : public QObject {
    Q_OBJECT
public:
    // The document's keys, made on first use as a child of the document.
    static TextBlockKeys *of(QTextDocument *document);

    // One key per block, in document order. A key is never given twice.
    const std::vector<quint64> &keys();
    // Every key given so far is at most this.
    quint64 lastKey() const { return m_nextKey - 1; }

private:
    explicit TextBlockKeys(QTextDocument *document);
    void contentsChange(int from, int removed, int added);
    void contentsChanged();
    void renewAll();

    QTextDocument *m_document;
    std::vector<quint64> m_keys;
    quint64 m_nextKey = 1;
    int m_length = 0;
    int m_revision = 0;
    bool m_changeReported = false;
};

// What an encoder made of each block at its previous pass, found again by
// the block's key. Blocks that stay keep their order, so a pass reads the
// previous pass's chunks front to back, once.
template <typename Chunk>
class BlockChunkCache {
public:
    // Starts a pass; `lastKey` is TextBlockKeys::lastKey() now.
    void beginPass(quint64 lastKey, std::size_t blockCount)
    {
        m_previous.swap(m_current);
        m_current.clear();
        m_current.reserve(blockCount);
        m_cursor = 0;
        m_lastKeyBefore = m_lastKeyNow;
        m_lastKeyNow = lastKey;
    }
    // Drops every chunk.
    void clear()
    {
        m_previous.clear();
        m_current.clear();
        m_lastKeyNow = 0;
    }
    // The chunk the previous pass kept for `key`, now kept by this pass; a
    // new, empty chunk for a key it did not see. A chunk stays where it is
    // while it is kept.
    Chunk &take(quint64 key)
    {
        if (key <= m_lastKeyBefore) {
            for (std::size_t at = m_cursor; at < m_previous.size(); ++at) {
                if (m_previous[at].first == key) {
                    m_cursor = at + 1;
                    m_current.emplace_back(key, std::move(m_previous[at].second));
                    return *m_current.back().second;
                }
            }
        }
        m_current.emplace_back(key, std::make_unique<Chunk>());
        return *m_current.back().second;
    }
    // The chunks of this pass, in the order they were taken.
    const std::vector<std::pair<quint64, std::unique_ptr<Chunk>>> &current() const { return m_current; }

private:
    std::vector<std::pair<quint64, std::unique_ptr<Chunk>>> m_previous;
    std::vector<std::pair<quint64, std::unique_ptr<Chunk>>> m_current;
    std::size_t m_cursor = 0;
    quint64 m_lastKeyBefore = 0;
    quint64 m_lastKeyNow = 0;
};
