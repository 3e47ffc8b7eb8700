// Rich-content archives and typing-attribute payloads come from stores,
// templates and sessions on disk: decoding must never crash, hang or leak,
// and whatever decodes must encode to an archive that decodes again.
#include "FuzzSupport.h"

#include "Utilities/RichText/NoteEditorTypingAttributesCodec.h"
#include "Utilities/RichText/TextDocumentArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    // Without either signature neither decoder reads past it.
    if (!NoteEditorTypingAttributesCodec::looksLikePayload(bytes) && !TextDocumentArchive::looksLikeArchive(bytes))
        return -1;
    NoteEditorTypingAttributesCodec::unarchive(bytes);
    auto document = TextDocumentArchive::decode(bytes);
    if (!document)
        return 0;
    const QByteArray encoded = TextDocumentArchive::encode(*document);
    auto again = TextDocumentArchive::decode(encoded);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->toRawText() == document->toRawText());
    return 0;
}
