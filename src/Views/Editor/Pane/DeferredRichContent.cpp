/*
 * Serves a document's text from forms already read, from frozen pieces, or from the live document
 * through its RichTextEncodingCache. The first read of a form stores it in m_plainText or
 * m_encoded, and later reads return that. freeze() trades the document for shared pieces, which
 * the next read of a form not yet stored joins and then drops.
 */
#include "DeferredRichContent.h"

#include "Utilities/RichText/DocumentArrival.h"
#include "Utilities/RichText/RichTextEncodingCache.h"

DeferredRichContent::DeferredRichContent(QTextDocument *document, bool rich)
    : m_document(document), m_rich(rich)
{
}

DeferredRichContent::~DeferredRichContent()
{
    if (m_keptDocument)
        RichTextEncodingCache::deleteInParts(std::move(m_keptDocument));
}

const QString &DeferredRichContent::plainText()
{
    if (!m_plainText) {
        if (m_frozen)
            readFrozen();
        else
            m_plainText = m_document ? RichTextEncodingCache::of(m_document)->plainText() : QString();
    }
    return *m_plainText;
}

const DeferredRichContent::Encoded &DeferredRichContent::encoded()
{
    if (!m_encoded) {
        if (m_frozen) {
            readFrozen();
            return *m_encoded;
        }
        Encoded encoded;
        // An empty QTextDocument still counts one character, its final paragraph separator, so a
        // count of 1 means no text.
        if (m_rich && m_document && m_document->characterCount() > 1) {
            RichTextEncodingCache *cache = RichTextEncodingCache::of(m_document);
            encoded.rtf = cache->rtf();
            encoded.payload = cache->payload();
        }
        m_encoded = std::move(encoded);
    }
    return *m_encoded;
}

void DeferredRichContent::readFrozen()
{
    QString plain;
    Encoded encoded;
    m_frozen->joinInto(plain, encoded.rtf, encoded.payload);
    // A form read before the freeze stays as it is, so references already handed out keep their
    // text.
    if (!m_plainText)
        m_plainText = std::move(plain);
    if (!m_encoded)
        m_encoded = std::move(encoded);
    // Both forms are filled by now, so the pieces have nothing left to give.
    m_frozen.reset();
}

RichTextPieces DeferredRichContent::pieces()
{
    if (m_frozen)
        return *m_frozen;
    // Once read, the forms are what was read then.
    if (!m_document || (m_plainText && m_encoded)) {
        // With the document gone and nothing read, this yields an empty plain text and no rich
        // forms.
        RichTextPieces pieces;
        pieces.plainText = SharedPieces<QString>(plainText());
        if (const std::optional<QByteArray> &rtf = encoded().rtf)
            pieces.rtf = SharedPieces<QByteArray>(*rtf);
        if (const std::optional<QByteArray> &payload = encoded().payload)
            pieces.payload = SharedPieces<QByteArray>(*payload);
        return pieces;
    }
    RichTextPieces pieces = RichTextEncodingCache::of(m_document)->pieces();
    // Drops the rich forms in the same cases where encoded() leaves them absent.
    if (!m_rich || m_document->characterCount() <= 1) {
        pieces.rtf.reset();
        pieces.payload.reset();
        pieces.archive.reset();
    }
    return pieces;
}

void DeferredRichContent::freeze()
{
    if (!m_document)
        return;
    // Its pieces are shared with what the document's cache keeps, and
    // stay as they are whatever the document becomes: nothing of the
    // note's size is copied or encoded here.
    if (!m_plainText || !m_encoded)
        m_frozen = pieces();
    // Cleared only after pieces() has read the document. A second freeze() then returns early and
    // keeps the first one's pieces.
    m_document.clear();
}

void DeferredRichContent::readyInParts()
{
    if (m_rich && m_document && !m_frozen && !m_encoded)
        RichTextEncodingCache::readyInParts(m_document);
}

bool DeferredRichContent::isReadying()
{
    if (!m_rich || !m_document || m_frozen || m_encoded)
        return false;
    // A note still arriving is readied once it is in.
    if (DocumentArrival::of(m_document))
        return true;
    return RichTextEncodingCache::of(m_document)->isReadying();
}

bool DeferredRichContent::wantsDocumentKept()
{
    return isReadying() && !DocumentArrival::of(m_document);
}

void DeferredRichContent::keepDocument(std::unique_ptr<QTextDocument> document)
{
    // Not laid out any more: nobody sees it.
    document->setPageSize(QSizeF(0, 0));
    // m_document is a QPointer and turns null when its document is destroyed; owning the document
    // here keeps it readable.
    m_keptDocument = std::move(document);
}

QString DeferredRichContent::plainText(const QTextDocument &document)
{
    return RichTextEncodingCache::plainText(document);
}
