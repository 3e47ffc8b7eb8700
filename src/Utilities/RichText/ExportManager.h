#pragma once

#include "Models/Records/NoteRecord.h"
#include "Utilities/Pdf/DrawnTextRecorder.h"

#include "Platform/Result.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ExportProgress;
class NoteOutputJob;
class PdfEngine;
class QObject;
class QPageLayout;
class QPageSize;
class QPagedPaintDevice;
class QTextDocument;
class UserDefaults;

// Turns one note into a file the user chooses, or into printed pages. The
// page settings and colours are read afresh from the preferences each time,
// on the main thread; the page is laid out, drawn and written beside it
// (NoteOutputJob). Save panels and failure alerts go through UserInteraction.
// Main thread, but for what says it runs on any.
namespace ExportManager {

// What a note's page takes from the preferences and the platform, read on
// the main thread: the paper, the margins (72 pt unless set), the colours,
// the title and the header and footer of the day, and the platform's
// general font (at 13 pt), which the page's type is sized from.
struct PageStyle {
    QSizeF paper;
    double marginLeft = 0;
    double marginTop = 0;
    QColor background;
    QColor textColor;
    QString title;
    std::optional<QString> header;
    std::optional<QString> footer;
    QFont font;
};

// A note laid out as one page column: the header, the title, the body and
// the footer, in points (1 unit = 1 pt). The page is as wide as the paper and
// at least as tall; a long note makes it taller, never a second page.
struct PrintablePage {
    std::unique_ptr<QTextDocument> document;
    QSizeF size;
    double marginLeft = 0;
    double marginTop = 0;
    QColor background;
    QColor textColor;

    PrintablePage();
    PrintablePage(PrintablePage &&) noexcept;
    PrintablePage &operator=(PrintablePage &&) noexcept;
    ~PrintablePage();
};

inline const QString pdfFailureTitle = QStringLiteral("Unable to Export PDF");
inline const QString plainTextFailureTitle = QStringLiteral("Unable to Export Plain Text");
inline const QString markdownFailureTitle = QStringLiteral("Unable to Export Markdown");
inline const QString printFailureTitle = QStringLiteral("Unable to Print");
// Said when a PDF note's document cannot be had or written.
inline const QString fileWriteUnknownMessage = QStringLiteral("The file couldn't be saved.");

// The defaults of the header and footer preferences, for keys never written.
// The settings window's key registry shows these same ones, so a switch shown
// on is one the export follows.
namespace HeaderFooterDefaults {
inline constexpr bool headerEnabled = false;
inline constexpr bool footerEnabled = true;
inline constexpr bool headerIncludeTitle = true;
inline constexpr bool footerIncludeTitle = false;
inline constexpr bool includeDate = false;
} // namespace HeaderFooterDefaults

// The note's list title with every "/" made "-": a name, never a path.
QString suggestedBaseName(const NoteRecord &note);
// The base name, then "." and the extension.
QString suggestedFileName(const NoteRecord &note, const QString &extension);

// White, unless the export page mode is "appPageColor" and the paper colour
// is not switched off: then that colour made opaque over white.
QColor resolvedExportPageBackgroundColor(const UserDefaults &defaults);
// White on a dark background (luminance under 0.45), else black.
QColor resolvedExportTextColor(const QColor &background);
// `color` painted over `base`, fully opaque.
QColor opaqueColor(const QColor &color, const QColor &base);

// The paper the standard preferences set: the page's width, and the paper
// printing starts from.
QPageSize paperSize();
// The note's page style from the standard preferences.
PageStyle pageStyle(const NoteRecord &note);
// The page for the note in `style`, its rich content read and its text laid
// out where this runs. Any thread. With `progress`, the layout reports how
// far it got and stops at a cancel, leaving the page unfinished.
PrintablePage printablePage(const NoteRecord &note, const PageStyle &style, ExportProgress *progress = nullptr);
// The page for the note from the standard preferences.
PrintablePage printablePage(const NoteRecord &note);
// PDF readers take pages up to this height, in points.
inline constexpr double maximumPDFPageHeight = 14400;
// The page as a PDF of one page exactly its size. A page taller than PDF
// readers take continues on further pages of the same width, each at most
// that tall, broken between lines. The PDF module (`engine`, got on the
// main thread, never null) makes the text copy out as the note holds it.
// Fails when `progress` is cancelled. Any thread.
Result<QByteArray> pdfData(const PrintablePage &page, const PdfEngine *engine, ExportProgress *progress = nullptr);
// The same on the main thread; fails without the PDF module.
Result<QByteArray> pdfData(const PrintablePage &page);
// What the PDF export writes for the note: a PDF note's own document (its
// annotation ids kept), any other note's page.
Result<QByteArray> exportedPDFData(const NoteRecord &note, const std::optional<QString> &projectRootURL);

// Each asks for a place in a save panel and, unless it is cancelled, starts
// writing the file there beside the main thread: the job doing so, owned by
// `owner`, which shows the failure alert; null when nothing was chosen.
NoteOutputJob *exportNoteAsPDF(const NoteRecord &note, const std::optional<QString> &projectRootURL, QObject *owner);
NoteOutputJob *exportNoteAsPlainText(const NoteRecord &note, QObject *owner);
NoteOutputJob *exportNoteAsMarkdown(const NoteRecord &note, QObject *owner);

// Prints the note's page on the device as it shows on screen and in the PDF,
// with the page's margins, on as many of the device's pages as it takes;
// in grey when the print panel asks for it. Any thread. Once the page is
// laid out, a printer keeps what it is sent: `progress` stops being
// cancellable as the first page goes to it.
Status printNote(const NoteRecord &note, const PageStyle &style, QPagedPaintDevice *printer, ExportProgress *progress,
                 DrawnTextRecorder::Ink ink = DrawnTextRecorder::Ink::asPainted);
Status printNote(const NoteRecord &note, QPagedPaintDevice *printer);
// The same, beside the main thread, on a printer the job takes.
NoteOutputJob *startPrinting(const NoteRecord &note, std::unique_ptr<QPagedPaintDevice> printer,
                             DrawnTextRecorder::Ink ink, QObject *owner);
// Printing to a PDF file: the same pages on the layout's paper, written by
// the PDF export's own writer, so the file reads as the exported PDF does;
// in grey when the print panel asks for it, as a printer prints in grey.
// Any thread; `engine` as for pdfData().
Result<QByteArray> printedPDFData(const NoteRecord &note, const PageStyle &style, const QPageLayout &layout,
                                  DrawnTextRecorder::Ink ink, const PdfEngine *engine,
                                  ExportProgress *progress = nullptr);
// The same, written atomically to `path` beside the main thread.
NoteOutputJob *startPrintingToPDFFile(const NoteRecord &note, const QString &path, const QPageLayout &layout,
                                      DrawnTextRecorder::Ink ink, QObject *owner);

// --- Google Drive uploads --------------------------------------------------

enum class GoogleDriveNoteExportFormat { pdf, richText, markdown, plainText };

// One file for a Drive upload, built in memory.
struct GoogleDriveExportPayload {
    QString fileName;
    QString mimeType;
    QByteArray data;
};

struct GoogleDriveExportPayloadError {
    // unableToWriteFile: a PDF note whose document cannot be had.
    enum class Kind { unableToBuildPDF, unableToEncodeText, unableToWriteFile };
    Kind kind;

    QString errorDescription() const;
};

using GoogleDrivePayloadResult = Result<GoogleDriveExportPayload, GoogleDriveExportPayloadError>;

// The note as a Drive upload: the suggested file name with the format's
// extension, its MIME type, and the bytes. Markdown and plain text are the
// UTF-8 body; rich text is RTF of the rich content, else of the RTF body,
// else of the plain body, in the export colours; PDF is a PDF note's own
// document or the note's one tall page. No temporary file is made.
GoogleDrivePayloadResult googleDrivePayload(const NoteRecord &note, GoogleDriveNoteExportFormat format,
                                            const std::optional<QString> &projectRootURL);
// The same in two halves: what the payload takes from the preferences is
// read here, on the main thread; the work returned builds it on any thread,
// reporting on and stopped by its `progress` (a stopped one fails).
std::function<GoogleDrivePayloadResult(ExportProgress &progress)>
googleDrivePayloadWork(const NoteRecord &note, GoogleDriveNoteExportFormat format,
                       const std::optional<QString> &projectRootURL);

} // namespace ExportManager
