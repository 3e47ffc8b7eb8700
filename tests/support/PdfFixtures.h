#pragma once

// PDFs for tests, made on the spot: pages drawn with QPdfWriter, annotations
// added through poppler, and with libqpdf what poppler cannot write (stored
// ids, crop boxes, rotation, encryption).

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;

namespace Poppler {
class Document;
}

namespace PdfFixtures {

// US Letter pages reading "Page <n>".
QByteArray makePdf(int pages);
// makePdf's pages written to `path`; false when the file cannot be written.
bool writePdf(const QString &path, int pages);

// A sticky note, or a highlight over the same rectangle; the boundary is
// poppler's (0…1, top-left origin).
void addTextAnnotation(Poppler::Document &document, int pageIndex, const QRectF &boundary, const QString &contents,
                       const QColor &color = QColor(Qt::yellow));
void addHighlight(Poppler::Document &document, int pageIndex, const QRectF &boundary, const QString &contents,
                  const QColor &color = QColor(Qt::yellow));
// What poppler writes with its changes, and nothing more.
QByteArray popplerBytes(Poppler::Document &document);

struct PageEdit {
    int pageIndex = 0;
    // PDF source text, for example "[36 36 576 756]".
    std::optional<QString> cropBox;
    std::optional<int> rotate;
    // Annotation dictionaries as PDF source text, each made an indirect object.
    QStringList annotations;
};
// The file with those pages edited; encrypted when a user password is given
// (empty: it opens without one); with objects packed into object streams
// and a cross-reference stream when asked.
QByteArray editedWithQpdf(const QByteArray &pdf, const QList<PageEdit> &edits,
                          const std::optional<QString> &userPassword = std::nullopt, bool objectStreams = false);

// A file written by hand: the objects numbered from 1 in order, the first
// the catalogue, with a cross-reference table that finds each of them.
QByteArray rawPdf(const QList<QByteArray> &objects);

// A long PDF written by hand, quickly (200,000 pages take a fraction of a
// second): pages reading "Page <n>", the first of them US Letter and every
// other one A4, so the sizes read after the first differ from it.
QByteArray longPdf(int pages);

// A damaged file of `pages` pages whose first page uses `brokenReferences`
// objects that its cross references place in a damaged object stream:
// poppler parses that stream again for each of them and reports each
// failure, so the page takes seconds per thousand references. The other pages
// are sound. Objects drawn are looked up one by one, and poppler asks
// whether to stop between them; fonts are all read before drawing starts,
// and it does not ask.
enum class DamagedPart { drawnObjects, fonts };
QByteArray damagedPdf(int pages, int brokenReferences, DamagedPart part);

// Draws page `page` (from 0) of a PDF.
using PagePainter = std::function<void(QPainter &painter, qsizetype page)>;
// The PDF the export makes: `pages` pages drawn by `paint` through the text
// recorder on Qt's PDF writer (at 72 dpi without margins, so a painter unit
// is a point), put right by the PDF engine; in grey as a print in grey is.
// Qt's own PDF goes to `qtPdf` when given.
QByteArray finishedPdf(qsizetype pages, const PagePainter &paint, QByteArray *qtPdf = nullptr, bool grey = false);
// Qt's PDF of the same pages drawn straight on its writer.
QByteArray qtPdf(qsizetype pages, const PagePainter &paint);

// A highlight dictionary over the rectangle, in PDF source text.
QString highlightObject(const QRectF &points, const QString &contents, const QString &extraKeys = QString(),
                        const QString &color = QStringLiteral("1 1 0"));

} // namespace PdfFixtures
