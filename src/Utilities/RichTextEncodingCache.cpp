/*
 * Produces a document's plain text, RTF and archive payload without redoing unchanged paragraphs
 * each time. One cache object belongs to each QTextDocument, and of() finds it again or makes it.
 * Its three chunk caches work from the same TextBlockKeys, so a paragraph is known by one key in
 * each format. The static plainText() stands apart: it reads the whole document afresh and touches
 * no cache.
 */
#include "RichTextEncodingCache.h"

#include "AttachmentManager.h"
#include "TextBlockKeys.h"
#include "TextDocumentArchive.h"

#include "Platform/MainThread.h"
#include "Rtf/RtfWriter.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// Works in place and swaps one character for one, so lengths and positions stay as they were.
void mapEditorCharacters(QChar *c, qsizetype length)
{
    for (QChar *end = c + length; c != end; ++c) {
        switch (c->unicode()) {
        case 0xFFFC:
            *c = u' ';
            break;
        case 0x2028:
        case 0x2029:
        case 0xFDD0: // a table or frame begins
        case 0xFDD1: // and ends
            *c = u'\n';
            break;
        default:
            break;
        }
    }
}

} // namespace

struct RichTextEncodingCache::PlainChunks : BlockChunkCache<PlainChunk> {};

RichTextEncodingCache *RichTextEncodingCache::of(QTextDocument *document)
{
    assertMainThread();
    // The cache is a QObject child of its document, so this search is the whole registry and the
    // cache goes away with the document.
    if (auto *cache = document->findChild<RichTextEncodingCache *>(QString(), Qt::FindDirectChildrenOnly))
        return cache;
    return new RichTextEncodingCache(document);
}

RichTextEncodingCache::RichTextEncodingCache(QTextDocument *document)
    : QObject(document)
    , m_document(document)
    , m_keys(TextBlockKeys::of(document))
    , m_plain(std::make_unique<PlainChunks>())
    , m_rtf(std::make_unique<RtfWriter::BlockCache>(m_keys))
    , m_archive(std::make_unique<TextDocumentArchive::BlockCache>(m_keys))
{
}

RichTextEncodingCache::~RichTextEncodingCache() = default;

// Blocks are separated by one character each (a paragraph separator or a
// frame edge), and each becomes a line feed, so the text is the blocks' own
// texts joined by line feeds.
QString RichTextEncodingCache::plainText()
{
    assertMainThread();
    const std::vector<quint64> &keys = m_keys->keys();
    m_plain->beginPass(m_keys->lastKey(), keys.size());
    qsizetype size = 0;
    std::size_t at = 0;
    for (QTextBlock block = m_document->begin(); block.isValid() && at < keys.size(); block = block.next(), ++at) {
        PlainChunk &chunk = m_plain->take(keys[at]);
        // Text is fetched and mapped only for a chunk not yet made; a kept one is used as it is.
        if (!chunk.made) {
            chunk.text = block.text();
            mapEditorCharacters(chunk.text.data(), chunk.text.size());
            chunk.made = true;
        }
        size += chunk.text.size() + 1;
    }
    // Each block counted one line feed and the last needs none: "ab" and "c" give 3 + 2 - 1 = 4
    // for "ab\nc". The lower bound of 0 covers a pass without blocks.
    QString text(std::max<qsizetype>(size - 1, 0), Qt::Uninitialized);
    QChar *out = text.data();
    bool first = true;
    // The buffer is uninitialized and sized from the chunks taken above, so this loop has to write
    // those same chunks, in block order, to fill it exactly.
    for (const auto &[key, chunk] : m_plain->current()) {
        if (!first)
            *out++ = u'\n';
        first = false;
        std::copy(chunk.text.cbegin(), chunk.text.cend(), out);
        out += chunk.text.size();
    }
    return text;
}

std::optional<QByteArray> RichTextEncodingCache::rtf()
{
    assertMainThread();
    if (m_document->isEmpty())
        return std::nullopt;
    return m_rtf->write(*m_document);
}

std::optional<QByteArray> RichTextEncodingCache::payload()
{
    assertMainThread();
    return AttachmentManager::archivePayload(*m_document, *m_archive);
}

QString RichTextEncodingCache::plainText(const QTextDocument &document)
{
    QString plain = document.toRawText();
    mapEditorCharacters(plain.data(), plain.size());
    return plain;
}
