// A PDF as a note opens it: read with its annotations' ids, the first pages
// drawn small by the renderer the page views use, within its time limit, and
// written back with the ids as a save does. Nothing may crash, hang or leak.
#include "FuzzSupport.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Views/Editor/Pdf/PdfPageRenderer.h"

#include <QEventLoop>
#include <QImage>

#include <poppler-qt6.h>

namespace {

// A PDF reader looks for the header within the first kilobyte.
bool looksLikePdf(const QByteArray &bytes)
{
    return bytes.left(1024).contains("%PDF-");
}

// Draws the first pages as a page view asks for them, and waits until each
// is drawn or given up at the renderer's time limit.
void drawFirstPages(const QByteArray &bytes, int pages)
{
    if (pages <= 0)
        return;
    PdfPageRenderer renderer;
    QEventLoop loop;
    int left = pages;
    QObject::connect(&renderer, &PdfPageRenderer::rendered, &loop, [&] {
        if (--left == 0)
            loop.quit();
    });
    renderer.setSource(bytes);
    for (int index = 0; index < pages; ++index)
        renderer.request({index, 9, {}, 1});
    loop.exec();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    if (!looksLikePdf(bytes))
        return -1;
    const std::unique_ptr<AnnotatedPDFDocument> document = AnnotatedPDFDocument::fromData(bytes);
    if (!document)
        return 0;
    const int pages = std::min(document->pageCount(), 2);
    drawFirstPages(bytes, pages);
    for (int index = 0; index < pages; ++index) {
        if (const std::unique_ptr<Poppler::Page> page = document->poppler().page(index))
            (void)page->annotations();
    }
    (void)PDFAssetStore::dataRepresentation(*document);
    return 0;
}
