// Rich text pasted or dropped into a note: HTML or RTF, read as the editor
// reads the clipboard. The first byte picks the kind and stays part of the
// text: odd for RTF, as "{" is, even for HTML, as "<" is, so every RTF and
// HTML seed reaches its reader as it is. Nothing may crash, hang, leak or
// fetch a resource.
#include "FuzzSupport.h"

#include "Utilities/RichText/PasteboardRichText.h"
#include "Utilities/RichText/Rtf/RtfReader.h"

#include <QMimeData>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return -1;
    const QByteArray bytes = fuzzInput(data, size);
    const bool rtf = data[0] & 1;
    // Anything but RTF signed as such is dropped before the RTF reader.
    if (rtf && !RtfReader::looksLikeRtf(bytes))
        return -1;
    QMimeData mime;
    if (rtf)
        mime.setData(QStringLiteral("text/rtf"), bytes);
    else
        mime.setHtml(QString::fromUtf8(bytes));
    if (const auto document = PasteboardRichText::read(&mime))
        (void)document->toPlainText();
    return 0;
}
