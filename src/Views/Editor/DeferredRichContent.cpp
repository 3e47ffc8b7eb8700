#include "DeferredRichContent.h"

#include "Utilities/AttachmentManager.h"
#include "Utilities/QuillsteadRTF.h"

DeferredRichContent::DeferredRichContent(QTextDocument *document, bool rich)
    : m_document(document), m_rich(rich)
{
}

const QString &DeferredRichContent::plainText()
{
    if (!m_plainText)
        m_plainText = m_document ? plainText(*m_document) : QString();
    return *m_plainText;
}

const DeferredRichContent::Encoded &DeferredRichContent::encoded()
{
    if (!m_encoded) {
        Encoded encoded;
        if (m_rich && m_document && m_document->characterCount() > 1) {
            encoded.rtf = QuillsteadRTF::data(*m_document);
            encoded.payload = AttachmentManager::archivePayload(*m_document);
        }
        m_encoded = std::move(encoded);
    }
    return *m_encoded;
}

void DeferredRichContent::freeze()
{
    plainText();
    encoded();
    m_document.clear();
}

QString DeferredRichContent::plainText(const QTextDocument &document)
{
    QString plain = document.toRawText();
    for (QChar &c : plain) {
        switch (c.unicode()) {
        case 0xFFFC:
            c = u' ';
            break;
        case 0x2028:
        case 0x2029:
        case 0xFDD0: // a table or frame begins
        case 0xFDD1: // and ends
            c = u'\n';
            break;
        default:
            break;
        }
    }
    return plain;
}
