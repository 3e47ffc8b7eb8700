// Readers can return a document that only hangs or overflows once Qt lays it
// out (a line millions of points high before a table did): each read
// document is laid out at the editor's width and must come back with a
// finite size, under the fuzzer's time limit.
#include "FuzzSupport.h"

#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/Rtf/RtfReader.h"
#include "Utilities/RichText/TextDocumentArchive.h"

#include <QAbstractTextDocumentLayout>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    std::unique_ptr<QTextDocument> document;
    if (RtfReader::looksLikeRtf(bytes))
        document = RtfDocumentReader::read(bytes);
    else if (TextDocumentArchive::looksLikeArchive(bytes))
        document = TextDocumentArchive::decode(bytes);
    else
        return -1;
    if (!document)
        return 0;
    // The editor's text column at its default zoom.
    document->setTextWidth(765);
    const QSizeF laidOut = document->documentLayout()->documentSize();
    FUZZ_CHECK(std::isfinite(laidOut.width()) && std::isfinite(laidOut.height()));
    FUZZ_CHECK(laidOut.height() >= 0);
    return 0;
}
