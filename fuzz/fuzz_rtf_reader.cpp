// RTF from the clipboard, imports and stored titles: the plain-text and the
// document reader must never crash, hang or leak, and what the writer makes
// of a read document must read back with the same text.
#include "FuzzSupport.h"

#include "Utilities/RichText/BinderRTF.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/Rtf/RtfReader.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray rtf = fuzzInput(data, size);
    BinderRTF::plainString(rtf);
    // Without the signature the document reader never starts.
    if (!RtfReader::looksLikeRtf(rtf))
        return -1;
    auto document = RtfDocumentReader::read(rtf);
    if (!document)
        return 0;
    auto again = RtfDocumentReader::read(RtfWriter::write(*document));
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->toPlainText().remove(QChar::ObjectReplacementCharacter)
               == document->toPlainText().remove(QChar::ObjectReplacementCharacter));
    return 0;
}
