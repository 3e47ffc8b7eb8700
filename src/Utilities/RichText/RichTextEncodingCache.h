#pragma once

#include "RichTextPieces.h"

#include "Utilities/Process/SliceTurn.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTextDocument;
class TextBlockKeys;
namespace RtfWriter {
class BlockCache;
}
namespace TextDocumentArchive {
class BlockCache;
}

// A document's plain text, RTF and rich payload, made again after each edit
// from what its unchanged paragraphs came to the time before: exactly what
// plainText(document), QuillsteadRTF::data and AttachmentManager::archivePayload
// give for the whole document, at the cost of the paragraphs that changed
// (and a copy of the rest). A long note is saved after every pause in typing,
// and encoding all of it each time takes tens of milliseconds. Lives as a
// child of the document. Main thread only.
class RichTextEncodingCache final : public QObject {
    Q_OBJECT
public:
    // The document's cache, made on first use.
    static RichTextEncodingCache *of(QTextDocument *document);
    ~RichTextEncodingCache() override;

    QString plainText();
    // Absent for an empty document.
    std::optional<QByteArray> rtf();
    std::optional<QByteArray> payload();
    // The three as pieces shared with what is kept here, nothing copied: for
    // handing them to another thread, which joins them.
    RichTextPieces pieces();
    // Readies the next encode of a long text (where many of its paragraphs
    // are new: a note just shown, a long paste) a part at a time: its plain
    // text, rich archive and RTF written as the next encode writes them,
    // until `deadline`, a run of paragraphs at least. True once nothing is
    // left to ready; the document may change between calls.
    bool prepare(const QDeadlineTimer &deadline);
    // prepare() a part per turn (SliceTurn) from the next turn on, once
    // the text is all in, until nothing is left. Makes the document's cache
    // if need be, without building the rest of a text still arriving.
    static void readyInParts(QTextDocument *document);
    // Whether that readying is still under way (or waits for the text).
    bool isReadying();
    // Deletes `document`, which nothing shows or reads any more, a part per
    // turn (SliceTurn): a long note's kept encodings and its text each take
    // tens of milliseconds to free.
    static void deleteInParts(std::unique_ptr<QTextDocument> document);

    // The text of a whole document as the editor reports it: U+FFFC becomes a
    // space, line and paragraph separators and table edges line feeds.
    static QString plainText(const QTextDocument &document);

private:
    explicit RichTextEncodingCache(QTextDocument *document);
    static RichTextEncodingCache *made(QTextDocument *document);

    struct PlainChunk {
        bool made = false;
        QString text;
    };
    struct PlainRun;
    struct PlainChunks;
    template <typename Buffer>
    static Buffer &spare(Buffer (&buffers)[2]);
    // Each paragraph's plain text made where its key is new, and each run's
    // where any of its keys is.
    void updatePlainChunks();
    // The same a part at a time (see prepare()).
    bool preparePlainChunks(const QDeadlineTimer &deadline);
    // Frees the next part of the document going; the document itself last.
    void letGoOfPart();
    template <typename Run>
    void makeRun(Run &run) const;
    // `items`' texts joined by line feeds, `size` in all; into `into` when given.
    template <typename Items, typename TextOf>
    static QString joinedLines(const Items &items, qsizetype size, TextOf textOf, QString *into = nullptr);

    QTextDocument *m_document;
    TextBlockKeys *m_keys;
    std::unique_ptr<PlainChunks> m_plain;
    std::unique_ptr<RtfWriter::BlockCache> m_rtf;
    std::unique_ptr<TextDocumentArchive::BlockCache> m_archive;
    SliceTurn m_readying;
    std::unique_ptr<SliceTurn> m_going;
    QString m_plainBuffers[2];
    QByteArray m_rtfBuffers[2];
    QByteArray m_payloadBuffers[2];
};
