#pragma once

#include "Models/Records/NoteRecord.h"

#include "Platform/Result.h"

#include <QByteArray>
#include <QColor>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPageLayout;
class QPageSize;
class QPagedPaintDevice;
class QTextDocument;
class UserDefaults;

// Turns one note into a file the user chooses, or into printed pages. The
// page settings and colours are read afresh from the preferences each time.
// Save panels and failure alerts go through UserInteraction. Main thread only.
namespace ExportManager {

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
// The page for the note from the standard preferences.
PrintablePage printablePage(const NoteRecord &note);
// PDF readers take pages up to this height, in points.
inline constexpr double maximumPDFPageHeight = 14400;
// The page as a PDF of one page exactly its size. A page taller than PDF
// readers take continues on further pages of the same width, each at most
// that tall, broken between lines. Fails without the PDF module, which
// makes the text copy out as the note holds it.
Result<QByteArray> pdfData(const PrintablePage &page);
// What the PDF export writes for the note: a PDF note's own document (its
// annotation ids kept), any other note's page.
Result<QByteArray> exportedPDFData(const NoteRecord &note, const std::optional<QString> &projectRootURL);

// Each asks for a place in a save panel, writes atomically and shows the
// failure alert; a cancelled panel writes nothing.
void exportNoteAsPDF(const NoteRecord &note, const std::optional<QString> &projectRootURL);
void exportNoteAsPlainText(const NoteRecord &note);
void exportNoteAsMarkdown(const NoteRecord &note);

// Prints the note's page on the device as it shows on screen and in the PDF,
// with the page's margins, on as many of the device's pages as it takes.
void printNote(const NoteRecord &note, QPagedPaintDevice *printer);
// Printing to a PDF file: the same pages on the layout's paper, written by
// the PDF export's own writer, so the file reads as the exported PDF does.
// Writes atomically and shows the failure alert.
void printNoteToPDFFile(const NoteRecord &note, const QString &path, const QPageLayout &layout);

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

// The note as a Drive upload: the suggested file name with the format's
// extension, its MIME type, and the bytes. Markdown and plain text are the
// UTF-8 body; rich text is RTF of the rich content, else of the RTF body,
// else of the plain body, in the export colours; PDF is a PDF note's own
// document or the note's one tall page. No temporary file is made.
Result<GoogleDriveExportPayload, GoogleDriveExportPayloadError>
googleDrivePayload(const NoteRecord &note, GoogleDriveNoteExportFormat format, const std::optional<QString> &projectRootURL);

} // namespace ExportManager
