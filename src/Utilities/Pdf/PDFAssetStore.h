#pragma once

#include "PDFAnnotationExtraction.h"
#include "PDFAnnotationSummary.h"
#include "PDFDocumentSidecar.h"

#include "Models/Records/NoteRecord.h"

#include "Platform/Result.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class AnnotatedPDFDocument;

namespace Poppler {
class Annotation;
}

// The PDF files of PDF notes and their sidecars, kept in a project's
// data folder / "assets" / "pdfs" as "<asset id>.pdf" and
// "<asset id>.quillpdf.json". Paths are local file paths.
//
// An asset id comes from a stored record: only a UUID names a file, and a
// file that leads out of the asset folder (a planted link) is never read
// or written.
//
// What opens a document (document(), checkOpensAsPDF(), the summaries and
// the annotation ids) is built into the PDF module with poppler; outside
// it, the app asks PdfEngine.
namespace PDFAssetStore {

// --- Asset files ------------------------------------------------------------

// The note's asset file when a project is given and the file exists.
std::optional<QString> resolvedPDFURL(const NoteRecord &note, const std::optional<QString> &projectRootURL);
// Why resolvedPDFURL gives no file for the note, as a sentence for the pane
// that cannot show it: a link leading out, something that is no regular
// file, or no file at all.
QString unresolvedPDFReason(const NoteRecord &note, const std::optional<QString> &projectRootURL);
// Writes the bytes to "Quillstead-LegacyPDF-<note id>.pdf" in the user's
// private temporary folder (readable by the user only), replacing an
// earlier copy. Absent when that fails.
std::optional<QString> temporaryURL(const QByteArray &legacyPayload, const QUuid &noteID);
// Removes the note's legacy temporary file (its pane closed), or all of
// them (the application quits).
void removeTemporaryURL(const QUuid &noteID);
void removeTemporaryURLs();
// The note's PDF: its asset file when it resolves (nothing else is tried,
// even when that file is no readable PDF), else its inline bytes. None
// when neither reads or the file is locked by a password.
std::unique_ptr<AnnotatedPDFDocument> document(const NoteRecord &note, const std::optional<QString> &projectRootURL);
// The asset file, else the legacy temporary file of the inline bytes.
std::optional<QString> sourceURL(const NoteRecord &note, const std::optional<QString> &projectRootURL);
// Copies the file byte for byte into the asset folder (creating it) under a
// new asset id and returns that id.
Result<QString> importPDF(const QString &sourcePath, const QString &projectRootURL);
// Whether the file opens as a PDF without a password; the reason when not.
Status checkOpensAsPDF(const QString &path);
// Copies an asset's PDF under a new asset id for the note `noteID` and
// returns that id. The sidecar, when one reads, is copied too with the new
// note id, asset id and update time; a missing or unreadable sidecar leaves
// the copy without one. Fails when the PDF is missing or the copy fails.
Result<QString> duplicatePDFAsset(const QString &assetID, const QString &projectRootURL, const QUuid &noteID);
// The same from one project's asset folder into another's.
Result<QString> copyPDFAsset(const QString &assetID, const QString &sourceProjectRootURL,
                             const QString &destinationProjectRootURL, const QUuid &noteID);
// Removes an asset's PDF and sidecar, as when the note it was made for was never kept.
void removePDFAsset(const QString &assetID, const QString &projectRootURL);

// --- Sidecars ---------------------------------------------------------------

// True when written. A sidecar already there that does not read is first
// renamed aside (".unreadable-<time>"), never overwritten. Failures print
// "[PDFAssetStore] Failed to save PDF sidecar: …" and leave the file as it was.
bool saveSidecar(const PDFDocumentSidecar &sidecar, const QString &projectRootURL);
// Absent for a missing file, silently, and for one that does not read
// (not JSON, a field missing or of the wrong type, a number out of range,
// over a few megabytes), with one line printed per such file.
std::optional<PDFDocumentSidecar> loadSidecar(const QString &assetID, const QString &projectRootURL);
// The sidecar's list when it has one that is not empty, else the PDF's.
QList<PDFAnnotationSummary> annotationSummaries(const NoteRecord &note, const std::optional<QString> &projectRootURL);
// The PDF's list, read from the note's PDF (document()); any thread.
QList<PDFAnnotationSummary> documentSummaries(const NoteRecord &note, const std::optional<QString> &projectRootURL);
// Every id an annotation answers to, its "QuillsteadID" and its stable id,
// with the pages holding such an annotation, in order.
using AnnotationPages = QHash<QString, QList<int>>;
// Every annotation poppler lists, page by page in the page's order; with
// `pages`, those too, from the same reading of each page.
QList<PDFAnnotationSummary> summaries(const AnnotatedPDFDocument &document, AnnotationPages *pages = nullptr);
// "#RRGGBB", each channel rounded from 0…1 and clamped; absent for an invalid colour.
std::optional<QString> colorHex(const QColor &color);

// --- Annotation ids -----------------------------------------------------------

// The subtype name of an annotation, as in the file ("Highlight", "FreeText"…).
QString annotationType(const Poppler::Annotation &annotation);
// Gives every annotation without an id a new UUID, in memory.
void ensureAnnotationIDs(AnnotatedPDFDocument &document);
// "pdfann-" and the hash of page, type, rectangle in points and contents.
QString stableAnnotationID(const AnnotatedPDFDocument &document, int pageIndex, const Poppler::Annotation &annotation);
// 64-bit FNV-1a of the UTF-8 bytes, upper-case hexadecimal without leading zeros.
QString stableHash(const QString &text);
// The bytes to write for the document: its ids ensured, poppler's save with
// the changes, then every annotation given its "QuillsteadID" key. Refuses
// an encrypted document: no encrypted file is ever rewritten.
Result<QByteArray> dataRepresentation(AnnotatedPDFDocument &document);
// The note's annotations of the given normalised types ("highlight") that
// have contents, as text blocks with a link to the first of them.
PDFAnnotationExtraction extractedAnnotations(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                             const QSet<QString> &types);

} // namespace PDFAssetStore
