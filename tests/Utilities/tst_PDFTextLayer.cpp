#include "support/PdfFixtures.h"
#include "support/TestEnvironment.h"

#include "Utilities/Pdf/PdfModule.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Lines of text one under another, each from the left margin.
void drawLines(QPainter &painter, const QStringList &lines)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            painter.drawText(QPointF(20, 30 + 20 * i), lines.at(i));
    }
}

// The PDF of `written`, its text layer put right after a recording pass
// that drew `recorded`: an empty line draws nothing.
QByteArray finished(const QStringList &written, const QStringList &recorded)
{
    return PdfFixtures::finishedPdf(
        1, [&](QPainter &painter, qsizetype) { drawLines(painter, written); }, 1,
        [&](QPainter &painter, qsizetype) { drawLines(painter, recorded); });
}

// The PDF's text as pdftotext copies it line by line, without direction
// marks and with one space between words.
QStringList copiedLines(const QByteArray &pdf)
{
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size())
        return {u"unwritten"_qs};
    file.close();
    QProcess process;
    process.start(u"pdftotext"_qs, {u"-layout"_qs, u"-enc"_qs, u"UTF-8"_qs, file.fileName(), u"-"_qs});
    process.waitForFinished(60000);
    static const QRegularExpression marks(u"[\u200E\u200F\u202A-\u202E\u2066-\u2069]"_qs);
    QStringList lines;
    for (QString line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        line = line.remove(marks).simplified();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

} // namespace

// Qt's PDF writer names glyphs by its fonts' maps and puts them in drawing
// order; the text layer is put right from what a recording pass saw drawn,
// matching each text object with the run it was drawn for.
class PDFTextLayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(PdfModule::engine()); }

    // Right-to-left words, at a line's end and with their marks, copy out as
    // typed; a run the recording saw that put nothing on the page, or text
    // on the page it did not see, costs no other line its text.
    void eachRunKeepsItsOwnText_data()
    {
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("recorded");
        // Mostly left to right, as readers take the page to read.
        const QStringList lines = {u"Arabic at the end: اللغة العربية"_qs, u"بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ"_qs,
                                   u"עִבְרִית שָׁלוֹם"_qs, u"Latin after them, long enough to read left to right."_qs,
                                   u"The office files fit fine, and the affluent flow."_qs};
        QTest::newRow("as drawn") << lines << lines;
        QStringList withNothingDrawn = lines;
        withNothingDrawn.insert(1, u"nothing of this reached the page"_qs);
        QStringList withGap = lines;
        withGap.insert(1, QString());
        QTest::newRow("a run that put nothing on the page") << withGap << withNothingDrawn;
        QStringList unseen = lines;
        unseen.insert(2, u"Text the recording did not see"_qs);
        QStringList unseenGap = lines;
        unseenGap.insert(2, QString());
        QTest::newRow("text no run stands for") << unseen << unseenGap;
    }
    void eachRunKeepsItsOwnText()
    {
        QFETCH(QStringList, written);
        QFETCH(QStringList, recorded);
        QStringList wanted = written;
        wanted.removeAll(QString());
        QCOMPARE(copiedLines(finished(written, recorded)), wanted);
    }
};

QUILLSTEAD_TEST_MAIN(PDFTextLayerTest)
#include "tst_PDFTextLayer.moc"
