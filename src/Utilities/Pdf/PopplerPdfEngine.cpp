/*
 * Answers the app's PDF requests by passing most of them to the asset store, which finds and opens
 * a note's PDF. The work done here is choosing between outcomes: locked or damaged, stored bytes
 * or a rewritten file, finished output or the untouched input. The engine holds no state of its
 * own.
 */
#include "AnnotatedPDFDocument.h"
#include "PDFAssetPaths.h"
#include "PDFAssetStore.h"
#include "PDFJpegPassThrough.h"
#include "PDFTextLayer.h"
#include "PdfEngine.h"
#include "QpdfMemoryDocument.h"

#include "Platform/BoundedFileRead.h"

namespace {

class PopplerPdfEngine final : public PdfEngine {
public:
    Status checkOpensAsPDF(const QString &path) const override { return PDFAssetStore::checkOpensAsPDF(path); }

    Opening opening(const QByteArray &bytes) const override
    {
        // A null document alone cannot tell a missing password from damage; this flag does.
        bool locked = false;
        if (AnnotatedPDFDocument::fromData(bytes, &locked))
            return Opening::opens;
        return locked ? Opening::locked : Opening::refused;
    }

    QList<PDFAnnotationSummary> documentAnnotationSummaries(const NoteRecord &note,
                                                            const std::optional<QString> &projectRootURL) const override
    {
        return PDFAssetStore::documentSummaries(note, projectRootURL);
    }

    PDFAnnotationExtraction extractedAnnotations(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                                 const QSet<QString> &types) const override
    {
        return PDFAssetStore::extractedAnnotations(note, projectRootURL, types);
    }

    Result<QByteArray> annotatedData(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                     EncryptedPDF encrypted) const override
    {
        const std::unique_ptr<AnnotatedPDFDocument> document = PDFAssetStore::document(note, projectRootURL);
        if (!document)
            return Error{QStringLiteral("The PDF could not be read.")};
        // Only asStored is handled here: with refused, an encrypted document goes on to
        // dataRepresentation like any other.
        if (document->isEncrypted() && encrypted == EncryptedPDF::asStored) {
            if (const std::optional<QString> path = PDFAssetStore::resolvedPDFURL(note, projectRootURL)) {
                // Read again from disk, up to maxPDFBytes, because the opened document cannot give
                // back its original bytes unchanged.
                if (std::optional<QByteArray> bytes = BoundedFileRead::read(*path, PDFAssetPaths::maxPDFBytes).toOptional())
                    return *bytes;
                return Error{QStringLiteral("The PDF could not be read.")};
            }
            return *note.embeddedFilePayload;
        }
        return PDFAssetStore::dataRepresentation(*document);
    }

    QByteArray finishedPDF(const QByteArray &pdf, const DrawnTextRecorder &drawn) const override
    {
        QpdfMemoryDocument document(pdf);
        const bool filed = PDFJpegPassThrough::putOwnFiles(document, drawn.pictures());
        // Kept apart from the step above instead of joined by ||, which would skip the text once a
        // picture had been filed.
        const bool named = PDFTextLayer::putPlainText(document, drawn.pages());
        // A change that failed leaves the file as Qt wrote it.
        if ((!filed && !named) || document.takeError())
            return pdf;
        // Reached only when at least one step returned true and no error was pending. A failed or
        // empty write still returns the input.
        const std::optional<QByteArray> result = document.written(QpdfMemoryDocument::Streams::compressed);
        return result && !result->isEmpty() ? *result : pdf;
    }
};

} // namespace

// The PDF module's entry, found by name (PdfModule).
extern "C" PdfEngine *quillsteadPdfEngine()
{
    // Built on the first call and owned here: callers borrow the pointer and must not delete it.
    static PopplerPdfEngine engine;
    return &engine;
}
