// A PDF as a note opens it: read with its annotations' ids, the first pages
// drawn small, and written back with the ids as a save does. Nothing may
// crash, hang or leak.
#include "FuzzSupport.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetStore.h"

#include <QImage>

#include <poppler-qt6.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<AnnotatedPDFDocument> document = AnnotatedPDFDocument::fromData(fuzzInput(data, size));
    if (!document)
        return 0;
    const int pages = std::min(document->pageCount(), 2);
    for (int index = 0; index < pages; ++index) {
        if (const std::unique_ptr<Poppler::Page> page = document->poppler().page(index)) {
            (void)page->renderToImage(9, 9);
            (void)page->annotations();
        }
    }
    (void)PDFAssetStore::dataRepresentation(*document);
    return 0;
}
