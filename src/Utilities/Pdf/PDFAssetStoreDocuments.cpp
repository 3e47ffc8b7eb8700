#include "PDFAssetStore.h"

#include "AnnotatedPDFDocument.h"
#include "PDFAssetPaths.h"
#include "PopplerMessages.h"

#include "Platform/BoundedFileRead.h"

#include <QFileInfo>

#include <poppler-qt6.h>

// The part of the asset store that opens documents: built into the PDF module.
namespace PDFAssetStore {

std::unique_ptr<AnnotatedPDFDocument> document(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    // Read once: the same bytes feed poppler and the id reader, and a later
    // replacement of the file cannot disturb the open document.
    if (const std::optional<QString> path = resolvedPDFURL(note, projectRootURL)) {
        const std::optional<QByteArray> bytes = BoundedFileRead::read(*path, PDFAssetPaths::maxPDFBytes).toOptional();
        return bytes ? AnnotatedPDFDocument::fromData(*bytes) : nullptr;
    }
    if (note.embeddedFilePayload && !note.embeddedFilePayload->isEmpty())
        return AnnotatedPDFDocument::fromData(*note.embeddedFilePayload);
    return nullptr;
}

Status checkOpensAsPDF(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return Error{QStringLiteral("The file couldn't be read.")};
    PopplerMessages::documentOpening();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document)
        return Error{QStringLiteral("The file is not a PDF that Quillstead can open.")};
    if (document->isLocked())
        return Error{QStringLiteral("The PDF is locked with a password.")};
    return {};
}

QList<PDFAnnotationSummary> annotationSummaries(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    if (projectRootURL && note.embeddedFileAssetID) {
        std::optional<PDFDocumentSidecar> sidecar = loadSidecar(*note.embeddedFileAssetID, *projectRootURL);
        if (sidecar && !sidecar->annotations.isEmpty())
            return std::move(sidecar->annotations);
    }
    return documentSummaries(note, projectRootURL);
}

QList<PDFAnnotationSummary> documentSummaries(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    const std::unique_ptr<AnnotatedPDFDocument> pdf = document(note, projectRootURL);
    return pdf ? summaries(*pdf) : QList<PDFAnnotationSummary>();
}

QList<PDFAnnotationSummary> summaries(const AnnotatedPDFDocument &document, AnnotationPages *pages)
{
    const auto addPage = [pages](const QString &id, int pageIndex) {
        QList<int> &holding = (*pages)[id];
        if (holding.isEmpty() || holding.constLast() != pageIndex)
            holding.append(pageIndex);
    };
    QList<PDFAnnotationSummary> list;
    for (int pageIndex = 0; pageIndex < document.pageCount(); ++pageIndex) {
        const std::unique_ptr<Poppler::Page> page = document.poppler().page(pageIndex);
        if (!page)
            continue;
        for (const std::unique_ptr<Poppler::Annotation> &annotation : page->annotations()) {
            PDFAnnotationSummary summary;
            const std::optional<QString> storedID = document.existingQuillsteadID(pageIndex, *annotation);
            const QString stableID =
                !storedID || pages ? stableAnnotationID(document, pageIndex, *annotation) : QString();
            if (pages) {
                if (storedID)
                    addPage(*storedID, pageIndex);
                addPage(stableID, pageIndex);
            }
            summary.id = storedID ? *storedID : stableID;
            summary.pageIndex = pageIndex;
            summary.type = annotationType(*annotation);
            if (const QString contents = annotation->contents(); !contents.isEmpty())
                summary.contents = contents;
            summary.colorHex = colorHex(annotation->style().color());
            list.append(std::move(summary));
        }
    }
    return list;
}

} // namespace PDFAssetStore
