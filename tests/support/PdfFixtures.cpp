/*
 * Makes PDFs in memory by painting with Qt's writer, by editing through Poppler or qpdf, and by
 * writing out the file's syntax by hand. The hand-written ones number objects by their place in a
 * list, so references are worked out ahead from that layout, and byte offsets are noted as the
 * objects are appended. Poppler annotations go onto an open document, which `popplerBytes` then
 * saves; `editedWithQpdf` takes and returns bytes, and its annotations are PDF source of the kind
 * `highlightObject` writes. Both give an empty array on failure.
 */
#include "PdfFixtures.h"

#include "Utilities/Pdf/DrawnTextRecorder.h"
#include "Utilities/Pdf/PdfEngine.h"
#include "Utilities/Pdf/PdfModule.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <poppler-qt6.h>
#include <qpdf/qpdf-c.h>

namespace PdfFixtures {

QByteArray makePdf(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and then the writer, so the PDF's closing parts are in
        // the buffer before it is read.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(100, 100, QStringLiteral("Page %1").arg(page + 1));
        }
    }
    return buffer.data();
}

bool writePdf(const QString &path, int pages)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(makePdf(pages)) >= 0;
}

namespace {

// Qt's PDF writer at 72 dpi without margins, drawing `pages` pages on `device`
// (the writer, or a recorder painting on it) with `paint`.
void paintPages(QPdfWriter &writer, QPaintDevice &device, qsizetype pages, const PagePainter &paint,
                const std::function<void()> &newPage)
{
    // At 72 dpi one painter unit is one PDF point. This is set before the painter begins, as the
    // painter takes its scale from the device.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Local to this function, so painting has ended, and the file is complete, by the time a
    // caller reads its buffer.
    QPainter painter(&device);
    for (qsizetype page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
            // Runs after the writer has moved on and before the page is painted, so a recorder
            // files what follows under the new page. The first page gets no call.
            newPage();
        }
        paint(painter, page);
    }
}

} // namespace

QByteArray qtPdf(qsizetype pages, const PagePainter &paint)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    paintPages(writer, writer, pages, paint, [] {});
    return buffer.data();
}

QByteArray finishedPdf(qsizetype pages, const PagePainter &paint, QByteArray *qtPdf, bool grey)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The painter draws on the recorder, which passes the painting to the writer and is then given
    // to the engine along with the writer's bytes.
    DrawnTextRecorder recorder(&writer, grey ? DrawnTextRecorder::Ink::grey : DrawnTextRecorder::Ink::asPainted);
    paintPages(writer, recorder, pages, paint, [&] { recorder.startPage(); });
    if (qtPdf)
        *qtPdf = buffer.data();
    return PdfModule::engine()->finishedPDF(buffer.data(), recorder);
}

namespace {

void addAnnotation(Poppler::Document &document, int pageIndex, Poppler::Annotation &annotation, const QRectF &boundary,
                   const QString &contents, const QColor &color)
{
    // Poppler's boundaries are fractions of the page with the origin at the top left, unlike the
    // points `highlightObject` takes.
    annotation.setBoundary(boundary);
    annotation.setContents(contents);
    // `style` gives a copy, so the colour takes effect only once the style is set back.
    Poppler::Annotation::Style style = annotation.style();
    style.setColor(color);
    annotation.setStyle(style);
    document.page(pageIndex)->addAnnotation(&annotation);
}

} // namespace

void addTextAnnotation(Poppler::Document &document, int pageIndex, const QRectF &boundary, const QString &contents,
                       const QColor &color)
{
    Poppler::TextAnnotation annotation(Poppler::TextAnnotation::Linked);
    addAnnotation(document, pageIndex, annotation, boundary, contents, color);
}

void addHighlight(Poppler::Document &document, int pageIndex, const QRectF &boundary, const QString &contents,
                  const QColor &color)
{
    Poppler::HighlightAnnotation annotation;
    annotation.setHighlightType(Poppler::HighlightAnnotation::Highlight);
    Poppler::HighlightAnnotation::Quad quad;
    // The corners run clockwise from the top left, and cover the same area as the annotation's
    // boundary.
    quad.points[0] = boundary.topLeft();
    quad.points[1] = boundary.topRight();
    quad.points[2] = boundary.bottomRight();
    quad.points[3] = boundary.bottomLeft();
    quad.capStart = quad.capEnd = false;
    quad.feather = 0;
    annotation.setHighlightQuads({quad});
    addAnnotation(document, pageIndex, annotation, boundary, contents, color);
}

QByteArray popplerBytes(Poppler::Document &document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const std::unique_ptr<Poppler::PDFConverter> converter = document.pdfConverter();
    converter->setOutputDevice(&buffer);
    // Without this option the converter writes the document as it was loaded, leaving out added
    // annotations.
    converter->setPDFOptions(Poppler::PDFConverter::WithChanges);
    if (!converter->convert())
        return {};
    return buffer.data();
}

QByteArray editedWithQpdf(const QByteArray &pdf, const QList<PageEdit> &edits, const std::optional<QString> &userPassword,
                          bool objectStreams)
{
    qpdf_data q = qpdf_init();
    qpdf_set_suppress_warnings(q, QPDF_TRUE);
    QByteArray result;
    // The result is a set of bits; a file read with warnings alone still goes on to be edited.
    if (!(qpdf_read_memory(q, "fixture", pdf.constData(), pdf.size(), nullptr) & QPDF_ERRORS)) {
        for (const PageEdit &edit : edits) {
            const qpdf_oh page = qpdf_get_page_n(q, size_t(edit.pageIndex));
            if (edit.cropBox)
                qpdf_oh_replace_key(q, page, "/CropBox", qpdf_oh_parse(q, edit.cropBox->toLatin1().constData()));
            if (edit.rotate)
                qpdf_oh_replace_key(q, page, "/Rotate", qpdf_oh_new_integer(q, *edit.rotate));
            if (!edit.annotations.isEmpty()) {
                // A fresh array takes the place of the page's annotations, so those it had before
                // are no longer listed. An edit without annotations leaves them alone.
                const qpdf_oh annots = qpdf_oh_new_array(q);
                for (const QString &source : edit.annotations) {
                    const qpdf_oh annotation = qpdf_oh_parse(q, source.toUtf8().constData());
                    // Points the annotation back to its page. It is then made an object of its
                    // own, and the array holds a reference to it.
                    qpdf_oh_replace_key(q, annotation, "/P", page);
                    qpdf_oh_append_item(q, annots, qpdf_make_indirect_object(q, annotation));
                }
                qpdf_oh_replace_key(q, page, "/Annots", annots);
            }
        }
        // Sets up the writer that the object stream and encryption settings apply to, so it comes
        // before them, and they before `qpdf_write`.
        qpdf_init_write_memory(q);
        if (objectStreams)
            qpdf_set_object_stream_mode(q, qpdf_o_generate);
        // Without a password the output is not encrypted by this step; with one it uses revision
        // 6, which is AES-256.
        if (userPassword) {
            const QByteArray user = userPassword->toUtf8();
            qpdf_set_r6_encryption_parameters2(q, user.constData(), "owner", QPDF_TRUE, QPDF_TRUE, QPDF_TRUE, QPDF_TRUE,
                                               QPDF_TRUE, QPDF_TRUE, qpdf_r3p_full, QPDF_TRUE);
        }
        // The buffer belongs to `q`, so its bytes are copied before the cleanup frees them.
        if (!(qpdf_write(q) & QPDF_ERRORS))
            result = QByteArray(reinterpret_cast<const char *>(qpdf_get_buffer(q)), qsizetype(qpdf_get_buffer_length(q)));
    }
    qpdf_cleanup(&q);
    return result;
}

// Object i of the list becomes number i + 1. The trailer names object 1 as the root, so the
// catalogue must come first.
QByteArray rawPdf(const QList<QByteArray> &objects)
{
    QByteArray out("%PDF-1.7\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype table = out.size();
    // The table also counts the free entry 0, so three objects give "0 4". Each entry must be
    // exactly 20 bytes, which the two-byte line end completes.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f\r\n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(table) + "\n%%EOF\n";
    return out;
}

QByteArray longPdf(int pages)
{
    // 1 catalogue, 2 page tree, 3 the font, then a page and its content per page.
    constexpr int firstPage = 4;
    QByteArray kids;
    // Twelve bytes hold a seven-digit object number and " 0 R ".
    kids.reserve(qsizetype(pages) * 12);
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(firstPage + 2 * i) + " 0 R ";
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    objects.reserve(3 + 2 * qsizetype(pages));
    for (int i = 0; i < pages; ++i) {
        const QByteArray content = "BT /F1 24 Tf 72 700 Td (Page " + QByteArray::number(i + 1) + ") Tj ET";
        // The page at index i is object 4 + 2i and its content the next one, so index 2 has 8 and
        // 9. The first page differs in size from the rest.
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox " + QByteArray(i == 0 ? "[0 0 612 792]" : "[0 0 595 842]")
                       + " /Resources << /Font << /F1 3 0 R >> >> /Contents " + QByteArray::number(firstPage + 2 * i + 1)
                       + " 0 R >>");
        // The length counts the content alone, not the line breaks that set it off from the
        // keywords.
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    return rawPdf(objects);
}

QByteArray damagedPdf(int pages, int brokenReferences, DamagedPart part)
{
    // 1 catalogue, 2 page tree, 3 the damaged object stream, then a page and
    // its content per page, then the objects placed in the stream, then the
    // cross-reference stream.
    const int firstPage = 4;
    // With 2 pages and 3 references, the pages and contents are objects 4 to 7, the placed objects
    // 8 to 10 and the cross-reference stream 11.
    const int firstPlaced = firstPage + 2 * pages;
    const int crossReferences = firstPlaced + brokenReferences;
    // Its header pairs each object with an offset; the last pair goes
    // backwards, so the stream is refused only once all are read.
    constexpr int headerPairs = 30000;
    QByteArray header;
    // Offsets climb from 0 to 89,997 in steps of 3, before the closing pair falls back to 0.
    for (int i = 0; i < headerPairs; ++i)
        header += QByteArray::number(i) + ' ' + QByteArray::number(i * 3) + ' ';
    header += "1 0 ";
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(firstPage + 2 * i) + " 0 R ";
    QByteArray names;
    QByteArray drawing;
    for (int i = 0; i < brokenReferences; ++i) {
        // Each name leads to a different placed object, and the drawing uses each once, so the
        // first page asks for all of them.
        names += "/X" + QByteArray::number(i) + ' ' + QByteArray::number(firstPlaced + i) + " 0 R ";
        drawing += part == DamagedPart::drawnObjects ? "/X" + QByteArray::number(i) + " Do "
                                                     : "BT /X" + QByteArray::number(i) + " 12 Tf (a) Tj ET ";
    }
    const QByteArray kind = part == DamagedPart::drawnObjects ? "/XObject" : "/Font";
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
        "<< /Type /ObjStm /N " + QByteArray::number(headerPairs + 1) + " /First " + QByteArray::number(header.size())
            + " /Length " + QByteArray::number(header.size()) + " >>\nstream\n" + header + "\nendstream",
    };
    for (int i = 0; i < pages; ++i) {
        // Only the first page depends on the damaged stream; the others carry their own font and
        // text.
        const QByteArray content = i == 0 ? drawing
                                          : "BT /F1 24 Tf 72 700 Td (Page " + QByteArray::number(i + 1) + ") Tj ET";
        const QByteArray resources = i == 0 ? kind + " << " + names + ">>"
                                            : "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << " + resources
                       + " >> /Contents " + QByteArray::number(firstPage + 2 * i + 1) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    QByteArray out("%PDF-1.7\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    // One entry of 1 + 4 + 2 bytes, high byte first, to match the /W widths below: row(2, 3, 5) is
    // 02 00000003 0005.
    const auto row = [](int type, quint32 field2, quint16 field3) {
        QByteArray bytes(1, char(type));
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((field2 >> shift) & 0xff);
        return bytes + char(field3 >> 8) + char(field3 & 0xff);
    };
    const qsizetype table = out.size();
    // Entries follow object numbers from 0 without gaps, since the stream gives no /Index. Object
    // 0 is the free one.
    QByteArray rows = row(0, 0, 65535);
    for (const qsizetype offset : offsets)
        rows += row(1, quint32(offset), 0);
    for (int i = 0; i < brokenReferences; ++i)
        rows += row(2, 3, quint16(i));
    // The cross-reference stream lists itself last, at the offset where it is about to be written.
    rows += row(1, quint32(table), 0);
    out += QByteArray::number(crossReferences) + " 0 obj\n<< /Type /XRef /Size " + QByteArray::number(crossReferences + 1)
        + " /W [1 4 2] /Root 1 0 R /Length " + QByteArray::number(rows.size()) + " >>\nstream\n" + rows
        + "\nendstream\nendobj\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return out;
}

QString highlightObject(const QRectF &points, const QString &contents, const QString &extraKeys, const QString &color)
{
    // PDF's y axis points up, so `top`, the smaller y, is the lower edge. QRectF(10, 20, 30, 40)
    // gives the rectangle "10 20 40 60".
    const QString rect = QStringLiteral("%1 %2 %3 %4")
                             .arg(points.left())
                             .arg(points.top())
                             .arg(points.right())
                             .arg(points.bottom());
    // Upper edge first, each from left to right: the same example gives "10 60 40 60 10 20 40 20".
    const QString quad = QStringLiteral("%1 %2 %3 %2 %1 %4 %3 %4")
                             .arg(points.left())
                             .arg(points.bottom())
                             .arg(points.right())
                             .arg(points.top());
    // The strings are filled in by a single call, so a "%1" within `contents` stays as text.
    // `contents` lands between parentheses unchanged and must already be valid in a PDF string.
    return QStringLiteral("<< /Type /Annot /Subtype /Highlight /Rect [%1] /QuadPoints [%2] /C [%3] /Contents (%4) %5 >>")
        .arg(rect, quad, color, contents, extraKeys);
}

} // namespace PdfFixtures
