/*
 * Checks when a JPEG file may go into an exported PDF as it is, in place of the image Qt writes.
 * The first test edits header bytes of a generated photo and asks JpegHeader::plainFrame which
 * variants it accepts. The second draws images on pages, each with the file it came from, and
 * looks for that file in the finished PDF. The export also leaves Qt's own PDF in a shared
 * variable, so a comparison with it has to follow the call of finished().
 */
#include "support/PdfFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Images/JpegHeader.h"
#include "Utilities/Pdf/DrawnTextRecorder.h"
#include "Utilities/Pdf/PdfModule.h"

#include <QPainter>
#include <QTest>

#include <poppler-qt6.h>

namespace {

// Where the segment with `marker` starts (its 0xFF), looking up to the first scan; -1 when there is none.
qsizetype segmentAt(const QByteArray &jpeg, uchar marker)
{
    // Starts after the two bytes that open a JPEG. A segment's length counts its own two bytes but
    // not the two of the marker, so a length of 00 10 moves on by 2 + 16 = 18. A length that leads
    // past the end stops the loop.
    for (qsizetype at = 2; at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF;) {
        // Tested before the check for the scan, so the scan's own marker, 0xDA, can be looked up
        // too.
        if (uchar(jpeg.at(at + 1)) == marker)
            return at;
        if (uchar(jpeg.at(at + 1)) == 0xDA)
            return -1;
        at += 2 + ((uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3)));
    }
    return -1;
}

QByteArray withAdobeMarker(const QByteArray &jpeg, char transform)
{
    // The new segment goes in front of the first quantization table. Its length, 0x0E, is 14: two
    // length bytes, five for the name, six more and the transform. The size 15 is given because
    // the literal holds zero bytes, and the literal is split because the A of the name would
    // otherwise be read as a hex digit.
    const qsizetype after = segmentAt(jpeg, 0xDB);
    return jpeg.left(after) + QByteArray("\xFF\xEE\x00\x0E" "Adobe" "\x00\x64\x00\x00\x00\x00", 15) + transform
        + jpeg.mid(after);
}

// Without its JFIF marker, its components named `ids`.
QByteArray unmarked(const QByteArray &jpeg, const QByteArray &ids)
{
    const qsizetype jfif = segmentAt(jpeg, 0xE0);
    QByteArray file = jpeg.left(jfif) + jpeg.mid(jfif + 2 + ((uchar(jpeg.at(jfif + 2)) << 8) | uchar(jpeg.at(jfif + 3))));
    // Looked up in the shortened file, since removing the segment moved everything behind it.
    const qsizetype frame = segmentAt(file, 0xC0);
    // The frame's marker, length, precision, height, width and component count take 10 bytes.
    // Three bytes per component follow, the id first, so the ids lie at 10, 13 and 16.
    for (qsizetype i = 0; i < ids.size(); ++i)
        file[frame + 10 + 3 * i] = ids.at(i);
    return file;
}

// The offset counts from the marker's 0xFF: 1 is the marker byte itself, 2 and 3 the length. The
// file must have the segment. The array is taken by value, so the caller's copy stays as it was.
QByteArray patched(QByteArray jpeg, uchar marker, qsizetype offset, uchar value)
{
    jpeg[segmentAt(jpeg, marker) + offset] = char(value);
    return jpeg;
}

// One image placed on a page, and the file the painter names for it.
struct Placed {
    QImage image;
    // Empty for an image that comes from no file.
    QByteArray file;
};
using Pages = QList<QList<Placed>>;

// Written anew by each call of finished(), so it belongs to the latest one.
QByteArray qtPDF;

// The PDF the export makes of `pages`, their images placed one under
// another. Qt's own PDF is kept in qtPDF.
QByteArray finished(const Pages &pages)
{
    return PdfFixtures::finishedPdf(
        pages.size(),
        [&](QPainter &painter, qsizetype page) {
            for (qsizetype k = 0; k < pages.at(page).size(); ++k) {
                // Lasts for one pass of the loop, so each file is named for the one image drawn
                // below it.
                const DrawnTextRecorder::PictureFile named(&painter, pages.at(page).at(k).file);
                painter.drawImage(QRectF(10, 10 + 100 * k, 120, 80), pages.at(page).at(k).image);
            }
        },
        &qtPDF);
}

} // namespace

class PDFJpegPassThroughTest : public QObject {
    Q_OBJECT

private slots:
    void filesThatShowAsQtShowsThem_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Invalid for none.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("components");
        using namespace TestImages;
        // The source of most rows, which differ from it in one respect each.
        const QByteArray photo = photoJPEG(QSize(64, 48));
        const QSize size(64, 48);
        QTest::newRow("baseline") << photo << size << 3;
        QTest::newRow("progressive") << photoJPEG(size, true) << size << 3;
        QTest::newRow("grey") << photoJPEG(size, false, QImage::Format_Grayscale8) << size << 1;
        QTest::newRow("EXIF, upright") << withExifOrientation(photo, 1) << size << 3;
        QTest::newRow("EXIF, upside down") << withExifOrientation(photo, 3) << QSize() << 0;
        QTest::newRow("EXIF, a quarter turn") << withExifOrientation(photo, 6) << QSize() << 0;
        QTest::newRow("EXIF, mirrored") << withExifOrientation(photo, 2) << QSize() << 0;
        // Offset 10 lies just behind the marker, the length and the six-byte Exif name, where the
        // byte order is given.
        QTest::newRow("EXIF that does not read") << patched(withExifOrientation(photo, 1), 0xE1, 10, 'X') << QSize() << 0;
        QTest::newRow("Adobe, YCbCr") << withAdobeMarker(photo, 1) << size << 3;
        // Qt's reader takes it as YCbCr for its JFIF marker, a PDF reader as RGB.
        QTest::newRow("Adobe, RGB") << withAdobeMarker(photo, 0) << QSize() << 0;
        QTest::newRow("Adobe CMYK") << adobeCmykJPEG() << QSize() << 0;
        QTest::newRow("no JFIF, components 1 2 3") << unmarked(photo, "\x01\x02\x03") << size << 3;
        QTest::newRow("no JFIF, components R G B") << unmarked(photo, "RGB") << QSize() << 0;
        // Offset 4 of the frame is the number of bits per sample.
        QTest::newRow("12 bits") << patched(photo, 0xC0, 4, 12) << QSize() << 0;
        // Offset 1 swaps the marker itself, so the same data claims another kind of coding.
        QTest::newRow("lossless") << patched(photo, 0xC0, 1, 0xC3) << QSize() << 0;
        QTest::newRow("arithmetic-coded") << patched(photo, 0xC0, 1, 0xC9) << QSize() << 0;
        // Offsets 5 and 6 are the two bytes of the height, here made 0.
        QTest::newRow("height given after the scan") << patched(patched(photo, 0xC0, 5, 0), 0xC0, 6, 0) << QSize() << 0;
        QTest::newRow("cut short") << photo.chopped(100) << QSize() << 0;
        // The first segment now claims 0xFFF0, or 65520, bytes.
        QTest::newRow("a segment past the end") << patched(patched(photo, 0xE0, 2, 0xFF), 0xE0, 3, 0xF0) << QSize() << 0;
        QTest::newRow("PNG") << encoded(size, Qt::red) << QSize() << 0;
        QTest::newRow("empty") << QByteArray() << QSize() << 0;
    }

    void filesThatShowAsQtShowsThem()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, size);
        QFETCH(int, components);
        const std::optional<JpegHeader::Frame> frame = JpegHeader::plainFrame(file);
        // A default QSize is invalid, so the rows with QSize() expect no frame and their component
        // count is not looked at.
        QCOMPARE(frame.has_value(), size.isValid());
        if (frame) {
            QCOMPARE(frame->size, size);
            QCOMPARE(frame->components, components);
        }
        // Every byte of the header made something else reads as well.
        const qsizetype scan = std::min<qsizetype>(segmentAt(file, 0xDA), 700);
        for (qsizetype at = 0; at < scan; ++at) {
            for (const char value : {'\x00', '\xFF'}) {
                // A fresh copy each time, so only one byte is wrong at once.
                QByteArray damaged = file;
                damaged[at] = value;
                JpegHeader::plainFrame(damaged);
            }
        }
    }

    // The photo's file replaces the image Qt wrote for it where the image
    // holds every pixel of one file; else the PDF is left as Qt wrote it.
    void imagesMatchedByPlace_data()
    {
        QTest::addColumn<Pages>("pages");
        QTest::addColumn<bool>("ownFile");
        const QByteArray photo = TestImages::photoJPEG(QSize(120, 80));
        // Same size as the first photo but progressive, so the two files differ in their bytes.
        const QByteArray otherPhoto = TestImages::photoJPEG(QSize(120, 80), true);
        const QImage shown = *ImageDecoding::decode(photo);
        const QImage other = *ImageDecoding::decode(otherPhoto);
        const QImage sign = *ImageDecoding::decode(TestImages::encoded(QSize(30, 30), Qt::blue));
        QTest::newRow("after a PNG") << Pages{{{sign, {}}, {shown, photo}}} << true;
        QTest::newRow("on two pages") << Pages{{{shown, photo}}, {{shown, photo}}} << true;
        QTest::newRow("after an image of no file") << Pages{{{other, {}}, {shown, photo}}} << true;
        // Scaled to 60 by 40, the image holds 2400 of the photo's 9600 pixels, too few to stand
        // for the file.
        QTest::newRow("placed scaled down") << Pages{{{shown.scaled(60, 40), photo}}} << false;
        // The same QImage is drawn twice under different files, so neither file can claim it.
        QTest::newRow("one image, two files") << Pages{{{shown, photo}, {shown, otherPhoto}}} << false;
    }

    void imagesMatchedByPlace()
    {
        QFETCH(Pages, pages);
        QFETCH(bool, ownFile);
        QVERIFY(PdfModule::engine());
        // In the rows that expect the file, the last image of the last page is the one that has
        // it.
        const QByteArray photo = pages.last().last().file;
        const QByteArray pdf = finished(pages);
        if (!ownFile) {
            // Byte for byte the same, which is only meaningful after finished() has filled qtPDF
            // for these pages.
            QCOMPARE(pdf, qtPDF);
            return;
        }
        QVERIFY(pdf.contains(photo));
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
        QVERIFY(document);
        // At 72 dpi one pixel is one point, so the positions used for drawing serve as pixel
        // positions.
        const QImage page = document->page(pages.size() - 1)->renderToImage(72, 72);
        // The photo's darkest corner, under the last image placed.
        const QColor corner = page.pixelColor(12, 12 + 100 * int(pages.last().size() - 1));
        // Expects dark blue. Having the bytes in the PDF is not enough: swapped or inverted
        // colours would fail here.
        QVERIFY2(corner.red() < 40 && corner.green() < 40 && corner.blue() > 120, qPrintable(corner.name()));
    }
};

QUILLSTEAD_TEST_MAIN(PDFJpegPassThroughTest)
#include "tst_PDFJpegPassThrough.moc"
