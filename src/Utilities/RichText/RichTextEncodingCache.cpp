#include "RichTextEncodingCache.h"

#include "DocumentArrival.h"

#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Text/TextBlockKeys.h"
#include "TextDocumentArchive.h"

#include "Platform/MainThread.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

namespace {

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

// A part of the readying leaves the rest of a frame to the paint after it.
constexpr qint64 readyingMilliseconds = 6;

} // namespace

// A run's text is its paragraphs' texts joined by line feeds, once made.
struct RichTextEncodingCache::PlainRun {
    bool made = false;
    QString text;
};
struct RichTextEncodingCache::PlainChunks : BlockRunCache<PlainChunk, PlainRun> {};

// A buffer kept from an earlier output that nothing else holds any more, to
// be written over: a new multi-megabyte buffer costs more in page faults
// than filling it. The output before last is usually free again by the
// next write (its record has been replaced), so two are kept.
template <typename Buffer>
Buffer &RichTextEncodingCache::spare(Buffer (&buffers)[2])
{
    for (Buffer &buffer : buffers) {
        if (buffer.isNull() || buffer.isDetached())
            return buffer;
    }
    buffers[0] = std::move(buffers[1]);
    buffers[1] = Buffer();
    return buffers[1];
}

RichTextEncodingCache *RichTextEncodingCache::of(QTextDocument *document)
{
    assertMainThread();
    // What is encoded is the whole text, never a part of it still arriving.
    DocumentArrival::complete(document);
    return made(document);
}

RichTextEncodingCache *RichTextEncodingCache::made(QTextDocument *document)
{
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
    , m_readying([this] {
        // A text still arriving is readied once it is in.
        if (DocumentArrival::of(m_document) || !prepare(QDeadlineTimer(readyingMilliseconds)))
            m_readying.start();
    })
{
}

RichTextEncodingCache::~RichTextEncodingCache() = default;

void RichTextEncodingCache::deleteInParts(std::unique_ptr<QTextDocument> document)
{
    assertMainThread();
    QTextDocument *going = document.release();
    RichTextEncodingCache *cache = going->findChild<RichTextEncodingCache *>(QString(), Qt::FindDirectChildrenOnly);
    if (!cache) {
        going->deleteLater();
        return;
    }
    cache->m_readying.stop();
    cache->m_going = std::make_unique<SliceTurn>([cache] { cache->letGoOfPart(); });
    cache->m_going->start();
}

void RichTextEncodingCache::letGoOfPart()
{
    if (m_plain) {
        m_plain.reset();
    } else if (m_rtf) {
        m_rtf.reset();
    } else if (m_archive) {
        m_archive.reset();
    } else if (!m_document->isEmpty()) {
        m_document->clear();
    } else {
        // This cache goes with it.
        m_document->deleteLater();
        return;
    }
    m_going->start();
}

void RichTextEncodingCache::readyInParts(QTextDocument *document)
{
    assertMainThread();
    made(document)->m_readying.start();
}

bool RichTextEncodingCache::isReadying()
{
    assertMainThread();
    // Readied already, or nothing to ready: the readying ends here.
    if (m_readying.isActive() && !DocumentArrival::of(m_document) && prepare(QDeadlineTimer(0)))
        m_readying.stop();
    return m_readying.isActive();
}

template <typename Run>
void RichTextEncodingCache::makeRun(Run &run) const
{
    qsizetype size = 0;
    for (std::size_t at = 0; at < run.chunks.size(); ++at) {
        PlainChunk &chunk = run.chunk(at);
        if (!chunk.made) {
            chunk.text = m_document->findBlockByNumber(int(run.first + at)).text();
            mapEditorCharacters(chunk.text.data(), chunk.text.size());
            chunk.made = true;
        }
        size += chunk.text.size() + 1;
    }
    run.data.text = joinedLines(run.chunks, size - 1, [](const std::unique_ptr<PlainChunk> &chunk) -> const QString & {
        return chunk->text;
    });
    run.data.made = true;
}

void RichTextEncodingCache::updatePlainChunks()
{
    // The keys first: reading them may renew them all.
    const std::vector<quint64> &keys = m_keys->keys();
    m_plain->beginPass(m_keys->lastKey(), keys);
    for (const auto &run : m_plain->runs()) {
        if (!run->data.made)
            makeRun(*run);
    }
    m_plain->passFinished(m_keys->lastKey());
}

bool RichTextEncodingCache::preparePlainChunks(const QDeadlineTimer &deadline)
{
    const std::vector<quint64> &keys = m_keys->keys();
    const quint64 lastKey = m_keys->lastKey();
    const PlainChunks::Readying readying = m_plain->resumeReadying(lastKey, keys);
    if (readying == PlainChunks::Readying::none)
        return true;
    const bool readied = m_plain->readyRuns(readying != PlainChunks::Readying::resumed, deadline, [this](PlainChunks::Run &run) {
        if (run.data.made)
            return false;
        makeRun(run);
        return true;
    });
    if (!readied)
        return false;
    m_plain->passFinished(lastKey);
    return true;
}

// Blocks are separated by one character each (a paragraph separator or a
// frame edge), and each becomes a line feed, so the text is the blocks' own
// texts joined by line feeds.
template <typename Items, typename TextOf>
QString RichTextEncodingCache::joinedLines(const Items &items, qsizetype size, TextOf textOf, QString *into)
{
    QString joined;
    QString &text = into ? *into : joined;
    text.resize(std::max<qsizetype>(size, 0));
    QChar *out = text.data();
    bool first = true;
    for (const auto &item : items) {
        const QString &part = textOf(item);
        if (!first)
            *out++ = u'\n';
        first = false;
        std::memcpy(out, part.constData(), size_t(part.size()) * sizeof(QChar));
        out += part.size();
    }
    return joined;
}

QString RichTextEncodingCache::plainText()
{
    assertMainThread();
    updatePlainChunks();
    qsizetype size = 0;
    for (const auto &run : m_plain->runs())
        size += run->data.text.size() + 1;
    QString &text = spare(m_plainBuffers);
    joinedLines(m_plain->runs(), size - 1, [](const auto &run) -> const QString & { return run->data.text; }, &text);
    return text;
}

std::optional<QByteArray> RichTextEncodingCache::rtf()
{
    assertMainThread();
    if (m_document->isEmpty())
        return std::nullopt;
    QByteArray &rtf = spare(m_rtfBuffers);
    m_rtf->write(*m_document, rtf);
    return rtf;
}

std::optional<QByteArray> RichTextEncodingCache::payload()
{
    assertMainThread();
    QByteArray &payload = spare(m_payloadBuffers);
    AttachmentManager::archivePayload(*m_document, *m_archive, payload);
    return payload;
}

RichTextPieces RichTextEncodingCache::pieces()
{
    assertMainThread();
    static const QString lineFeed = QStringLiteral("\n");
    RichTextPieces pieces;
    updatePlainChunks();
    pieces.plainText.reserve(m_plain->runs().size() * 2);
    bool first = true;
    for (const auto &run : m_plain->runs()) {
        if (!first)
            pieces.plainText.append(lineFeed);
        first = false;
        pieces.plainText.append(run->data.text);
    }
    if (!m_document->isEmpty())
        pieces.rtf = m_rtf->pieces(*m_document);
    AttachmentManager::archivePayloadPieces(*m_document, *m_archive, pieces);
    return pieces;
}

bool RichTextEncodingCache::prepare(const QDeadlineTimer &deadline)
{
    assertMainThread();
    // The cheapest form first; a form's first step (its paragraphs gone
    // through by key) counts as its work, so a turn that ends one form and
    // begins the next holds no longer than one of its parts.
    return preparePlainChunks(deadline) && m_archive->prepare(*m_document, deadline)
        && m_rtf->prepare(*m_document, deadline);
}

QString RichTextEncodingCache::plainText(const QTextDocument &document)
{
    QString plain = document.toRawText();
    mapEditorCharacters(plain.data(), plain.size());
    return plain;
}
