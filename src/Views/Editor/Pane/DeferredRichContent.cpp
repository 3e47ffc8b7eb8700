#include "DeferredRichContent.h"

#include "Utilities/RichText/DocumentArrival.h"
#include "Utilities/RichText/RichTextEncodingCache.h"

DeferredRichContent::DeferredRichContent(QTextDocument *document, bool rich)
    : m_document(document), m_rich(rich)
{
}

const QString &DeferredRichContent::plainText()
{
    if (!m_plainText)
        m_plainText = m_document ? RichTextEncodingCache::of(m_document)->plainText() : QString();
    return *m_plainText;
}

const DeferredRichContent::Encoded &DeferredRichContent::encoded()
{
    if (!m_encoded) {
        Encoded encoded;
        if (m_rich && m_document && m_document->characterCount() > 1) {
            RichTextEncodingCache *cache = RichTextEncodingCache::of(m_document);
            encoded.rtf = cache->rtf();
            encoded.payload = cache->payload();
        }
        m_encoded = std::move(encoded);
    }
    return *m_encoded;
}

RichTextPieces DeferredRichContent::pieces()
{
    // Once read (or frozen), the forms are what was read then.
    if (!m_document || (m_plainText && m_encoded)) {
        RichTextPieces pieces;
        pieces.plainText = SharedPieces<QString>(plainText());
        if (const std::optional<QByteArray> &rtf = encoded().rtf)
            pieces.rtf = SharedPieces<QByteArray>(*rtf);
        if (const std::optional<QByteArray> &payload = encoded().payload)
            pieces.payload = SharedPieces<QByteArray>(*payload);
        return pieces;
    }
    RichTextPieces pieces = RichTextEncodingCache::of(m_document)->pieces();
    if (!m_rich || m_document->characterCount() <= 1) {
        pieces.rtf.reset();
        pieces.payload.reset();
        pieces.archive.reset();
    }
    return pieces;
}

void DeferredRichContent::freeze()
{
    plainText();
    encoded();
    m_document.clear();
}

bool DeferredRichContent::prepare(int paragraphs)
{
    if (!m_rich || !m_document || m_encoded)
        return true;
    // A note still arriving is readied once it is in.
    if (DocumentArrival::of(m_document))
        return false;
    return RichTextEncodingCache::of(m_document)->prepare(paragraphs);
}

QString DeferredRichContent::plainText(const QTextDocument &document)
{
    return RichTextEncodingCache::plainText(document);
}
