#pragma once

#include "Utilities/RichText/RichTextPieces.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <memory>
#include <optional>

// A text view's edited text, read only when first asked for: the plain text
// of a long note is a copy of the whole note, and its RTF and rich payload
// take tens of milliseconds to encode, too much for every keystroke. The
// text view's owner freezes it (takes its forms as pieces shared with the
// document's encodings) before the document is reloaded with other content
// or goes away, so a later read always gets the text as it was edited. Each
// report supersedes the one before: only the latest may be read later. An
// empty text encodes as absent.
class DeferredRichContent {
public:
    struct Encoded {
        std::optional<QByteArray> rtf;
        std::optional<QByteArray> payload;
    };

    // `rich`: the text is kept as RTF and a rich payload too ("Rich Text" mode).
    explicit DeferredRichContent(QTextDocument *document, bool rich = true);
    // A document kept is deleted a part per turn.
    ~DeferredRichContent();
    DeferredRichContent(const DeferredRichContent &) = delete;
    DeferredRichContent &operator=(const DeferredRichContent &) = delete;

    bool isRich() const { return m_rich; }
    // Read on the first call; later calls return the same text.
    const QString &plainText();
    // Encoded on the first call; both absent for text that is not rich.
    const Encoded &encoded();
    // Every form as shared pieces, joined only by whoever reads them (any
    // thread): plainText() and encoded() without the copies of the whole text.
    RichTextPieces pieces();
    // Takes every form now as pieces, while the document still holds the
    // text; they are joined when read.
    void freeze();
    // Readies the next reading of a long rich text a part per turn
    // (RichTextEncodingCache::readyInParts).
    void readyInParts();
    // Whether that readying is still under way.
    bool isReadying();
    // Whether the rest of a long text, all in, is still readied from the
    // document: kept past a reload, it is readied on and read when done.
    bool wantsDocumentKept();
    // Takes over the document the report was made from, which no view shows
    // any more and nothing changes again, until the report goes.
    void keepDocument(std::unique_ptr<QTextDocument> document);

    // The text as the editor reports it: U+FFFC becomes a space, line and
    // paragraph separators and table edges line feeds.
    static QString plainText(const QTextDocument &document);

private:
    // The frozen forms joined, as far as they were not read before.
    void readFrozen();

    QPointer<QTextDocument> m_document;
    std::unique_ptr<QTextDocument> m_keptDocument;
    bool m_rich = true;
    std::optional<QString> m_plainText;
    std::optional<Encoded> m_encoded;
    std::optional<RichTextPieces> m_frozen;
};
