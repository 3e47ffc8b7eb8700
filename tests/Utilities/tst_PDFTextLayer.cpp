#include "support/PdfFixtures.h"
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include "Utilities/Pdf/DrawnTextRecorder.h"
#include "Utilities/Pdf/PdfModule.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <poppler-qt6.h>

namespace {

// A line drawn through a perspective, which Qt's PDF writer draws as
// outlines and puts no text object on the page for.
const QString outlines = u"outlines: "_qs;

// Lines one under another from the left margin, in `family`, each in its
// own colour; a line starting with `outlines` is drawn as outlines.
void drawLines(QPainter &painter, const QStringList &lines, const QString &family)
{
    QFont font(family);
    font.setPixelSize(12);
    painter.setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        painter.setPen(QColor::fromRgba64(quint16(0x1111 * i), 0x2345, quint16(0x6789 + i)));
        const QPointF at(20, 30 + 20 * i);
        if (lines.at(i).startsWith(outlines)) {
            painter.save();
            painter.setTransform(QTransform(1, 0, 1e-7, 0, 1, 0, 0, 0, 1));
            painter.drawText(at, lines.at(i));
            painter.restore();
        } else {
            painter.drawText(at, lines.at(i));
        }
    }
}

// A program's standard output on a PDF.
QByteArray output(const QString &program, const QStringList &arguments, const QByteArray &pdf)
{
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size())
        return "unwritten";
    file.close();
    QProcess process;
    process.start(program, arguments + QStringList{file.fileName(), u"-"_qs});
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// Text as readers are compared on it: direction marks and white space
// aside (readers space ideographs as they see fit), composed.
QString comparable(QString text)
{
    static const QRegularExpression aside(u"[\u200E\u200F\u202A-\u202E\u2066-\u2069\\s]"_qs);
    return text.remove(aside).normalized(QString::NormalizationForm_C);
}

// The PDF's text as pdftotext copies it line by line.
QStringList copiedLines(const QByteArray &pdf)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(output(u"pdftotext"_qs, {u"-layout"_qs, u"-enc"_qs, u"UTF-8"_qs}, pdf)).split(u'\n')) {
        if (!comparable(line).isEmpty())
            lines.append(comparable(line));
    }
    return lines;
}

// The colours the page's text objects are filled with, as sixteen-bit RGB.
QSet<quint64> textColours(const QByteArray &pdf)
{
    const QStringList lines = QString::fromLatin1(output(u"qpdf"_qs, {u"--qdf"_qs, u"--object-streams=disable"_qs}, pdf)).split(u'\n');
    QSet<quint64> colours;
    QString fill;
    for (const QString &line : lines) {
        if (line.endsWith(u" scn"_qs))
            fill = line;
        if (line != u"BT"_qs)
            continue;
        const QStringList parts = fill.split(u' ');
        const QColor colour = QColor::fromRgbF(parts.value(parts.size() - 4).toFloat(), parts.value(parts.size() - 3).toFloat(),
                                               parts.value(parts.size() - 2).toFloat());
        colours.insert(quint64(qRgba64(colour.rgba64().red(), colour.rgba64().green(), colour.rgba64().blue(), 0xFFFF)));
    }
    return colours;
}

QImage rendered(const QByteArray &pdf)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    return document ? document->page(0)->renderToImage(144, 144) : QImage();
}

// Shapes, clips, an image, opacity and decorated text, as a note's page
// draws them.
void drawScene(QPainter &painter)
{
    painter.fillRect(QRectF(0, 0, 300, 300), QColor(250, 245, 230));
    QLinearGradient gradient(0, 0, 100, 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    QPainterPath path;
    path.addEllipse(QRectF(20, 20, 100, 60));
    painter.setBrush(gradient);
    painter.setPen(QPen(Qt::darkGreen, 3, Qt::DashLine));
    painter.drawPath(path);
    painter.save();
    painter.setClipRect(QRectF(10, 100, 120, 30));
    painter.setOpacity(0.5);
    painter.fillRect(QRectF(0, 90, 200, 60), Qt::magenta);
    painter.restore();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(0, 128, 255, 160));
    painter.drawImage(QRectF(150, 20, 64, 64), image);
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(14);
    font.setUnderline(true);
    painter.setFont(font);
    painter.setPen(QColor(20, 40, 60, 200));
    painter.drawText(QPointF(20, 170), u"Underlined, translucent"_qs);
    font.setUnderline(false);
    font.setStrikeOut(true);
    painter.setFont(font);
    painter.rotate(10);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(40, 200), u"Turned and struck"_qs);
}

} // namespace

// Qt's PDF writer names glyphs by its fonts' maps and puts them in drawing
// order; the text layer gives each text object the text of the run it was
// drawn for, found by the colour the run's number is written in.
class PDFTextLayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(PdfModule::engine()); }

    // Lines whose runs draw the same glyphs for other text (a radical and
    // its ideograph, a compatibility ideograph, one beyond the first plane
    // beside its twin), right-to-left lines and a line drawn as outlines,
    // with no text object, among them: each line copies out its own text.
    void eachObjectCarriesItsOwnRun_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("lines");
        const QString cjk = u"Noto Sans CJK JP"_qs;
        QTest::newRow("look-alikes") << cjk
                                     << QStringList{u"⻑ beside 長 and ⼀ beside 一"_qs, u"長一長一 and 一長"_qs, u"﨑 beside 崎"_qs,
                                                    u"𠮟 beside 叱"_qs, u"尢 幺 長 兀 艹 辶"_qs, u"⺐ ⺓ ⻑ ⺎ ⺾ ⻍"_qs};
        QTest::newRow("look-alikes about outlines")
            << cjk << QStringList{u"⻑ beside 長"_qs, outlines + u"長 beside ⻑"_qs, u"長一長一 and 一長"_qs, u"𠮟 beside 叱"_qs};
        QTest::newRow("right to left about outlines")
            << u"DejaVu Sans"_qs
            << QStringList{u"Arabic at the end: اللغة العربية"_qs, outlines + u"nothing of this is text"_qs,
                           u"בְּרֵאשִׁית (שָׁלוֹם)"_qs, u"Latin after them, long enough to read left to right."_qs,
                           u"The office files fit fine, and the affluent flow."_qs};
    }
    void eachObjectCarriesItsOwnRun()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, lines);
        const QByteArray pdf = PdfFixtures::finishedPdf(1, [&](QPainter &painter, qsizetype) { drawLines(painter, lines, family); });
        QStringList wanted;
        for (const QString &line : lines) {
            if (!line.startsWith(outlines))
                wanted.append(comparable(line));
        }
        QCOMPARE(copiedLines(pdf), wanted);
        // The outlines show.
        const QImage page = rendered(pdf);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines.at(i).startsWith(outlines))
                continue;
            int ink = 0;
            for (int y = int(2 * (20 + 20 * i)); y < int(2 * (32 + 20 * i)); ++y) {
                for (int x = 40; x < 400; ++x)
                    ink += qGray(page.pixel(x, y)) < 128;
            }
            QVERIFY2(ink > 100, qPrintable(QString::number(ink)));
        }
    }

    // Each run's text is drawn in the colour its pen has, the number it
    // was written with taken out again.
    void colourGivenBack()
    {
        const QStringList lines = {u"First line"_qs, u"Second line"_qs, u"Third line"_qs, u"Fourth line"_qs};
        QByteArray qtPdf;
        const QByteArray pdf =
            PdfFixtures::finishedPdf(1, [&](QPainter &painter, qsizetype) { drawLines(painter, lines, u"DejaVu Sans"_qs); }, &qtPdf);
        QSet<quint64> pens;
        for (qsizetype i = 0; i < lines.size(); ++i)
            pens.insert(quint64(qRgba64(quint16(0x1111 * i), 0x2345, quint16(0x6789 + i), 0xFFFF)));
        QVERIFY(textColours(qtPdf) != pens);
        QCOMPARE(textColours(pdf), pens);
    }

    // Text in a fully transparent colour (text a note hides) is drawn
    // invisibly, for readers that ignore opacity too, and still copies out;
    // no other text is.
    void transparentTextIsDrawnInvisibly()
    {
        QByteArray qtPdf;
        const QByteArray pdf = PdfFixtures::finishedPdf(1, [](QPainter &painter, qsizetype) {
            QFont font(u"DejaVu Sans"_qs);
            font.setPixelSize(14);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(20, 30), u"Shown words"_qs);
            painter.setPen(QColor(200, 30, 30, 0));
            painter.drawText(QPointF(20, 60), u"Hidden words"_qs);
        }, &qtPdf);
        QCOMPARE(copiedLines(pdf), (QStringList{u"Shownwords"_qs, u"Hiddenwords"_qs}));
        const QString content = QString::fromLatin1(output(u"qpdf"_qs, {u"--qdf"_qs, u"--object-streams=disable"_qs}, pdf));
        QCOMPARE(content.count(u"\nBT\n3 Tr\n"_qs), 1);
        QCOMPARE(content.count(u"\nBT\n"_qs), 2);
        const QImage page = rendered(pdf);
        QVERIFY(RenderChecks::inkPixels(page, QRect(40, 40, 300, 30), Qt::white) > 50);
        QCOMPARE(RenderChecks::inkPixels(page, QRect(40, 95, 300, 30), Qt::white, 1.01), 0);
    }

    // In grey, the page shows as Qt's printers print it in grey (shapes,
    // pictures and text, their opacity kept), and its gradient in grey too,
    // which Qt's printers leave in colour; the same on a printer through a
    // recorder that numbers no runs.
    void greyAsQtPrintsGrey()
    {
        const auto printed = [](bool throughRecorder) {
            QTemporaryFile file;
            if (!file.open())
                return QImage();
            {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(file.fileName());
                printer.setColorMode(QPrinter::GrayScale);
                printer.setResolution(72);
                printer.setPageSize(QPageSize(QPageSize::A4));
                printer.setFullPage(true);
                DrawnTextRecorder recorder(&printer, DrawnTextRecorder::Ink::grey, DrawnTextRecorder::RunNumbers::none);
                QPainter painter(throughRecorder ? static_cast<QPaintDevice *>(&recorder) : &printer);
                drawScene(painter);
            }
            return rendered(file.readAll());
        };
        const QImage qtGrey = printed(false);
        const QImage onPrinter = printed(true);
        const QImage recorded =
            rendered(PdfFixtures::finishedPdf(1, [](QPainter &painter, qsizetype) { drawScene(painter); }, nullptr, true));
        QVERIFY(!qtGrey.isNull() && !onPrinter.isNull());
        QCOMPARE(recorded.size(), qtGrey.size());
        QCOMPARE(onPrinter.size(), qtGrey.size());
        // The gradient's ellipse, its pen included, at 144 dpi.
        const QRect gradient(34, 34, 212, 132);
        qsizetype differing = 0;
        qsizetype coloured = 0;
        const auto apart = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 3;
        };
        for (int y = 0; y < recorded.height(); ++y) {
            for (int x = 0; x < recorded.width(); ++x) {
                const QRgb pixel = recorded.pixel(x, y);
                differing += apart(pixel, onPrinter.pixel(x, y)) || (!gradient.contains(x, y) && apart(pixel, qtGrey.pixel(x, y)));
                coloured += qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel);
            }
        }
        QCOMPARE(coloured, 0);
        QCOMPARE(differing, 0);
    }

    // Painted through the recorder, a page shows as it does painted on the
    // PDF writer itself.
    void recorderPaintsAsTheWriter()
    {
        const QImage direct = rendered(PdfFixtures::qtPdf(1, [](QPainter &painter, qsizetype) { drawScene(painter); }));
        const QImage recorded = rendered(PdfFixtures::finishedPdf(1, [](QPainter &painter, qsizetype) { drawScene(painter); }));
        QVERIFY(!direct.isNull());
        QCOMPARE(recorded.size(), direct.size());
        qsizetype differing = 0;
        for (int y = 0; y < direct.height(); ++y) {
            for (int x = 0; x < direct.width(); ++x) {
                const QRgb a = direct.pixel(x, y);
                const QRgb b = recorded.pixel(x, y);
                differing += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 3;
            }
        }
        QCOMPARE(differing, 0);
    }
};

QUILLSTEAD_TEST_MAIN(PDFTextLayerTest)
#include "tst_PDFTextLayer.moc"
