// Rich text pasted or dropped into a note: HTML or RTF, read as the editor
// reads the clipboard. The first byte picks the kind. Nothing may crash,
// hang, leak or fetch a resource.
#include "FuzzSupport.h"

#include "Utilities/RichText/PasteboardRichText.h"

#include <QMimeData>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzInput(data + 1, size - 1);
    QMimeData mime;
    if (data[0] & 1)
        mime.setData(QStringLiteral("text/rtf"), bytes);
    else
        mime.setHtml(QString::fromUtf8(bytes));
    if (const auto document = PasteboardRichText::read(&mime))
        (void)document->toPlainText();
    return 0;
}
