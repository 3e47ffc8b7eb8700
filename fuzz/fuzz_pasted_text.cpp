// Rich text pasted or dropped into a note: HTML or RTF, read as the editor
// reads the clipboard. Bytes the RTF reader takes as RTF (its signature,
// after any blanks) go to the clipboard as RTF, other text as HTML, so
// every RTF and HTML seed reaches its reader as it is. Nothing may crash,
// hang, leak or fetch a resource.
#include "FuzzSupport.h"

#include "Utilities/RichText/PasteboardRichText.h"
#include "Utilities/RichText/Rtf/RtfReader.h"

#include <QMimeData>
#include <QStringDecoder>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    const bool rtf = RtfReader::looksLikeRtf(bytes);
    QMimeData mime;
    if (rtf) {
        mime.setData(QStringLiteral("text/rtf"), bytes);
    } else {
        // HTML comes as text: bytes that are no UTF-8 text, or hold no tag,
        // are no markup for the HTML reader to read.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString html = decoder.decode(bytes);
        if (decoder.hasError() || bytes.contains('\0') || !html.contains(u'<'))
            return -1;
        mime.setHtml(html);
    }
    if (const auto document = PasteboardRichText::read(&mime))
        (void)document->toPlainText();
    return 0;
}
