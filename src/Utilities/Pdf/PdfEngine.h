#pragma once

#include "PDFAnnotationExtraction.h"
#include "PDFAnnotationSummary.h"
#include "DrawnTextRecorder.h"

#include "Models/Records/NoteRecord.h"

#include "Platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What needs the PDF libraries, as the rest of the app asks for it. The
// implementation lives in the PDF module, loaded on first use (PdfModule),
// so poppler and libqpdf cost nothing at launch.
class PdfEngine {
public:
    enum class EncryptedPDF {
        refused,
        // The stored bytes as they are: an encrypted file is never rewritten.
        asStored,
    };

    // How poppler takes a file's bytes.
    enum class Opening {
        // A PDF with a page, unlocked.
        opens,
        locked,
        // Damaged, or no PDF.
        refused,
    };

    virtual ~PdfEngine();

    // Whether the file opens as a PDF without a password; the reason when not.
    virtual Status checkOpensAsPDF(const QString &path) const = 0;
    virtual Opening opening(const QByteArray &bytes) const = 0;
    // Every annotation of the note's PDF, read from the PDF (its sidecar
    // aside); empty when it does not read. Any thread.
    virtual QList<PDFAnnotationSummary> documentAnnotationSummaries(const NoteRecord &note,
                                                                    const std::optional<QString> &projectRootURL) const = 0;
    // The note's annotations of the given normalised types ("highlight") that
    // have contents, as text blocks with a link to the first of them.
    virtual PDFAnnotationExtraction extractedAnnotations(const NoteRecord &note,
                                                         const std::optional<QString> &projectRootURL,
                                                         const QSet<QString> &types) const = 0;
    // The note's PDF with its annotations saved into it, written with their ids.
    virtual Result<QByteArray> annotatedData(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                             EncryptedPDF encrypted) const = 0;
    // The PDF Qt wrote while its pages were painted through `drawn`, its text
    // copying out as the runs hold it (PDFTextLayer) and its photos each its
    // own JPEG file (PDFJpegPassThrough); input that cannot be read or
    // rewritten comes back unchanged.
    virtual QByteArray finishedPDF(const QByteArray &pdf, const DrawnTextRecorder &drawn) const = 0;
};
