/*
 * Reads a document's plain text and encodings through its RichTextEncodingCache on first demand
 * and keeps the results, so later edits to the document don't show in them.
 */
#include "DeferredRichContent.h"

#include "Utilities/RichTextEncodingCache.h"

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
        // An empty QTextDocument still counts 1 character, its final paragraph separator, so
        // nothing is encoded then.
        if (m_rich && m_document && m_document->characterCount() > 1) {
            RichTextEncodingCache *cache = RichTextEncodingCache::of(m_document);
            encoded.rtf = cache->rtf();
            encoded.payload = cache->payload();
        }
        m_encoded = std::move(encoded);
    }
    return *m_encoded;
}

// Both values must be fetched before the pointer is cleared; afterwards the getters answer from
// what was kept.
void DeferredRichContent::freeze()
{
    plainText();
    encoded();
    m_document.clear();
}

QString DeferredRichContent::plainText(const QTextDocument &document)
{
    return RichTextEncodingCache::plainText(document);
}
