#include "TextDocumentArchive.h"

#include "ArchiveStream.h"
#include "Base64Stream.h"
#include "HeldBytesMemo.h"
#include "Utilities/Text/TextBlockKeys.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Text/TextMetricLimits.h"
#include "Models/Tables/TableGridForm.h"

#include "Models/Records/QXChartAttachment.h"
#include "Models/Records/QuillNoteImageAttachment.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

const QByteArray magic = QByteArrayLiteral("QSDA");

enum NodeKind : quint8 { BlockNode = 1, FrameNode = 2, TableNode = 3 };
enum ObjectKind : quint8 { ImageObject = 1, ChartObject = 2 };

// Rebuilt from the node structure, never taken from the archive: object
// indexes point into one document's own tables, and spans must go through
// QTextTable so its cell bookkeeping stays consistent.
const QList<int> structuralProperties = {
    QTextFormat::ObjectIndex,      QTextFormat::ObjectType,          QTextFormat::TableColumns,
    QTextFormat::TableCellRowSpan, QTextFormat::TableCellColumnSpan,
};

constexpr int maxFrameDepth = 32;
// Enough for any table a person edits; a tiny hostile archive asking for
// millions of cells would otherwise freeze the app building them.
constexpr qint64 maxTableCells = 20'000;

// Fragment text may not carry the characters QTextDocument uses for its own
// structure; paragraph breaks inside a fragment become line breaks.
QString sanitizedText(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator)
            c = QChar(QChar::LineSeparator);
    }
    text.remove(QChar(0xFDD0));
    text.remove(QChar(0xFDD1));
    return text;
}

// One paragraph as encoded before: the formats it refers to, in the order
// the encoder meets them (as ids that stay the same while the cache lives),
// and its node with the table references and list it was written with.
struct BlockChunk {
    bool keyed = false;
    bool hasList = false;
    // Block format, character format, the list's format when in a list, then
    // each fragment's format.
    QList<int> formats;
    // The fragments' attachments, one per run of the same attachment.
    QList<TextAttachmentPtr> attachments;
    bool chartData = false;
    QByteArray bytes;
    QList<quint32> refs;
    qint32 list = -1;
    QByteArray base64[3];
    // The pass that last found the chunk right, and its highest reference.
    int checkedPass = 0;
    quint32 topRef = 0;
};

// A run of paragraphs encoded one after another, as kept: their nodes
// joined, with their Base64 as for BlockChunk, the formats they refer to in
// the order first met with the references they were written with, and their
// attachments. Null bytes for a run that is not kept whole (one with a list
// item, or inside frames).
struct RunChunk {
    QByteArray bytes;
    QByteArray base64[3];
    QList<int> formats;
    QList<quint32> refs;
    quint32 topRef = 0;
    QList<TextAttachmentPtr> attachments;
    bool chartData = false;
    int checkedPass = 0;
    // This pass writes the run whole if its references still hold.
    int wholePass = 0;
    // The paragraphs' own Base64 is let go once the run is written whole.
    bool paragraphEncodingsKept = true;
};

using BlockRuns = BlockRunCache<BlockChunk, RunChunk>;

// A distinct format table entry: its type, its properties as written, and
// its attachment, whose place in the object table completes the entry.
struct TableEntry {
    qint32 type = 0;
    QByteArray properties;
    TextAttachmentPtr attachment;
};

} // namespace

struct TextDocumentArchive::BlockCache::Private {
    TextBlockKeys *keys = nullptr;
    BlockRuns chunks;
    // The document's formats by index, each with the entry it makes; an index
    // is trusted only while the document still holds the same format there.
    std::vector<std::pair<QTextFormat, int>> entryOfFormat;
    QHash<QByteArray, int> entryIDs;
    std::vector<TableEntry> entries;
    std::vector<int> entryPass, entryRef;
    int pass = 0;
    // The format table of the last pass, as entry ids in order (of a pass
    // being prepared, as far as it has gone).
    std::vector<int> entryOrder;

    int entryID(const QList<QTextFormat> &formats, int documentIndex)
    {
        const QTextFormat format = formats.value(documentIndex);
        const std::size_t slot = std::size_t(documentIndex);
        if (documentIndex >= 0 && slot < entryOfFormat.size() && entryOfFormat[slot].second >= 0
            && entryOfFormat[slot].first == format)
            return entryOfFormat[slot].second;
        ArchiveWriter properties;
        properties.formatProperties(TableGridForm::storedFormat(format), structuralProperties);
        TextAttachmentPtr attachment = TextAttachment::fromFormat(format);
        QByteArray content = properties.data();
        const qint32 type = format.type();
        const quintptr address = quintptr(attachment.get());
        content.append(reinterpret_cast<const char *>(&type), sizeof type);
        content.append(reinterpret_cast<const char *>(&address), sizeof address);
        int id = entryIDs.value(content, -1);
        if (id < 0) {
            id = int(entries.size());
            entries.push_back({type, properties.data(), std::move(attachment)});
            entryIDs.insert(content, id);
            entryPass.push_back(0);
            entryRef.push_back(0);
        }
        if (documentIndex >= 0) {
            if (slot >= entryOfFormat.size())
                entryOfFormat.resize(slot + 1, {QTextFormat(), -1});
            entryOfFormat[slot] = {format, id};
        }
        return id;
    }
};

namespace {

class Encoder {
public:
    explicit Encoder(const QTextDocument &document, TextDocumentArchive::BlockCache::Private *cache = nullptr)
        : m_document(document)
        , m_allFormats(document.allFormats())
        , m_cache(cache)
    {
    }

    QByteArray encode()
    {
        writeContainer(m_document.rootFrame()->begin());
        ArchiveWriter out;
        writeHead(out, m_body.data().size());
        out.raw(m_body.data());
        return out.data();
    }

    // The Base64 of what encode() gives, from the paragraphs as kept where
    // they have not changed; false, writing nothing, when `prepare` refuses.
    bool appendBase64(QByteArray &out, const TextDocumentArchive::BlockCache::AttachmentCheck &prepare)
    {
        if (!writeCached(prepare))
            return false;
        qsizetype size = m_head.data().size() + m_body.data().size();
        for (const Placement &placement : m_placements)
            size += placement.bytes->size();
        const qsizetype start = out.size();
        out.resize(start + Base64Stream::encodedSize(size));
        Base64Stream stream(out.data() + start);
        writeBase64(stream);
        return true;
    }

    // The same as pieces, the kept paragraphs' Base64 shared.
    bool appendBase64(SharedPieces<QByteArray> &out, const TextDocumentArchive::BlockCache::AttachmentCheck &prepare)
    {
        if (!writeCached(prepare))
            return false;
        Base64Stream stream(&out);
        writeBase64(stream);
        return true;
    }

    // The archive itself as pieces, the kept paragraphs' nodes and the
    // pictures' bytes shared, for its Base64 to be made beside the main thread.
    bool appendArchive(SharedPieces<QByteArray> &out, const TextDocumentArchive::BlockCache::AttachmentCheck &prepare)
    {
        m_spliceFrom = spliceBytes;
        if (!writeCached(prepare))
            return false;
        const QByteArray &head = m_head.data();
        qsizetype from = 0;
        for (const ArchiveWriter::Splice &splice : m_head.splices()) {
            out.append(head, from, splice.at - from);
            out.append(splice.bytes);
            from = splice.at;
        }
        out.append(head, from, head.size() - from);
        const QByteArray &body = m_body.data();
        from = 0;
        for (const Placement &placement : m_placements) {
            out.append(body, from, placement.at - from);
            out.append(*placement.bytes);
            from = placement.at;
        }
        out.append(body, from, body.size() - from);
        return true;
    }

private:
    // Byte strings this long are shared into the pieces rather than copied.
    static constexpr qsizetype spliceBytes = 64 * 1024;

    // A cached pass: the head and the body around the kept paragraphs, with
    // m_placements saying where each goes; false when `prepare` refuses.
    bool writeCached(const TextDocumentArchive::BlockCache::AttachmentCheck &prepare)
    {
        TextDocumentArchive::BlockCache::Private &cache = *m_cache;
        const std::vector<quint64> &keys = cache.keys->keys();
        cache.chunks.beginPass(cache.keys->lastKey(), keys);
        ++cache.pass;
        const bool flat = m_document.rootFrame()->childFrames().isEmpty();
        m_blocks.resize(keys.size());
        m_chunks.resize(keys.size(), nullptr);
        QList<TextAttachmentPtr> attachments;
        bool chartData = false;
        for (const auto &runPointer : cache.chunks.runs()) {
            BlockRuns::Run &run = *runPointer;
            RunChunk &data = run.data;
            if (!flat) {
                data = RunChunk();
            } else if (run.kept && !data.bytes.isNull()) {
                // A kept run is looked at as one; its paragraphs only if it
                // has to be written again.
                data.wholePass = cache.pass;
                if (!data.attachments.isEmpty())
                    attachments += data.attachments;
                chartData = chartData || data.chartData;
                continue;
            }
            for (std::size_t i = 0; i < run.chunks.size(); ++i) {
                const std::size_t at = run.first + i;
                BlockChunk &chunk = run.chunk(i);
                // Only new paragraphs and list items are looked up.
                if (!chunk.keyed) {
                    m_blocks[at] = m_document.findBlockByNumber(int(at));
                    keyChunk(chunk, m_blocks[at]);
                } else if (chunk.hasList) {
                    m_blocks[at] = m_document.findBlockByNumber(int(at));
                }
                m_chunks[at] = &chunk;
                if (!chunk.attachments.isEmpty())
                    attachments += chunk.attachments;
                chartData = chartData || chunk.chartData;
            }
        }
        if (!prepare(attachments, chartData))
            return false;
        m_previousOrder = std::move(cache.entryOrder);
        cache.entryOrder.clear();

        // Without frames or tables the text is its paragraphs in order.
        if (flat) {
            m_body.u32(quint32(m_chunks.size()));
            for (const auto &run : cache.chunks.runs())
                writeCachedRun(*run);
        } else {
            writeContainer(m_document.rootFrame()->begin());
        }
        writeHead(m_head, 0);
        cache.entryOrder = std::move(m_entryOrder);
        cache.chunks.passFinished(cache.keys->lastKey());
        return true;
    }

public:
    // Keys and writes paragraphs as the next pass would, in document order,
    // until `deadline` (at least one run of paragraphs); true once there is
    // nothing (left) to prepare. Every paragraph's formats are numbered into
    // the format table as a pass numbers them, so the pass after takes the
    // prepared paragraphs, and their runs, as they are.
    bool prepare(const QDeadlineTimer &deadline)
    {
        TextDocumentArchive::BlockCache::Private &cache = *m_cache;
        if (!m_document.rootFrame()->childFrames().isEmpty())
            return true;
        const std::vector<quint64> &keys = cache.keys->keys();
        const quint64 lastKey = cache.keys->lastKey();
        const BlockRuns::Readying readying = cache.chunks.resumeReadying(lastKey, keys);
        if (readying == BlockRuns::Readying::none)
            return true;
        if (readying == BlockRuns::Readying::begun) {
            ++cache.pass;
            cache.entryOrder.clear();
        }
        const int pass = cache.pass;
        m_entryOrder = std::move(cache.entryOrder);
        const auto ready = [&](BlockChunk &chunk, std::size_t number) {
            QTextBlock block;
            if (!chunk.keyed) {
                block = m_document.findBlockByNumber(int(number));
                keyChunk(chunk, block);
            }
            bool same = !chunk.bytes.isNull() && chunk.refs.size() == chunk.formats.size();
            for (qsizetype f = 0; f < chunk.formats.size(); ++f)
                same = chunk.refs.value(f) == entryRef(chunk.formats.at(f)) && same;
            // A list is numbered, and its item written, by the pass itself.
            if (chunk.hasList)
                return ParagraphReadied::leftToPass;
            if (!same)
                rewriteChunk(chunk, block, number, -1);
            chunk.topRef = chunk.refs.isEmpty() ? 0 : *std::max_element(chunk.refs.cbegin(), chunk.refs.cend());
            return same ? ParagraphReadied::kept : ParagraphReadied::written;
        };
        const bool readied = cache.chunks.readyRuns(readying != BlockRuns::Readying::resumed, deadline, [&](BlockRuns::Run &run) {
            return readyRunParagraphs(run, pass, ready, [this](BlockRuns::Run &kept) { keepRun(kept); });
        });
        cache.entryOrder = std::move(m_entryOrder);
        if (!readied)
            return false;
        cache.chunks.passFinished(lastKey);
        return true;
    }

private:

    void writeBase64(Base64Stream &stream)
    {
        stream.write(m_head.data());
        const QByteArrayView body(m_body.data());
        qsizetype from = 0;
        for (const Placement &placement : m_placements) {
            if (placement.at > from)
                stream.write(body.sliced(from, placement.at - from));
            from = placement.at;
            stream.write(*placement.bytes, *placement.base64);
        }
        stream.write(body.sliced(from));
        stream.finish();
    }

    void keyChunk(BlockChunk &chunk, const QTextBlock &block)
    {
        TextDocumentArchive::BlockCache::Private &cache = *m_cache;
        chunk.formats.append(cache.entryID(m_allFormats, block.blockFormatIndex()));
        chunk.formats.append(cache.entryID(m_allFormats, block.charFormatIndex()));
        if (QTextList *list = block.textList()) {
            chunk.hasList = true;
            chunk.formats.append(cache.entryID(m_allFormats, list->formatIndex()));
        }
        bool open = false;
        TextAttachmentPtr last;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            chunk.formats.append(cache.entryID(m_allFormats, fragment.charFormatIndex()));
            const QTextCharFormat format = fragment.charFormat();
            const TextAttachmentPtr attachment = TextAttachment::fromFormat(format);
            if (attachment && (!open || attachment != last))
                chunk.attachments.append(attachment);
            open = true;
            last = attachment;
            chunk.chartData = chunk.chartData
                || format.property(TextFormatProperties::ChartBlockData).metaType() == QMetaType::fromType<QByteArray>();
        }
        chunk.keyed = true;
    }

    void writeHead(ArchiveWriter &out, qsizetype bodySize)
    {
        ArchiveWriter objects;
        objects.spliceBytesFrom(m_spliceFrom);
        objects.u32(quint32(m_objects.size()));
        for (const TextAttachmentPtr &object : std::as_const(m_objects)) {
            objects.u8(object->objectType() == TextFormatProperties::ChartObject ? ChartObject : ImageObject);
            const QVariantMap coder = object->encode();
            const qsizetype countAt = objects.placeholderU32();
            quint32 written = 0;
            for (auto it = coder.constBegin(); it != coder.constEnd(); ++it) {
                if (!ArchiveWriter::canWrite(it.value()))
                    continue;
                objects.string(it.key());
                objects.value(it.value());
                ++written;
            }
            objects.patchU32(countAt, written);
        }

        ArchiveWriter tables;
        if (m_cache) {
            tables.u32(quint32(m_entryOrder.size()));
            for (const int id : m_entryOrder) {
                const TableEntry &entry = m_cache->entries[std::size_t(id)];
                tables.i32(entry.type);
                tables.u32(entry.attachment ? quint32(objectRef(entry.attachment) + 1) : 0);
                tables.raw(entry.properties);
            }
        } else {
            tables.u32(quint32(m_formats.size()));
            for (const QByteArray &format : std::as_const(m_formats))
                tables.raw(format);
        }
        tables.u32(quint32(m_lists.size()));
        for (const QTextList *list : std::as_const(m_lists))
            tables.u32(formatRef(list->formatIndex()));

        // One allocation for the whole archive; notes with pictures run to megabytes.
        out.data().reserve(6 + objects.data().size() + tables.data().size() + bodySize);
        out.raw(magic);
        out.u16(TextDocumentArchive::currentVersion);
        out.append(objects);
        out.raw(tables.data());
    }

    // The document's entry for a format, numbered on first use.
    quint32 cachedFormatRef(int documentIndex)
    {
        TextDocumentArchive::BlockCache::Private &cache = *m_cache;
        return entryRef(cache.entryID(m_allFormats, documentIndex));
    }

    quint32 entryRef(int id)
    {
        TextDocumentArchive::BlockCache::Private &cache = *m_cache;
        const std::size_t slot = std::size_t(id);
        if (cache.entryPass[slot] != cache.pass) {
            const std::size_t index = m_entryOrder.size();
            m_orderAgrees = m_orderAgrees && index < m_previousOrder.size() && m_previousOrder[index] == id;
            cache.entryPass[slot] = cache.pass;
            cache.entryRef[slot] = int(m_entryOrder.size());
            m_entryOrder.push_back(id);
            if (cache.entries[slot].attachment)
                objectRef(cache.entries[slot].attachment);
        }
        return quint32(cache.entryRef[slot]);
    }

    // Formats that differ only in what is rebuilt on reading (object
    // indexes, spans) share one entry, so the archive does not depend on
    // how the document's own format table happens to be laid out.
    quint32 formatRef(int documentIndex)
    {
        if (m_cache)
            return cachedFormatRef(documentIndex);
        const auto known = m_formatRefs.constFind(documentIndex);
        if (known != m_formatRefs.constEnd())
            return *known;
        const QTextFormat format = TableGridForm::storedFormat(m_allFormats.value(documentIndex));
        ArchiveWriter entry;
        entry.i32(format.type());
        const TextAttachmentPtr attachment = TextAttachment::fromFormat(format);
        entry.u32(attachment ? quint32(objectRef(attachment) + 1) : 0);
        entry.formatProperties(format, structuralProperties);
        auto it = m_formatsByContent.constFind(entry.data());
        if (it == m_formatsByContent.constEnd()) {
            it = m_formatsByContent.insert(entry.data(), quint32(m_formats.size()));
            m_formats.append(entry.data());
        }
        m_formatRefs.insert(documentIndex, *it);
        return *it;
    }

    int objectRef(const TextAttachmentPtr &attachment)
    {
        const auto it = m_objectRefs.constFind(attachment.get());
        if (it != m_objectRefs.constEnd())
            return *it;
        const int ref = int(m_objects.size());
        m_objects.append(attachment);
        m_objectRefs.insert(attachment.get(), ref);
        return ref;
    }

    // `withFormat`: a new list's format is numbered here; a cached pass
    // numbers it with the paragraph's other formats, in the same place.
    qint32 listRef(QTextList *list, bool withFormat = true)
    {
        if (!list)
            return -1;
        const auto it = m_listRefs.constFind(list);
        if (it != m_listRefs.constEnd())
            return *it;
        const qint32 ref = qint32(m_lists.size());
        m_lists.append(list);
        m_listRefs.insert(list, ref);
        if (withFormat)
            formatRef(list->formatIndex());
        return ref;
    }

    void writeContainer(QTextFrame::iterator it)
    {
        const qsizetype countAt = m_body.placeholderU32();
        quint32 children = 0;
        for (; !it.atEnd(); ++it, ++children) {
            if (QTextFrame *frame = it.currentFrame()) {
                writeFrame(frame);
                continue;
            }
            // The frame walk meets the paragraphs in document order.
            const QTextBlock block = it.currentBlock();
            const std::size_t at = m_nextBlock++;
            if (m_cache && at < m_chunks.size() && m_chunks[at] && block.blockNumber() == int(at))
                writeCachedBlock(at, block);
            else
                writeBlock(m_body, block);
        }
        m_body.patchU32(countAt, children);
    }

    void writeBlock(ArchiveWriter &out, const QTextBlock &block)
    {
        out.u8(BlockNode);
        out.u32(formatRef(block.blockFormatIndex()));
        out.u32(formatRef(block.charFormatIndex()));
        out.i32(listRef(block.textList()));
        const qsizetype countAt = out.placeholderU32();
        quint32 fragments = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it, ++fragments) {
            const QTextFragment fragment = it.fragment();
            out.u32(formatRef(fragment.charFormatIndex()));
            out.string(fragment.text());
        }
        out.patchU32(countAt, fragments);
    }

    // A run's nodes as kept when the references they were written with still
    // hold; else its paragraphs one by one, and the run kept again.
    // The paragraph's node written afresh; its Base64 is made again when asked for.
    void rewriteChunk(BlockChunk &chunk, QTextBlock block, std::size_t at, qint32 list)
    {
        if (!block.isValid())
            block = m_document.findBlockByNumber(int(at));
        ArchiveWriter node;
        writeBlock(node, block);
        chunk.bytes = node.data();
        chunk.refs.clear();
        for (const int id : std::as_const(chunk.formats))
            chunk.refs.append(entryRef(id));
        chunk.list = list;
        for (QByteArray &encoding : chunk.base64)
            encoding.clear();
    }

    void writeCachedRun(BlockRuns::Run &run)
    {
        RunChunk &data = run.data;
        const int pass = m_cache->pass;
        if (data.wholePass == pass) {
            // As for a paragraph (see writeCachedBlock).
            bool same = data.checkedPass == pass - 1 && m_orderAgrees && data.topRef < m_entryOrder.size();
            if (!same) {
                same = data.refs.size() == data.formats.size();
                for (qsizetype i = 0; i < data.formats.size(); ++i) {
                    const quint32 ref = entryRef(data.formats.at(i));
                    same = same && data.refs.at(i) == ref;
                }
            }
            if (same) {
                data.checkedPass = pass;
                m_placements.push_back({m_body.data().size(), &data.bytes, &data.base64});
                if (data.paragraphEncodingsKept) {
                    for (const auto &chunk : run.chunks) {
                        for (QByteArray &encoding : chunk->base64)
                            encoding.clear();
                    }
                    data.paragraphEncodingsKept = false;
                }
                return;
            }
        }
        for (std::size_t i = 0; i < run.chunks.size(); ++i) {
            const std::size_t at = run.first + i;
            m_chunks[at] = run.chunks[i].get();
            writeCachedBlock(at, m_blocks[at]);
        }
        keepRun(run);
    }

    // What the run's paragraphs came to this pass, joined, with the formats
    // they refer to and the references they were written with.
    void keepRun(BlockRuns::Run &run) const
    {
        RunChunk data;
        qsizetype size = 0;
        for (const auto &chunk : run.chunks) {
            if (chunk->hasList) {
                // List references are checked paragraph by paragraph.
                run.data = RunChunk();
                return;
            }
            size += chunk->bytes.size();
            appendNewIDs(data.formats, data.refs, chunk->formats, chunk->refs);
            if (!chunk->attachments.isEmpty())
                data.attachments += chunk->attachments;
            data.chartData = data.chartData || chunk->chartData;
        }
        for (const quint32 ref : std::as_const(data.refs))
            data.topRef = std::max(data.topRef, ref);
        data.bytes = QByteArray(size, Qt::Uninitialized);
        char *out = data.bytes.data();
        for (const auto &chunk : run.chunks) {
            std::memcpy(out, chunk->bytes.constData(), size_t(chunk->bytes.size()));
            out += chunk->bytes.size();
        }
        data.checkedPass = m_cache->pass;
        run.data = std::move(data);
    }

    // A paragraph's node as kept when the table references and list it was
    // written with still hold, else written again and kept; placed at the
    // end of the body, to be copied in as the Base64 is written. References
    // are numbered in the order writeBlock() would number them.
    void writeCachedBlock(std::size_t at, QTextBlock block)
    {
        BlockChunk &chunk = *m_chunks[at];
        // While the table grows as it did in the last pass, a paragraph that
        // was right then and refers to nothing beyond it is right now.
        if (!chunk.hasList && chunk.checkedPass == m_cache->pass - 1 && m_orderAgrees
            && chunk.topRef < m_entryOrder.size()) {
            chunk.checkedPass = m_cache->pass;
            m_placements.push_back({m_body.data().size(), &chunk.bytes, &chunk.base64});
            return;
        }
        qint32 list = -1;
        bool same = !chunk.bytes.isNull() && chunk.refs.size() == chunk.formats.size();
        for (qsizetype i = 0; i < chunk.formats.size(); ++i) {
            if (i == 2 && chunk.hasList) {
                // listRef() numbers a list on first use, then its format.
                list = listRef(m_blocks[at].textList(), false);
            }
            const quint32 ref = entryRef(chunk.formats.at(i));
            same = same && chunk.refs.at(i) == ref;
        }
        if (!same || chunk.list != list)
            rewriteChunk(chunk, block, at, list);
        chunk.topRef = chunk.refs.isEmpty() ? 0 : *std::max_element(chunk.refs.cbegin(), chunk.refs.cend());
        chunk.checkedPass = m_cache->pass;
        m_placements.push_back({m_body.data().size(), &chunk.bytes, &chunk.base64});
    }

    void writeFrame(QTextFrame *frame)
    {
        QTextTable *table = qobject_cast<QTextTable *>(frame);
        if (!table) {
            m_body.u8(FrameNode);
            m_body.u32(formatRef(frame->formatIndex()));
            writeContainer(frame->begin());
            return;
        }
        m_body.u8(TableNode);
        m_body.u32(formatRef(table->formatIndex()));
        m_body.u32(quint32(table->rows()));
        m_body.u32(quint32(table->columns()));
        QList<QTextTableCell> anchors;
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c)
                    anchors.append(cell);
            }
        }
        m_body.u32(quint32(anchors.size()));
        for (const QTextTableCell &cell : std::as_const(anchors)) {
            m_body.u32(quint32(cell.row()));
            m_body.u32(quint32(cell.column()));
            m_body.u32(quint32(cell.rowSpan()));
            m_body.u32(quint32(cell.columnSpan()));
            m_body.u32(formatRef(cell.tableCellFormatIndex()));
            writeContainer(cell.begin());
        }
    }

    struct Placement {
        qsizetype at = 0;
        const QByteArray *bytes = nullptr;
        QByteArray (*base64)[3] = nullptr;
    };

    const QTextDocument &m_document;
    const QList<QTextFormat> m_allFormats;
    TextDocumentArchive::BlockCache::Private *m_cache = nullptr;
    qsizetype m_spliceFrom = 0;
    // A cached pass: the paragraphs' chunks in document order, the blocks
    // looked up (the rest are left invalid), where each chunk goes in the
    // body, and the format entries in the order first used.
    std::vector<QTextBlock> m_blocks;
    std::vector<BlockChunk *> m_chunks;
    std::size_t m_nextBlock = 0;
    std::vector<Placement> m_placements;
    std::vector<int> m_entryOrder;
    std::vector<int> m_previousOrder;
    bool m_orderAgrees = true;
    ArchiveWriter m_head;
    ArchiveWriter m_body;
    QList<QByteArray> m_formats;
    QHash<QByteArray, quint32> m_formatsByContent;
    QHash<int, quint32> m_formatRefs;
    QList<TextAttachmentPtr> m_objects;
    QHash<const TextAttachment *, int> m_objectRefs;
    QList<QTextList *> m_lists;
    QHash<const QTextList *, qint32> m_listRefs;
};

bool hasFont(const QTextFormat &format)
{
    return format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize);
}

class Decoder {
public:
    explicit Decoder(const QByteArray &data, const std::optional<QFont> &unfontedTextFont = std::nullopt,
                     TableGridForm::TableForm tableForm = TableGridForm::TableForm::Stored)
        : m_archive(data)
        , m_in(m_archive)
        , m_font(unfontedTextFont)
        , m_drawnGrids(tableForm == TableGridForm::TableForm::DrawnGrid)
    {
    }
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // Checks the whole archive and readies its formats; false, with nothing
    // built, for anything decode() refuses.
    bool prepare(QTextDocument &document)
    {
        if (!m_in.expect(magic) || m_in.u16() != TextDocumentArchive::currentVersion)
            return false;
        if (!readObjects() || !readFormats() || !readLists())
            return false;
        if (!checkBody())
            return false;
        prepareTextFormats();
        m_defaultFont = document.defaultFont();
        m_cursor = QTextCursor(&document);
        m_topLevelLeft = m_in.u32();
        return true;
    }

    bool atEnd() const { return m_topLevelLeft == 0 || m_cursor.isNull(); }

    // Builds the next whole top-level paragraphs, tables and frames until at
    // least `characters` more are in or none is left.
    void buildPart(int characters)
    {
        if (atEnd())
            return;
        QTextDocument &document = *m_cursor.document();
        // The last paragraph of the part before may have been left empty and fontless as the last.
        const int fontFrom = m_cursor.block().position();
        const int before = document.characterCount();
        // One edit: outside an edit block every insertion places the caret's
        // x, which shapes the whole paragraph again, once per fragment.
        m_cursor.beginEditBlock();
        while (m_topLevelLeft > 0 && document.characterCount() - before < characters) {
            --m_topLevelLeft;
            buildChild(m_cursor, m_reuseTopLevelBlock);
        }
        if (m_font)
            fontEmptyParagraphs(document, fontFrom);
        m_cursor.endEditBlock();
    }

private:
    bool readObjects()
    {
        const quint32 count = m_in.count(5);
        for (quint32 i = 0; i < count && m_in.ok(); ++i) {
            const quint8 kind = m_in.u8();
            const quint32 entries = m_in.count(5);
            QVariantMap coder;
            for (quint32 e = 0; e < entries && m_in.ok(); ++e) {
                const QString key = m_in.string();
                const auto value = m_in.value();
                if (value)
                    coder.insert(key, *value);
            }
            if (!m_in.ok())
                return false;
            if (kind == ImageObject)
                m_objects.append(QuillNoteImageAttachment::decode(coder));
            else if (kind == ChartObject)
                m_objects.append(QXChartAttachment::decode(coder));
            else
                return false;
        }
        return m_in.ok();
    }

    bool readFormats()
    {
        const quint32 count = m_in.count(12);
        m_formats.reserve(std::min<quint32>(count, 4096));
        for (quint32 i = 0; i < count && m_in.ok(); ++i) {
            const qint32 type = m_in.i32();
            const quint32 object = m_in.u32();
            if (type != QTextFormat::BlockFormat && type != QTextFormat::CharFormat && type != QTextFormat::ListFormat
                && type != QTextFormat::FrameFormat)
                return false;
            QTextFormat format(type);
            if (!m_in.formatProperties(format, structuralProperties))
                return false;
            TextMetricLimits::clampFormat(format);
            if (object > 0) {
                if (object > quint32(m_objects.size()) || type != QTextFormat::CharFormat)
                    return false;
                QTextCharFormat charFormat = format.toCharFormat();
                TextAttachment::setAttachment(charFormat, m_objects.at(object - 1));
                format = charFormat;
            }
            m_formats.append(format);
        }
        return m_in.ok();
    }

    bool readLists()
    {
        const quint32 count = m_in.count(4);
        for (quint32 i = 0; i < count && m_in.ok(); ++i) {
            const QTextFormat *format = formatAt(m_in.u32());
            if (!format || !format->isListFormat())
                return false;
            m_listFormats.append(format->toListFormat());
        }
        m_lists.resize(m_listFormats.size());
        return m_in.ok();
    }

    QTextCharFormat withFont(QTextCharFormat format) const
    {
        format.setFontFamilies(QStringList{m_font->family()});
        format.setFontPointSize(m_font->pointSizeF());
        return format;
    }

    // The formats text is inserted with: the archive's, with the font filled
    // in where they carry none.
    void prepareTextFormats()
    {
        m_textFormats.reserve(m_formats.size());
        for (const QTextFormat &format : std::as_const(m_formats)) {
            QTextCharFormat text = format.toCharFormat();
            if (m_font && format.isCharFormat() && !hasFont(format))
                text = withFont(text);
            m_textFormats.append(text);
        }
    }

    // A paragraph without text keeps the font for what is typed into it. The
    // first paragraph of a cell has the cell's marker as its break; the marker
    // takes the font too, its object kept. An empty last paragraph is left as
    // it was, as the editor always has.
    void fontEmptyParagraphs(QTextDocument &document, int from) const
    {
        const int end = document.characterCount() - 1;
        QTextCursor cursor(&document);
        for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < end; block = block.next()) {
            if (block.length() > 1 || hasFont(block.charFormat()))
                continue;
            cursor.setPosition(block.position());
            cursor.setBlockCharFormat(withFont(block.charFormat()));
        }
    }

    const QTextFormat *formatAt(quint32 ref) const
    {
        return ref < quint32(m_formats.size()) ? &m_formats.at(ref) : nullptr;
    }

    // The whole body is checked before anything is built, so a broken or
    // hostile archive costs no more than reading its bytes. A note shown
    // again holds the very bytes found sound before, which cannot have
    // changed since: they are not checked again.
    bool checkBody()
    {
        static HeldBytesMemo<SoundBody> soundBodies(4, 64 * 1024 * 1024);
        if (const SoundBody *sound = soundBodies.find(m_archive); sound && sound->drawnGrids == m_drawnGrids) {
            m_scannedTables = sound->tables;
            return true;
        }
        ArchiveReader scan = m_in;
        if (!scanContainer(scan, 0) || !scan.atEnd())
            return false;
        qsizetype tableBytes = 0;
        for (const std::vector<ScannedCell> &table : m_scannedTables)
            tableBytes += qsizetype(table.size() * sizeof(ScannedCell));
        soundBodies.remember(m_archive, SoundBody{m_drawnGrids, m_scannedTables}, tableBytes);
        return true;
    }

    bool isFormat(quint32 ref, QTextFormat::FormatType type) const
    {
        const QTextFormat *format = formatAt(ref);
        return format && format->type() == type;
    }

    // The checking pass: node kinds, format and list references, nesting, and
    // tables whose anchors cover their grid exactly, one cell each.
    bool scanContainer(ArchiveReader &in, int depth)
    {
        const quint32 children = in.count(5);
        for (quint32 i = 0; i < children && in.ok(); ++i) {
            switch (in.u8()) {
            case BlockNode:
                if (!scanBlock(in))
                    return false;
                break;
            case FrameNode:
                if (depth >= maxFrameDepth || !isFormat(in.u32(), QTextFormat::FrameFormat) || !scanContainer(in, depth + 1))
                    return false;
                break;
            case TableNode:
                if (depth >= maxFrameDepth || !scanTable(in, depth))
                    return false;
                break;
            default:
                return false;
            }
        }
        return in.ok();
    }

    bool scanBlock(ArchiveReader &in)
    {
        const bool formats = isFormat(in.u32(), QTextFormat::BlockFormat) && isFormat(in.u32(), QTextFormat::CharFormat);
        const qint32 list = in.i32();
        if (!formats || list < -1 || list >= qint32(m_listFormats.size()))
            return false;
        const quint32 fragments = in.count(8);
        for (quint32 i = 0; i < fragments && in.ok(); ++i) {
            if (!isFormat(in.u32(), QTextFormat::CharFormat))
                return false;
            in.skipString();
        }
        return in.ok();
    }

    bool scanTable(ArchiveReader &in, int depth)
    {
        const quint32 formatRef = in.u32();
        const bool isFrame = isFormat(formatRef, QTextFormat::FrameFormat);
        const quint32 rows = in.u32();
        const quint32 columns = in.u32();
        // Each side is bounded before the product, which could otherwise overflow.
        if (!isFrame || rows == 0 || columns == 0 || rows > quint32(maxTableCells) || columns > quint32(maxTableCells)
            || qint64(rows) * qint64(columns) > maxTableCells - m_cells)
            return false;
        const qint64 gridSize = qint64(rows) * columns;
        m_cells += gridSize;
        const quint32 anchors = in.count(25);
        if (anchors > gridSize)
            return false;
        // Nested tables are met after this one in both passes.
        const std::size_t scanned = m_scannedTables.size();
        if (m_drawnGrids)
            m_scannedTables.emplace_back();
        std::vector<bool> covered(size_t(gridSize), false);
        qint64 coveredCount = 0;
        for (quint32 i = 0; i < anchors && in.ok(); ++i) {
            const quint32 row = in.u32();
            const quint32 column = in.u32();
            const quint32 rowSpan = in.u32();
            const quint32 columnSpan = in.u32();
            const quint32 cellFormat = in.u32();
            if (!isFormat(cellFormat, QTextFormat::CharFormat) || row >= rows || column >= columns || rowSpan == 0
                || columnSpan == 0 || rowSpan > rows - row || columnSpan > columns - column)
                return false;
            // Overlaps fail at once, so marking costs at most the grid.
            for (quint32 r = row; r < row + rowSpan; ++r) {
                for (quint32 c = column; c < column + columnSpan; ++c) {
                    const size_t index = size_t(r) * columns + c;
                    if (covered[index])
                        return false;
                    covered[index] = true;
                }
            }
            coveredCount += qint64(rowSpan) * columnSpan;
            if (m_drawnGrids)
                m_scannedTables[scanned].push_back({row, column, rowSpan, columnSpan, cellFormat});
            if (!scanContainer(in, depth + 1))
                return false;
        }
        return in.ok() && coveredCount == gridSize;
    }

    // The building pass reads what the scan accepted.
    void buildContainer(QTextCursor &cursor)
    {
        const quint32 children = m_in.u32();
        bool reuseBlock = true;
        for (quint32 i = 0; i < children; ++i)
            buildChild(cursor, reuseBlock);
    }

    void buildChild(QTextCursor &cursor, bool &reuseBlock)
    {
        switch (m_in.u8()) {
        case BlockNode:
            buildBlock(cursor, reuseBlock);
            reuseBlock = false;
            break;
        case FrameNode:
            buildFrame(cursor);
            // The content after a frame goes into the block Qt made after it.
            reuseBlock = true;
            break;
        default:
            buildTable(cursor);
            reuseBlock = true;
            break;
        }
    }

    void buildBlock(QTextCursor &cursor, bool reuseBlock)
    {
        const QTextBlockFormat blockFormat = formatAt(m_in.u32())->toBlockFormat();
        const QTextCharFormat charFormat = formatAt(m_in.u32())->toCharFormat();
        const qint32 list = m_in.i32();
        if (reuseBlock) {
            // Each cell's first paragraph is reused; most keep Qt's format.
            if (cursor.blockFormat() != blockFormat)
                cursor.setBlockFormat(blockFormat);
            // Only the document's first block owns its character format; the
            // others start at a frame or cell marker, whose format belongs to
            // the table or frame (spans included) and must stay as Qt made it.
            if (cursor.block().position() == 0)
                cursor.setBlockCharFormat(charFormat);
        } else {
            cursor.insertBlock(blockFormat, charFormat);
        }
        const quint32 fragments = m_in.u32();
        for (quint32 i = 0; i < fragments; ++i) {
            const quint32 ref = m_in.u32();
            const QString text = m_in.string();
            if (!text.isEmpty())
                cursor.insertText(sanitizedText(text), m_textFormats.at(ref));
        }
        applyList(cursor, list);
    }

    void applyList(QTextCursor &cursor, qint32 ref)
    {
        QTextList *current = cursor.currentList();
        QTextList *wanted = ref >= 0 ? m_lists.at(ref).data() : nullptr;
        if (current && current != wanted)
            current->remove(cursor.block());
        if (ref < 0)
            return;
        if (!wanted)
            m_lists[ref] = cursor.createList(m_listFormats.at(ref));
        else if (current != wanted)
            wanted->add(cursor.block());
    }

    void buildFrame(QTextCursor &cursor)
    {
        QTextFrame *frame = cursor.insertFrame(formatAt(m_in.u32())->toFrameFormat());
        QTextCursor inner = frame->firstCursorPosition();
        buildContainer(inner);
        cursor.setPosition(frame->lastPosition() + 1);
    }

    void buildTable(QTextCursor &cursor)
    {
        const std::size_t scanned = m_nextTable++;
        if (m_tableDepth >= TextMetricLimits::maximumTableNesting) {
            buildFlattenedTable(cursor);
            return;
        }
        ++m_tableDepth;
        QTextTableFormat tableFormat = formatAt(m_in.u32())->toFrameFormat().toTableFormat();
        const int rows = int(m_in.u32());
        const int columns = int(m_in.u32());
        tableFormat.setObjectType(QTextFormat::TableObject);
        QList<QTextLength> widths = tableFormat.columnWidthConstraints();
        if (!widths.isEmpty()) {
            widths.resize(columns);
            tableFormat.setColumnWidthConstraints(widths);
        }
        if (tableFormat.headerRowCount() < 0 || tableFormat.headerRowCount() > rows)
            tableFormat.setHeaderRowCount(0);
        tableFormat.setColumns(columns);
        // A view's table goes in as it is shown, each cell's format set once.
        std::optional<TableGridForm::ShownTable> shown;
        if (m_drawnGrids && tableFormat.borderCollapse())
            shown = TableGridForm::drawnGrid(storedTable(m_scannedTables[scanned], tableFormat, rows, columns), m_defaultFont);
        QTextTable *table = cursor.insertTable(rows, columns, shown ? shown->format : tableFormat);

        const quint32 anchors = m_in.u32();
        for (quint32 i = 0; i < anchors; ++i) {
            const int row = int(m_in.u32());
            const int column = int(m_in.u32());
            const int rowSpan = int(m_in.u32());
            const int columnSpan = int(m_in.u32());
            const quint32 ref = m_in.u32();
            const QTextCharFormat cellFormat = shown ? shown->cellFormats[i] : formatAt(ref)->toCharFormat();
            QTextTableCell cell = table->cellAt(row, column);
            if (shown) {
                cell.setFormat(cellFormat);
            } else {
                // Most cells keep the format Qt gave them; each change is a document edit.
                QTextCharFormat current = cell.format();
                for (const int property : structuralProperties)
                    current.clearProperty(property);
                if (current != cellFormat)
                    cell.setFormat(cellFormat);
            }
            if (rowSpan > 1 || columnSpan > 1)
                table->mergeCells(row, column, rowSpan, columnSpan);
            QTextCursor inner = table->cellAt(row, column).firstCursorPosition();
            buildContainer(inner);
        }
        cursor.setPosition(table->lastPosition() + 1);
        --m_tableDepth;
    }

    // Where a table's cell starts, and its format, as the scan read them.
    struct ScannedCell {
        quint32 row;
        quint32 column;
        quint32 rowSpan;
        quint32 columnSpan;
        quint32 format;
    };

    // A body found sound, with what its scan kept for building.
    struct SoundBody {
        bool drawnGrids;
        std::vector<std::vector<ScannedCell>> tables;
    };

    TableGridForm::StoredTable storedTable(const std::vector<ScannedCell> &cells, const QTextTableFormat &format, int rows,
                                           int columns) const
    {
        TableGridForm::StoredTable table;
        table.format = format;
        table.rows = rows;
        table.columns = columns;
        table.cells.reserve(cells.size());
        for (const ScannedCell &cell : cells)
            table.cells.push_back({int(cell.row), int(cell.column), int(cell.rowSpan), int(cell.columnSpan), int(cell.format),
                                   formatAt(cell.format)->toCharFormat()});
        return table;
    }

    // A table nested past the bound: its cells' content as paragraphs in
    // reading order, then an empty paragraph for what follows, as after a table.
    void buildFlattenedTable(QTextCursor &cursor)
    {
        m_in.u32(); // the table's format
        m_in.u32(); // rows
        m_in.u32(); // columns
        const quint32 anchors = m_in.u32();
        for (quint32 i = 0; i < anchors; ++i) {
            for (int field = 0; field < 5; ++field) // row, column, spans, cell format
                m_in.u32();
            // Each cell starts a paragraph of its own, never the end of one with text.
            if (i > 0 || cursor.block().length() > 1)
                cursor.insertBlock();
            buildContainer(cursor);
        }
        cursor.insertBlock();
    }

    // The reader reads these bytes in place.
    const QByteArray m_archive;
    ArchiveReader m_in;
    // Where the top level goes on, and how much of it is still to build.
    QTextCursor m_cursor;
    quint32 m_topLevelLeft = 0;
    bool m_reuseTopLevelBlock = true;
    std::optional<QFont> m_font;
    QList<TextAttachmentPtr> m_objects;
    QList<QTextFormat> m_formats;
    QList<QTextCharFormat> m_textFormats;
    QList<QTextListFormat> m_listFormats;
    // Qt deletes a list whose last paragraph leaves it, so the lists are only watched.
    QList<QPointer<QTextList>> m_lists;
    qint64 m_cells = 0;
    int m_tableDepth = 0;
    // A view's tables are built in their drawn-grid form; the scan keeps each
    // table's cells for that, in the order the tables are built.
    bool m_drawnGrids = false;
    QFont m_defaultFont;
    std::vector<std::vector<ScannedCell>> m_scannedTables;
    std::size_t m_nextTable = 0;
};

} // namespace

namespace TextDocumentArchive {

bool looksLikeArchive(const QByteArray &data) { return data.startsWith(magic); }

QByteArray encode(const QTextDocument &document) { return Encoder(document).encode(); }

std::unique_ptr<QTextDocument> decode(const QByteArray &data)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    if (!decode(data, *document))
        return nullptr;
    document->setUndoRedoEnabled(true);
    return document;
}

bool decode(const QByteArray &data, QTextDocument &document, const std::optional<QFont> &unfontedTextFont,
            TableGridForm::TableForm tableForm)
{
    std::unique_ptr<PartialDecode> decode = PartialDecode::start(data, document, unfontedTextFont, tableForm);
    if (!decode)
        return false;
    decode->buildPart(INT_MAX);
    return true;
}

struct PartialDecode::Private {
    Private(const QByteArray &archive, const std::optional<QFont> &unfontedTextFont, TableGridForm::TableForm tableForm)
        : decoder(archive, unfontedTextFont, tableForm)
    {
    }
    Decoder decoder;
};

std::unique_ptr<PartialDecode> PartialDecode::start(const QByteArray &data, QTextDocument &document,
                                                    const std::optional<QFont> &unfontedTextFont,
                                                    TableGridForm::TableForm tableForm)
{
    std::unique_ptr<PartialDecode> decode(new PartialDecode);
    decode->d = std::make_unique<Private>(data, unfontedTextFont, tableForm);
    if (!decode->d->decoder.prepare(document))
        return nullptr;
    return decode;
}

PartialDecode::PartialDecode() = default;
PartialDecode::~PartialDecode() = default;

bool PartialDecode::atEnd() const
{
    return d->decoder.atEnd();
}

void PartialDecode::buildPart(int characters)
{
    d->decoder.buildPart(characters);
}

BlockCache::BlockCache(TextBlockKeys *keys)
    : d(std::make_unique<Private>())
{
    d->keys = keys;
}

BlockCache::~BlockCache() = default;

bool BlockCache::appendBase64(const QTextDocument &document, QByteArray &out, const AttachmentCheck &prepare)
{
    return Encoder(document, d.get()).appendBase64(out, prepare);
}

bool BlockCache::appendBase64(const QTextDocument &document, SharedPieces<QByteArray> &out, const AttachmentCheck &prepare)
{
    return Encoder(document, d.get()).appendBase64(out, prepare);
}

bool BlockCache::appendArchive(const QTextDocument &document, SharedPieces<QByteArray> &out, const AttachmentCheck &prepare)
{
    return Encoder(document, d.get()).appendArchive(out, prepare);
}

bool BlockCache::prepare(const QTextDocument &document, const QDeadlineTimer &deadline)
{
    return Encoder(document, d.get()).prepare(deadline);
}


} // namespace TextDocumentArchive
