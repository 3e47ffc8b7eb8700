#include "DeferredRichContent.h"

#include "Utilities/AttachmentManager.h"
#include "Utilities/QuillsteadRTF.h"

DeferredRichContent::DeferredRichContent(QTextDocument *document)
    : m_document(document)
{
}

const DeferredRichContent::Encoded &DeferredRichContent::encoded()
{
    if (!m_encoded) {
        Encoded encoded;
        if (m_document && m_document->characterCount() > 1) {
            encoded.rtf = QuillsteadRTF::data(*m_document);
            encoded.payload = AttachmentManager::archivePayload(*m_document);
        }
        m_encoded = std::move(encoded);
        m_document.clear();
    }
    return *m_encoded;
}
