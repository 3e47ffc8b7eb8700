/*
 * Makes notes, sends them through ExportManager and reads the resulting files back with Poppler
 * and qpdf, so the checks see what a PDF reader would. Preferences come first: init() clears them,
 * a test writes its own, and printablePage() then lays the note out by them. Some tests look at
 * that page directly, others turn it into PDF bytes with pdfOf(), and outputPDF() takes a note
 * along each way out of the program. Exports and prints that run as jobs are waited for with
 * endOf(), while their owner and the recording save panel are still in scope. Text, link targets,
 * fill colours and rendered pixels are then compared with the note.
 */
#include "support/AwaitedWorkHold.h"
#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Models/Records/TextAttachment.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/RichText/ExportManager.h"
#include "Utilities/RichText/ExportProgress.h"
#include "Utilities/RichText/NoteOutputJob.h"
#include "Utilities/Formatting/ListMarkerRecognizer.h"
#include "Utilities/RichText/QuillsteadRTF.h"

#include "Platform/UserDefaults.h"

#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryFile>
#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QPageLayout>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>

#include <poppler-qt6.h>

#include <cmath>

// Lets the ink serve as a column of test data.
Q_DECLARE_METATYPE(DrawnTextRecorder::Ink)

namespace {

// Sets neither rich content nor RTF, so the page's text comes from the plain body.
NoteRecord textNote(const QString &title, const QString &body)
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.title = title;
    note.body = body;
    return note;
}

// A file that cannot be opened reads as empty, so callers that need to tell the two apart check
// for the file itself.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns null for bytes that Poppler cannot load, which the tests check before they use the
// document.
std::unique_ptr<Poppler::Document> popplerDocument(const QByteArray &bytes)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    // Smooths the text in rendered pages. The colour test turns this off again, as it needs
    // unmixed pixels.
    if (document)
        document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

// The page's PDF; empty when it cannot be made.
QByteArray pdfOf(const ExportManager::PrintablePage &page)
{
    const Result<QByteArray> pdf = ExportManager::pdfData(page);
    return pdf ? *pdf : QByteArray();
}

// An empty rectangle asks Poppler for the text of the whole page.
QString pageText(Poppler::Document &document, int page)
{
    return document.page(page)->text(QRectF());
}

QString paragraphs(int count)
{
    QStringList lines;
    // The word after the number makes each paragraph findable: "Paragraph 1 of" does not occur in
    // "Paragraph 11 of".
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("Paragraph %1 of a long note, long enough to fill a line or so of the column.").arg(i));
    return lines.join(QLatin1Char('\n'));
}

// Waits for an export or print begun beside the main thread to end: how it
// ended, or none without a job.
std::optional<NoteOutputJob::End> endOf(NoteOutputJob *job)
{
    if (!job)
        return std::nullopt;
    // wait() runs the event loop, through which the job reports its end to this thread. The long
    // limit leaves room for slow machines.
    QSignalSpy ended(job, &NoteOutputJob::ended);
    // Ends the whole test program, since a job still running could use objects the caller is about
    // to destroy.
    if (!ended.wait(120000))
        qFatal("the job did not end");
    return ended.first().first().value<NoteOutputJob::End>();
}

bool near(const QColor &a, const QColor &b)
{
    // A hundredth is about 2.5 steps of 255, enough for rounding when colours are blended or
    // rendered. The first colour must also be opaque, so the colour under test goes first.
    return std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01
        && std::abs(a.blueF() - b.blueF()) < 0.01 && a.alphaF() > 0.99;
}


// The PDF of the note as `output` makes it: "exported" through the save
// panel, "printed to a file" as the print panel's Print to File does,
// "printed on a printer" (Qt's PDF printer standing in for one) and
// "uploaded to Google Drive"; in grey on paper where `ink` says so.
QByteArray outputPDF(const NoteRecord &note, const QString &output, DrawnTextRecorder::Ink ink)
{
    // The folder goes when this function returns. Each branch therefore waits for its job and
    // reads the file before that.
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"out.pdf"_qs);
    QObject owner;
    if (output == u"exported"_qs) {
        // Answers the save panel with the path, so it has to exist before the export asks.
        RecordingUserInteraction ui;
        ui.saveAnswer = path;
        return endOf(ExportManager::exportNoteAsPDF(note, std::nullopt, &owner)) == NoteOutputJob::End::finished
            ? readFile(path) : QByteArray();
    }
    if (output == u"printed to a file"_qs) {
        const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
        return endOf(ExportManager::startPrintingToPDFFile(note, path, letter, ink, &owner)) == NoteOutputJob::End::finished
            ? readFile(path) : QByteArray();
    }
    if (output == u"printed on a printer"_qs) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        // The printer is set to the same kind of ink as the drawing is told to use.
        printer->setColorMode(ink == DrawnTextRecorder::Ink::grey ? QPrinter::GrayScale : QPrinter::Color);
        return endOf(ExportManager::startPrinting(note, std::move(printer), ink, &owner)) == NoteOutputJob::End::finished
            ? readFile(path) : QByteArray();
    }
    // The payload for the upload comes back from the call itself, so there is no job to wait for.
    // The ink is not passed on here, so a grey upload cannot be asked for.
    const auto payload = ExportManager::googleDrivePayload(note, ExportManager::GoogleDriveNoteExportFormat::pdf, std::nullopt);
    return payload ? payload->data : QByteArray();
}

// The file as qpdf writes it out for reading: streams uncompressed, every
// object on its own.
QString readable(const QByteArray &pdf)
{
    // The file exists as long as this object does, which covers the run of qpdf below.
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size())
        return {};
    // Writes out what is still buffered, as qpdf opens the file by its name.
    file.close();
    QProcess qpdf;
    qpdf.start(u"qpdf"_qs, {u"--qdf"_qs, u"--object-streams=disable"_qs, file.fileName(), u"-"_qs});
    qpdf.waitForFinished(60000);
    // Latin-1 maps each byte to one character, so bytes that are no text survive the trip. Should
    // qpdf not run, the result is empty and the callers find neither links nor fills.
    return QString::fromLatin1(qpdf.readAllStandardOutput());
}

// The targets of the file's link actions ("/URI (…)"), as its bytes hold them.
QList<QByteArray> uriActions(const QByteArray &pdf)
{
    QList<QByteArray> targets;
    // Takes the string up to its first unescaped closing parenthesis, so a target that holds an
    // escaped one is read whole.
    static const QRegularExpression uri(uR"(/URI\s*\(((?:[^()\\]|\\.)*)\))"_qs);
    // next() moves the iterator on, hence the missing step in the loop's head.
    for (auto match = uri.globalMatch(readable(pdf)); match.hasNext();) {
        QByteArray target = match.next().captured(1).toLatin1();
        static const QRegularExpression escape(uR"(\\(.))"_qs);
        // Drops the backslashes the file needs: "smile:\)" becomes "smile:)" again.
        targets.append(QString::fromLatin1(target).replace(escape, u"\\1"_qs).toLatin1());
    }
    return targets;
}

// The colours the file's text objects are filled with, to the 8-bit value.
QSet<QRgb> textFills(const QByteArray &pdf)
{
    QSet<QRgb> fills;
    QStringList fill;
    // Keeps the latest fill colour seen and books it when a text object begins. Fills that no text
    // follows, such as the page's background, are not counted on their own.
    for (const QString &line : readable(pdf).split(u'\n')) {
        if (line.endsWith(u" scn"_qs))
            fill = line.split(u' ');
        // BT opens a text object. A colour line with fewer than four parts cannot hold three
        // components and the operator.
        if (line != u"BT"_qs || fill.size() < 4)
            continue;
        // Counts from the end of the line, because a colour space may be named in front: the last
        // four parts are red, green, blue and the operator. A component of 0.5 becomes 128.
        const auto component = [&](qsizetype i) { return qRound(fill.at(fill.size() - 4 + i).toDouble() * 255); };
        fills.insert(qRgb(component(0), component(1), component(2)));
    }
    return fills;
}

} // namespace

class ExportManagerTest : public QObject {
    Q_OBJECT
private:
    // One folder for the whole run, so the tests use different file names in it.
    QTemporaryDir m_dir;
    // Points to the shared defaults and is not owned. It is set again before each test, and once
    // more by the test that loads hostile preferences.
    UserDefaults *m_defaults = nullptr;

private slots:
    void init() { m_defaults = &TestEnvironment::instance().resetDefaults(); }

    void suggestedFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        // Slashes would split the name into folders, so they become hyphens, also inside a word.
        QTest::newRow("slashes") << u"Q1/Q2 report / draft"_qs << u""_qs << u"pdf"_qs << u"Q1-Q2 report - draft.pdf"_qs;
        QTest::newRow("untitled") << u""_qs << u""_qs << u"txt"_qs << u"Untitled.txt"_qs;
        // A title of spaces counts as none. The name then comes from the first body line with text
        // in it, trimmed.
        QTest::newRow("first body line") << u"  "_qs << u"\n  Opening line \nmore"_qs << u"md"_qs << u"Opening line.md"_qs;
        // Apart from slashes nothing is replaced, and the title's own final dot stays in front of
        // the extension's.
        QTest::newRow("other characters kept") << u"a:b?*c."_qs << u""_qs << u"pdf"_qs << u"a:b?*c..pdf"_qs;
    }
    void suggestedFileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(ExportManager::suggestedFileName(textNote(title, body), extension), expected);
    }

    void pageColours_data()
    {
        QTest::addColumn<QVariantMap>("preferences");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor white(Qt::white);
        const QColor black(Qt::black);
        QTest::newRow("never written") << QVariantMap{} << white << black;
        // The paper's red of 0 would show at once if this mode read the paper colour.
        QTest::newRow("white page mode ignores paper")
            << QVariantMap{{u"settings.appearance.export.pageMode"_qs, u"whitePage"_qs},
                           {u"settings.appearance.pagePaper.background.red"_qs, 0.0}}
            << white << black;
        // At half opacity over white, green 0.9 becomes 0.95 and blue 0.8 becomes 0.9. The page
        // colour is therefore opaque.
        QTest::newRow("app paper over white")
            << QVariantMap{{u"settings.appearance.export.pageMode"_qs, u"appPageColor"_qs},
                           {u"settings.appearance.pagePaper.background.red"_qs, 1.0},
                           {u"settings.appearance.pagePaper.background.green"_qs, 0.9},
                           {u"settings.appearance.pagePaper.background.blue"_qs, 0.8},
                           {u"settings.appearance.pagePaper.background.alpha"_qs, 0.5}}
            << QColor::fromRgbF(1, 0.95f, 0.9f) << black;
        // Switching the paper off wins over both the page mode and the stored colour.
        QTest::newRow("paper switched off")
            << QVariantMap{{u"settings.appearance.export.pageMode"_qs, u"appPageColor"_qs},
                           {u"settings.appearance.pagePaper.background.enabled"_qs, false},
                           {u"settings.appearance.pagePaper.background.red"_qs, 0.0}}
            << white << black;
        // The text "false" is no boolean, so the switch counts as never written and the paper
        // stays on.
        QTest::newRow("enabled of another type counts as on; dark paper")
            << QVariantMap{{u"settings.appearance.export.pageMode"_qs, u"appPageColor"_qs},
                           {u"settings.appearance.pagePaper.background.enabled"_qs, u"false"_qs},
                           {u"settings.appearance.pagePaper.background.red"_qs, 0.1},
                           {u"settings.appearance.pagePaper.background.green"_qs, 0.1},
                           {u"settings.appearance.pagePaper.background.blue"_qs, 0.2},
                           {u"settings.appearance.pagePaper.background.alpha"_qs, 1.0}}
            << QColor::fromRgbF(0.1f, 0.1f, 0.2f) << white;
        // A red of the wrong type falls back to 1, while numbers out of range are held to it:
        // green -4 becomes 0 and blue 1e308 becomes 1. Without green, which weighs most in
        // luminance, the page is dark enough for white text.
        QTest::newRow("components of the wrong type or out of range")
            << QVariantMap{{u"settings.appearance.export.pageMode"_qs, u"appPageColor"_qs},
                           {u"settings.appearance.pagePaper.background.red"_qs, u"0"_qs},
                           {u"settings.appearance.pagePaper.background.green"_qs, -4.0},
                           {u"settings.appearance.pagePaper.background.blue"_qs, 1e308},
                           {u"settings.appearance.pagePaper.background.alpha"_qs, 1.0}}
            << QColor::fromRgbF(1, 0, 1) << white;
    }
    void pageColours()
    {
        QFETCH(QVariantMap, preferences);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        for (auto it = preferences.cbegin(); it != preferences.cend(); ++it)
            QVERIFY(m_defaults->setValue(it.key(), it.value()));
        const QColor resolved = ExportManager::resolvedExportPageBackgroundColor(*m_defaults);
        // Compared with some room, since blending and storing the colour both round.
        QVERIFY2(near(resolved, background), qPrintable(resolved.name(QColor::HexArgb)));
        QCOMPARE(ExportManager::resolvedExportTextColor(resolved), text);
    }

    void textColourThreshold()
    {
        // Luminance is read from the components as they are, 0.45 and up is light.
        QCOMPARE(ExportManager::resolvedExportTextColor(QColor::fromRgbF(0.45f, 0.45f, 0.45f)), QColor(Qt::black));
        QCOMPARE(ExportManager::resolvedExportTextColor(QColor::fromRgbF(0.44f, 0.44f, 0.44f)), QColor(Qt::white));
    }

    void pageGeometry_data()
    {
        QTest::addColumn<QVariantMap>("preferences");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("columnWidth");
        QTest::addColumn<double>("marginTop");
        // A Letter page is 612 points wide; less 72 on either side, the column has 468.
        QTest::newRow("defaults") << QVariantMap{} << QSizeF(612, 792) << 468.0 << 72.0;
        QTest::newRow("A4") << QVariantMap{{u"settings.editor.pageSizePreset"_qs, u"A4"_qs}} << QSizeF(595, 842) << 451.0 << 72.0;
        QTest::newRow("US Legal") << QVariantMap{{u"settings.editor.pageSizePreset"_qs, u"US Legal"_qs}} << QSizeF(612, 1008)
                                  << 468.0 << 72.0;
        // The left margin counts on both sides: 420 less twice 100 leaves 220.
        QTest::newRow("A5, left 100") << QVariantMap{{u"settings.editor.pageSizePreset"_qs, u"A5"_qs},
                                                     {u"settings.editor.pageMarginLeft"_qs, 100.0}}
                                      << QSizeF(420, 595) << 220.0 << 72.0;
        // Preset names match by exact case, so this one is unknown and the page stays Letter.
        QTest::newRow("no preset") << QVariantMap{{u"settings.editor.pageSizePreset"_qs, u"a4"_qs}} << QSizeF(612, 792)
                                   << 468.0 << 72.0;
        // A margin that is text and one below zero both fall back to 72, not to the nearest
        // allowed value.
        QTest::newRow("margins of the wrong type or negative")
            << QVariantMap{{u"settings.editor.pageMarginLeft"_qs, u"20"_qs}, {u"settings.editor.pageMarginTop"_qs, -5.0}}
            << QSizeF(612, 792) << 468.0 << 72.0;
        // Twice 306 uses up the whole width, so the column is held at 36 points. A top margin of 0
        // is a valid choice and is kept.
        QTest::newRow("margins that leave no column")
            << QVariantMap{{u"settings.editor.pageMarginLeft"_qs, 306.0}, {u"settings.editor.pageMarginTop"_qs, 0.0}}
            << QSizeF(612, 792) << 36.0 << 0.0;
    }
    void pageGeometry()
    {
        QFETCH(QVariantMap, preferences);
        QFETCH(QSizeF, size);
        QFETCH(double, columnWidth);
        QFETCH(double, marginTop);
        for (auto it = preferences.cbegin(); it != preferences.cend(); ++it)
            QVERIFY(m_defaults->setValue(it.key(), it.value()));
        const ExportManager::PrintablePage page = ExportManager::printablePage(textNote(u"Short"_qs, u"A line."_qs));
        QCOMPARE(page.size, size);
        // The document is laid out to the column alone; the margins are added around it when the
        // page is drawn.
        QCOMPARE(page.document->textWidth(), columnWidth);
        QCOMPARE(page.marginTop, marginTop);

        // The note is short enough for the height of the preset, so the PDF must have exactly the
        // size asked for.
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(pdfOf(page));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 1);
        QCOMPARE(pdf->page(0)->pageSizeF(), size);
        // A narrow column breaks the line, so look for one word.
        QVERIFY(pageText(*pdf, 0).contains(u"line."_qs));
    }

    void hostilePreferencesStillMakeAPage()
    {
        // Replaces the defaults init() made, so the pointer has to be taken again.
        m_defaults = &TestEnvironment::instance().resetDefaults(TestEnvironment::hostileInput(u"prefs-hostile-values.json"_qs));
        const ExportManager::PrintablePage page = ExportManager::printablePage(textNote(u"Title"_qs, u"Body text"_qs));
        // None of the stored values may carry through to the layout as they are: the width stays
        // that of Letter, the height is finite and the column keeps its lower limit of 36.
        QCOMPARE(page.size.width(), 612.0);
        QVERIFY(page.size.height() >= 792 && std::isfinite(page.size.height()));
        QVERIFY(page.document->textWidth() >= 36);
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(pdfOf(page));
        QVERIFY(pdf);
        QVERIFY(pageText(*pdf, 0).contains(u"Body"_qs));
    }

    void longNoteIsOneTallPage()
    {
        const ExportManager::PrintablePage page = ExportManager::printablePage(textNote(u"Long"_qs, paragraphs(300)));
        // The height of the text alone. The page adds a margin of 72 points above and below, hence
        // the 144.
        const double used = page.document->documentLayout()->documentSize().height();
        QVERIFY(used > 792);
        // The page grows in height only; its width stays the preset's.
        QCOMPARE(page.size, QSizeF(612, used + 144));
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(pdfOf(page));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 1);
        QCOMPARE(pdf->page(0)->pageSizeF().width(), 612.0);
        // The PDF may round its page size, so a point of difference is allowed.
        QVERIFY(std::abs(pdf->page(0)->pageSizeF().height() - (used + 144)) < 1);
        const QString text = pageText(*pdf, 0);
        // The first and the last paragraph together show that neither end was cut off.
        QVERIFY(text.contains(u"Paragraph 0 of"_qs));
        QVERIFY(text.contains(u"Paragraph 299 of"_qs));
    }

    // Past what PDF readers take, the page goes on on further pages of its
    // width, broken between lines: every line once, none cut.
    void tallPageContinuesOnFurtherPages()
    {
        const int count = 1400;
        const ExportManager::PrintablePage page = ExportManager::printablePage(textNote(u"Long"_qs, paragraphs(count)));
        // More than two full heights, which is why at least three pages are expected below. If the
        // text's size or the limit changes, the number of paragraphs may have to follow.
        QVERIFY(page.size.height() > 2 * ExportManager::maximumPDFPageHeight);
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(pdfOf(page));
        QVERIFY(pdf);
        QVERIFY(pdf->numPages() >= 3);
        QString text;
        for (int i = 0; i < pdf->numPages(); ++i) {
            const QSizeF size = pdf->page(i)->pageSizeF();
            QCOMPARE(size.width(), 612.0);
            if (i + 1 < pdf->numPages())
                QCOMPARE(size.height(), ExportManager::maximumPDFPageHeight);
            else
                QVERIFY(size.height() <= ExportManager::maximumPDFPageHeight);
            // Nothing stands in the margins: the text starts and ends 72 points in.
            for (const auto &box : pdf->page(i)->textList()) {
                // One point of slack on the 72-point margins, for how Poppler measures a word's
                // box. A line cut by a page break would stick out into the margin.
                QVERIFY2(box->boundingBox().top() >= 71 && box->boundingBox().bottom() <= size.height() - 71,
                         qPrintable(QStringLiteral("page %1 of %2: %3 at %4-%5").arg(i).arg(pdf->numPages()).arg(box->text())
                                        .arg(box->boundingBox().top()).arg(box->boundingBox().bottom())));
            }
            // The line break keeps the last word of one page from joining the first of the next.
            text += pageText(*pdf, i) + u'\n';
        }
        // Zero would mean a line lost at a page break, two that it was drawn on both sides.
        for (int i = 0; i < count; ++i)
            QCOMPARE(text.count(QStringLiteral("Paragraph %1 of").arg(i)), 1);
    }

    void headerAndFooter_data()
    {
        QTest::addColumn<QVariantMap>("preferences");
        QTest::addColumn<QString>("expectedText");
        // Without header and footer the document is the title, an empty line and the body.
        QTest::newRow("none written") << QVariantMap{} << u"Plan\n\nBody"_qs;
        // A header or footer with nothing to show adds no empty lines either.
        QTest::newRow("enabled, nothing in it")
            << QVariantMap{{u"settings.editor.headerEnabled"_qs, true}, {u"settings.editor.headerIncludeTitle"_qs, false},
                           {u"settings.editor.footerEnabled"_qs, true}}
            << u"Plan\n\nBody"_qs;
        // Here the header was never switched on and the footer is switched off, so what they would
        // contain has no effect.
        QTest::newRow("items off while disabled")
            << QVariantMap{{u"settings.editor.headerIncludeTitle"_qs, true},
                           {u"settings.editor.footerEnabled"_qs, false},
                           {u"settings.editor.footerText"_qs, u"x"_qs}}
            << u"Plan\n\nBody"_qs;
        // What the settings window shows for keys never written: the footer
        // on, the header's title on once the header is.
        QTest::newRow("defaults of unwritten switches")
            << QVariantMap{{u"settings.editor.headerEnabled"_qs, true}, {u"settings.editor.footerText"_qs, u"x"_qs}}
            << u"Plan\n\nPlan\n\nBody\n\nx"_qs;
        // The items are joined by a bullet with two spaces on either side. The header text brings
        // a space of its own, so three stand after the bullet and one at the end.
        QTest::newRow("title and text, untrimmed")
            << QVariantMap{{u"settings.editor.headerEnabled"_qs, true}, {u"settings.editor.headerIncludeTitle"_qs, true},
                           {u"settings.editor.headerText"_qs, u" Draft "_qs}, {u"settings.editor.footerEnabled"_qs, true},
                           {u"settings.editor.footerText"_qs, u"Confidential"_qs}}
            << u"Plan  \u2022   Draft \n\nPlan\n\nBody\n\nConfidential"_qs;
    }
    void headerAndFooter()
    {
        QFETCH(QVariantMap, preferences);
        QFETCH(QString, expectedText);
        for (auto it = preferences.cbegin(); it != preferences.cend(); ++it)
            QVERIFY(m_defaults->setValue(it.key(), it.value()));
        const ExportManager::PrintablePage page = ExportManager::printablePage(textNote(u"Plan"_qs, u"Body"_qs));
        QCOMPARE(page.document->toPlainText(), expectedText);
    }

    void headerLooksAndDate()
    {
        m_defaults->setBool(u"settings.editor.headerEnabled"_qs, true);
        m_defaults->setBool(u"settings.editor.headerIncludeTitle"_qs, true);
        m_defaults->setBool(u"settings.editor.headerIncludeDate"_qs, true);
        const ExportManager::PrintablePage page = ExportManager::printablePage(textNote(u"Plan"_qs, u"Body"_qs));
        const QTextBlock header = page.document->begin();
        // Splitting at the separator gives the title and the date; a third item or a changed
        // separator would show in the count.
        const QStringList items = header.text().split(u"  \u2022  "_qs);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.first(), u"Plan"_qs);
        // Looks for the year alone, because the rest of the date's form depends on the locale.
        QVERIFY(items.last().contains(QString::number(QDate::currentDate().year())));
        // The mask leaves out the vertical flags that an alignment may carry.
        QCOMPARE(header.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        const QTextCharFormat format = header.begin().fragment().charFormat();
        QCOMPARE(format.font().pointSizeF(), 9.0);
        QCOMPARE(format.foreground().color().alphaF(), 0.72f);
        // The blank lines below the header carry none of its attributes.
        QCOMPARE(header.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        // The first step from the header leads to the empty line and the second to the title.
        const QTextBlock title = header.next().next();
        QCOMPARE(title.text(), u"Plan"_qs);
        QCOMPARE(title.begin().fragment().charFormat().font().pointSizeF(), 20.0);
    }

    void bodySources()
    {
        QTextDocument rich;
        QTextCursor cursor(&rich);
        QTextCharFormat red;
        red.setForeground(QColor(Qt::red));
        cursor.insertText(u"Plain run "_qs);
        cursor.insertText(u"red run"_qs, red);
        // The rich content, the RTF and the plain body hold different texts, so the end of the
        // page tells which of them was used.
        NoteRecord note = textNote(u"Rich"_qs, u"plain body"_qs);
        note.richContentPayload = AttachmentManager::archivePayload(rich);
        QTextDocument rtfText;
        rtfText.setPlainText(u"From the RTF"_qs);
        note.bodyRTF = QuillsteadRTF::data(rtfText);

        // A dark page: uncoloured text turns white, coloured text keeps its colour.
        m_defaults->setString(u"settings.appearance.export.pageMode"_qs, u"appPageColor"_qs);
        // All three components at zero with full opacity make the page black.
        for (const char *component : {"red", "green", "blue"})
            m_defaults->setDouble(u"settings.appearance.pagePaper.background."_qs + QLatin1String(component), 0.0);
        m_defaults->setDouble(u"settings.appearance.pagePaper.background.alpha"_qs, 1.0);

        ExportManager::PrintablePage page = ExportManager::printablePage(note);
        QVERIFY(page.document->toPlainText().endsWith(u"Plain run red run"_qs));
        // Keyed by the text of each run. Runs with different colours are separate fragments, so
        // each has its own entry.
        QHash<QString, QColor> colours;
        for (QTextBlock block = page.document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                colours.insert(it.fragment().text(), it.fragment().charFormat().foreground().color());
        }
        QCOMPARE(colours.value(u"Rich"_qs), QColor(Qt::white));
        QCOMPARE(colours.value(u"Plain run "_qs), QColor(Qt::white));
        QCOMPARE(colours.value(u"red run"_qs), QColor(Qt::red));

        // The wrapper is valid JSON, but no archive can be read from it. The page then takes its
        // text from the RTF, the next source.
        note.richContentPayload = QByteArray("{\"version\":1,\"archiveData\":\"bm90IGFuIGFyY2hpdmU=\"}");
        QVERIFY(ExportManager::printablePage(note).document->toPlainText().endsWith(u"From the RTF"_qs));
        note.bodyRTF = QByteArray("{\\rtf1 unterminated");
        // A damaged RTF may be read as far as it goes or given up for the plain body. Either is
        // accepted, but the page must not end up without a body.
        QVERIFY(ExportManager::printablePage(note).document->toPlainText().endsWith(u"unterminated"_qs)
                || ExportManager::printablePage(note).document->toPlainText().endsWith(u"plain body"_qs));
        // Not recognised as RTF, so the plain body is the last resort.
        note.bodyRTF = QByteArray("not rtf at all");
        QVERIFY(ExportManager::printablePage(note).document->toPlainText().endsWith(u"plain body"_qs));

        // The rendered title is drawn in white on the black page.
        note.richContentPayload.reset();
        page = ExportManager::printablePage(note);
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(pdfOf(page));
        QVERIFY(pdf);
        // At 72 dots an inch a pixel is a point. The cut starts at 60, 60, so its corner lies in
        // the margin and shows the bare page, while the title starts 12 pixels further in.
        const QImage image = pdf->page(0)->renderToImage(72, 72, 60, 60, 200, 40);
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
        int whitePixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Counts pixels that are almost white; the softer edges of the letters are left out.
            for (int x = 0; x < image.width(); ++x)
                whitePixels += image.pixelColor(x, y).lightnessF() > 0.9;
        }
        QVERIFY2(whitePixels > 40, qPrintable(QString::number(whitePixels)));
    }

    void renderedPageTop()
    {
        m_defaults->setString(u"settings.appearance.export.pageMode"_qs, u"appPageColor"_qs);
        m_defaults->setDouble(u"settings.appearance.pagePaper.background.red"_qs, 0.98);
        m_defaults->setDouble(u"settings.appearance.pagePaper.background.green"_qs, 0.93);
        m_defaults->setDouble(u"settings.appearance.pagePaper.background.blue"_qs, 0.80);
        m_defaults->setBool(u"settings.editor.headerEnabled"_qs, true);
        m_defaults->setBool(u"settings.editor.headerIncludeTitle"_qs, true);
        m_defaults->setBool(u"settings.editor.headerIncludeDate"_qs, true);
        m_defaults->setBool(u"settings.editor.footerEnabled"_qs, true);
        m_defaults->setString(u"settings.editor.footerText"_qs, u"Draft for review"_qs);
        const ExportManager::PrintablePage page =
            ExportManager::printablePage(textNote(u"Harbour notes"_qs, paragraphs(6)));
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(pdfOf(page));
        QVERIFY(pdf);
        const QString text = pageText(*pdf, 0);
        QVERIFY(text.contains(u"Harbour notes"_qs));
        QVERIFY(text.contains(u"Draft for review"_qs));
        // At 96 dots an inch the margin is 96 pixels wide, so the pixel at 5, 5 is plain paper.
        const QImage image = pdf->page(0)->renderToImage(96, 96);
        // The paper colour at 0.92 over white fills the page, margins
        // included: 0.98, 0.93, 0.80 become 250, 239, 208.
        QVERIFY(near(image.pixelColor(5, 5), QColor(250, 239, 208)));
        // The header and the title are drawn on it, legibly.
        QVERIFY(RenderChecks::showsLegibleInk(image, QRect(0, 0, image.width(), image.height() / 4), 200));
        // Saves the top half of the page beside the test program, for a look by eye. No check
        // depends on it.
        const QString folder = QCoreApplication::applicationDirPath() + u"/screenshots"_qs;
        QDir().mkpath(folder);
        image.copy(0, 0, image.width(), image.height() / 2).save(folder + u"/export-page-top.png"_qs);
    }

    // A stretch with no place to break is wrapped at any character, as the
    // editor shows it, every line within the column and all of it there;
    // prose wraps by words.
    void aStretchWithNoPlaceToBreakWrapsAnywhere()
    {
        // 8000 characters without a space, far more than ten lines of the column.
        const QString digits = u"0123456789abcdef"_qs.repeated(500);
        const ExportManager::PrintablePage page = ExportManager::printablePage(textNote(u"Digits"_qs, digits));
        // The wrap mode belongs to the document as a whole, so one such stretch changes it for the
        // entire page.
        QCOMPARE(page.document->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
        // Offsets in the plain text are document positions, so the search leads to the body's
        // block.
        const QTextBlock body = page.document->findBlock(int(page.document->toPlainText().indexOf(digits)));
        QCOMPARE(body.text(), digits);
        QVERIFY(body.layout()->lineCount() > 10);
        // The natural width is what the characters take up, so a line that ran over the column
        // would show here.
        for (int i = 0; i < body.layout()->lineCount(); ++i)
            QVERIFY(body.layout()->lineAt(i).naturalTextWidth() <= page.document->textWidth());
        const ExportManager::PrintablePage prose = ExportManager::printablePage(textNote(u"Words"_qs, paragraphs(3)));
        QCOMPARE(prose.document->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    void hostileBodiesDoNotBreakTheExport()
    {
        for (const QString &path : TestEnvironment::hostileInputs()) {
            const QByteArray bytes = readFile(path);
            NoteRecord note = textNote(u"Hostile"_qs, u"fallback"_qs);
            // The same bytes serve as RTF and as rich content, so each file is offered to both
            // readers in one page.
            note.bodyRTF = bytes;
            note.richContentPayload = bytes;
            const ExportManager::PrintablePage page = ExportManager::printablePage(note);
            // The page's height follows from the layout, so a broken measure in the input would
            // surface here. The path in the message names the file.
            QVERIFY2(std::isfinite(page.size.height()), qPrintable(path));
            QVERIFY2(!pdfOf(page).isEmpty(), qPrintable(path));
        }
    }

    void textExports()
    {
        RecordingUserInteraction ui;
        // The slash tests the suggested name. The empty line, the accented letter and the final
        // line break test that the file holds the body's UTF-8 bytes unchanged.
        const NoteRecord note = textNote(u"Notes/Ideas"_qs, u"# Heading\n\nline two \u00e9\n"_qs);
        const QString text = m_dir.filePath(u"out.txt"_qs);
        const QString markdown = m_dir.filePath(u"out.md"_qs);
        QObject owner;
        // The panel's answer has to be in place before the export that asks for it, so it is
        // changed between the two.
        ui.saveAnswer = text;
        QCOMPARE(endOf(ExportManager::exportNoteAsPlainText(note, &owner)), NoteOutputJob::End::finished);
        ui.saveAnswer = markdown;
        QCOMPARE(endOf(ExportManager::exportNoteAsMarkdown(note, &owner)), NoteOutputJob::End::finished);
        QCOMPARE(ui.savePanels.size(), 2);
        QCOMPARE(ui.savePanels[0].suggestedName, u"Notes-Ideas.txt"_qs);
        QCOMPARE(ui.savePanels[0].nameFilters, QStringList{u"Text (*.txt)"_qs});
        QCOMPARE(ui.savePanels[1].suggestedName, u"Notes-Ideas.md"_qs);
        QCOMPARE(ui.savePanels[1].nameFilters, QStringList{u"Markdown (*.md)"_qs});
        QCOMPARE(readFile(text), note.body.toUtf8());
        // The body is already Markdown text, so both exports write the same bytes.
        QCOMPARE(readFile(markdown), readFile(text));
        QVERIFY(ui.alerts.isEmpty());
    }

    void cancelledPanelsWriteNothing()
    {
        RecordingUserInteraction ui;
        const NoteRecord note = textNote(u"T"_qs, u"B"_qs);
        QObject owner;
        // No answer is set, which stands for a cancelled panel. The export then returns no job at
        // all, rather than one that ends as cancelled.
        QVERIFY(!ExportManager::exportNoteAsPDF(note, std::nullopt, &owner));
        QVERIFY(!ExportManager::exportNoteAsPlainText(note, &owner));
        QVERIFY(!ExportManager::exportNoteAsMarkdown(note, &owner));
        // The panels were shown all the same; cancelling is no failure, so neither an alert nor a
        // beep follows.
        QCOMPARE(ui.savePanels.size(), 3);
        QCOMPARE(ui.savePanels[0].nameFilters, QStringList{u"PDF (*.pdf)"_qs});
        QVERIFY(ui.alerts.isEmpty());
        QCOMPARE(ui.beeps, 0);
    }

    void unwritableTargetsAlert()
    {
        RecordingUserInteraction ui;
        // A plain file where the target's folder should be: no write can succeed.
        QTemporaryDir dir;
        // A path below a plain file cannot be created, whatever rights the user running the test
        // has.
        QFile blocker(dir.filePath(u"not a folder"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const NoteRecord note = textNote(u"T"_qs, u"B"_qs);
        QObject owner;
        for (const char *name : {"out.pdf", "out.txt", "out.md"}) {
            ui.saveAnswer = blocker.fileName() + QLatin1Char('/') + QLatin1String(name);
            // The end of the name picks the export. The order of the names is also the order of
            // the alerts checked below.
            NoteOutputJob *job = QByteArray(name).endsWith("pdf")   ? ExportManager::exportNoteAsPDF(note, std::nullopt, &owner)
                                 : QByteArray(name).endsWith("txt") ? ExportManager::exportNoteAsPlainText(note, &owner)
                                                                    : ExportManager::exportNoteAsMarkdown(note, &owner);
            // The save panel was answered, so there is a job, and the failure arrives as its end.
            QCOMPARE(endOf(job), NoteOutputJob::End::failed);
        }
        QCOMPARE(ui.alerts.size(), 3);
        QCOMPARE(ui.alerts[0].title, u"Unable to Export PDF"_qs);
        QCOMPARE(ui.alerts[1].title, u"Unable to Export Plain Text"_qs);
        QCOMPARE(ui.alerts[2].title, u"Unable to Export Markdown"_qs);
        for (const UserInteraction::Alert &alert : ui.alerts) {
            QCOMPARE(alert.style, UserInteraction::AlertStyle::Warning);
            QVERIFY(!alert.message.isEmpty());
        }
        // Hidden files are listed too, so a temporary file left over from a failed write would be
        // found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"not a folder"_qs});
    }

    void pdfNoteExportsItsOwnDocument()
    {
        RecordingUserInteraction ui;
        NoteRecord note = textNote(u"Paper"_qs, u"PDF import"_qs);
        // The type and the payload make this a PDF note: its own three pages are exported, not a
        // page made from its title and body.
        note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
        note.embeddedFilePayload = PdfFixtures::makePdf(3);
        ui.saveAnswer = m_dir.filePath(u"paper.pdf"_qs);
        QObject owner;
        QCOMPARE(endOf(ExportManager::exportNoteAsPDF(note, std::nullopt, &owner)), NoteOutputJob::End::finished);
        QVERIFY(ui.alerts.isEmpty());
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(readFile(*ui.saveAnswer));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 3);
        // Pages count from 0, so index 2 is the third.
        QVERIFY(pageText(*pdf, 2).contains(u"Page 3"_qs));

        // Its asset missing and no bytes of its own: the fixed failure sentence.
        note.embeddedFilePayload.reset();
        // Names an asset in a project folder that the test does not create, so the bytes cannot be
        // found there either.
        note.embeddedFileAssetID = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_qs;
        ui.saveAnswer = m_dir.filePath(u"missing.pdf"_qs);
        QCOMPARE(endOf(ExportManager::exportNoteAsPDF(note, m_dir.filePath(u"Project"_qs), &owner)), NoteOutputJob::End::failed);
        QCOMPARE(ui.alerts.size(), 1);
        QCOMPARE(ui.alerts[0].title, u"Unable to Export PDF"_qs);
        QCOMPARE(ui.alerts[0].message, u"The file couldn't be saved."_qs);
        // A failed export must not leave an empty or half-written file at the chosen place.
        QVERIFY(!QFile::exists(*ui.saveAnswer));
    }

    // The exported text copies out as the note holds it, and every word is
    // drawn: emoji the text's font lacks too, as pictures under their own
    // words on the line.
    void exportedTextLayer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("copied");
        // The text is checked in one piece, so an emoji that came out in another place on the line
        // would fail it.
        QTest::newRow("emoji") << u"Tea \u2615 smile \U0001F642 rocket \U0001F680 end"_qs
                               << QStringList{u"Tea \u2615 smile \U0001F642 rocket \U0001F680 end"_qs};
        // Fonts may draw letter groups such as "ffi" as one glyph, which still has to copy out as
        // its single letters.
        QTest::newRow("ligatures") << u"The office files fit fine"_qs << QStringList{u"The office files fit fine"_qs};
        // The two words are looked for separately, so the check does not depend on the order in
        // which a reader hands on text that runs from right to left.
        QTest::newRow("arabic") << u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0646\u0635"_qs
                                << QStringList{u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629"_qs, u"\u0646\u0635"_qs};
    }
    void exportedTextLayer()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, copied);
        const std::unique_ptr<Poppler::Document> pdf =
            popplerDocument(pdfOf(ExportManager::printablePage(textNote(u"Layer"_qs, text))));
        QVERIFY(pdf);
        const QString layer = pageText(*pdf, 0);
        for (const QString &words : copied)
            QVERIFY2(layer.contains(words), qPrintable(layer));
        // Ink in each word's box.
        const QImage image = pdf->page(0)->renderToImage(72, 72);
        for (const auto &box : pdf->page(0)->textList()) {
            // At 72 dots an inch the word boxes, given in points, are pixels as they stand. The
            // cut with the image keeps a box at the edge from reading outside it.
            const QRect area = box->boundingBox().toAlignedRect() & image.rect();
            int dark = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    dark += qGray(image.pixel(x, y)) < 200;
            // A word may be in the text layer with nothing drawn for it; a box without a dark
            // pixel reveals that.
            QVERIFY2(dark > 0, qPrintable(box->text()));
        }
    }

    // A flag is two regional indicators drawn as one picture: the flag, not
    // its two letters.
    void flagEmojiIsDrawnAsAFlag()
    {
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(
            pdfOf(ExportManager::printablePage(textNote(u"Flag"_qs, u"Flag \U0001F1E9\U0001F1EA end"_qs))));
        QVERIFY(pdf);
        const QImage image = pdf->page(0)->renderToImage(144, 144);
        // Germany's flag: black, red and gold stripes.
        const auto shows = [&image](const QColor &wanted) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // The three differences are added up, so the limit of 60 leaves about 20 a
                    // channel for smoothing and for the font's own shade.
                    if (std::abs(pixel.red() - wanted.red()) + std::abs(pixel.green() - wanted.green())
                            + std::abs(pixel.blue() - wanted.blue()) < 60)
                        return true;
                }
            }
            return false;
        };
        // Red and gold prove the flag. Black is not looked for, as the text beside it is black
        // anyway.
        QVERIFY(shows(QColor(221, 0, 0)));
        QVERIFY(shows(QColor(255, 206, 0)));
    }

    // On a dark page each emoji stands out from the page without a frame
    // around it, and a family joined by zero-width joiners shows its people,
    // not a blank square.
    void emojiReadOnADarkPage()
    {
        // A dark blue page without transparency, so the colour expected around the emoji is known
        // exactly.
        for (const auto &[key, value] : {std::pair{u"settings.appearance.export.pageMode"_qs, QVariant(u"appPageColor"_qs)},
                                         {u"settings.appearance.pagePaper.background.red"_qs, 0.1},
                                         {u"settings.appearance.pagePaper.background.green"_qs, 0.1},
                                         {u"settings.appearance.pagePaper.background.blue"_qs, 0.2},
                                         {u"settings.appearance.pagePaper.background.alpha"_qs, 1.0}})
            QVERIFY(m_defaults->setValue(key, value));
        // The third is three people joined by two zero-width joiners: eight UTF-16 units that are
        // to be drawn as one picture.
        const QStringList emoji = {u"\u2615"_qs, u"\U0001F600"_qs, u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_qs};
        const ExportManager::PrintablePage page =
            ExportManager::printablePage(textNote(u"Dark"_qs, u"A %1 B %2 C %3 D"_qs.arg(emoji[0], emoji[1], emoji[2])));
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(pdfOf(page));
        QVERIFY(pdf);
        const QImage image = pdf->page(0)->renderToImage(144, 144);
        // Where each emoji stands on the page, as text or as its picture.
        const auto areaOf = [&page](const QString &cluster) {
            for (QTextBlock block = page.document->begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    // An emoji drawn as a picture is a single character in the document, and its
                    // format carries the emoji it stands for. One drawn as text is found in the
                    // fragment itself.
                    const bool picture = fragment.charFormat().stringProperty(TextFormatProperties::DrawnGlyph) == cluster;
                    const qsizetype at = picture ? 0 : fragment.text().indexOf(cluster);
                    if (at < 0)
                        continue;
                    // Text layouts count from the start of their block, so the block's position is
                    // taken off.
                    const int start = fragment.position() - block.position() + int(at);
                    // A picture takes up one character, text as many units as the emoji has.
                    const int end = start + (picture ? 1 : int(cluster.size()));
                    const QTextLine line = block.layout()->lineForTextPosition(start);
                    const QRectF rect = page.document->documentLayout()->blockBoundingRect(block);
                    const QRectF area(QPointF(line.cursorToX(start), rect.top() + line.y()),
                                      QPointF(line.cursorToX(end), rect.top() + line.y() + line.height()));
                    // Adds the margins, which the document knows nothing of, then doubles the
                    // measures, as the page is rendered at 144 dots an inch.
                    return QRectF(area.translated(page.marginLeft, page.marginTop).topLeft() * 2, area.size() * 2).toAlignedRect();
                }
            }
            return QRect();
        };
        // The colour a faint white frame would have on this page, so its pixels can be recognised.
        const QColor frame = ExportManager::opaqueColor(QColor::fromRgbF(1, 1, 1, 0.08f), page.background);
        for (const QString &cluster : emoji) {
            const QRect area = areaOf(cluster).adjusted(-2, -2, 2, 2);
            QVERIFY2(!area.isEmpty(), qPrintable(cluster));
            double strongest = 1;
            int framePixels = 0;
            bool darkerThanPage = false;
            bool light = false;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Keeps the strongest contrast found between the emoji and the page; a ratio
                    // of 3 is asked for below.
                    strongest = std::max(strongest, ColorContrast::ratio(pixel, page.background));
                    // The comparison comes last, so each pixel within 6 steps of the frame colour
                    // adds one.
                    framePixels += std::abs(pixel.red() - frame.red()) + std::abs(pixel.green() - frame.green())
                            + std::abs(pixel.blue() - frame.blue()) <= 6;
                    // The page's own channels are 25 or more, so a pixel with all three under 15
                    // can only come from the picture.
                    darkerThanPage = darkerThanPage || std::max({pixel.red(), pixel.green(), pixel.blue()}) < 15;
                    light = light || std::min({pixel.red(), pixel.green(), pixel.blue()}) > 200;
                }
            }
            QVERIFY2(strongest >= 3, qPrintable(cluster + u" "_qs + QString::number(strongest)));
            // A full frame would colour the whole way round, twice the width plus twice the
            // height. Half of width plus height is a quarter of that, so chance matches pass.
            QVERIFY2(framePixels < (area.width() + area.height()) / 2, qPrintable(cluster + u" "_qs + QString::number(framePixels)));
            // The family's people show on their light tile.
            if (cluster.contains(QChar(0x200D)))
                QVERIFY2(darkerThanPage && light, qPrintable(cluster));
        }
    }

    // A picture keeps 300 pixels an inch at the size it is shown, or all of
    // its own when that is less.
    void picturesKeepTheirResolution_data()
    {
        // Sizes in pixels against sizes in points: 60 points at 300 pixels an inch are 250 pixels,
        // and 300 points are 1250.
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSizeF>("shown");
        QTest::newRow("shown at its size") << QSize(60, 40) << QSizeF(60, 40);
        QTest::newRow("shown smaller") << QSize(600, 400) << QSizeF(60, 40);
        QTest::newRow("300 ppi kept") << QSize(240, 160) << QSizeF(60, 40);
        QTest::newRow("shown larger") << QSize(30, 20) << QSizeF(300, 200);
    }
    void picturesKeepTheirResolution()
    {
        QFETCH(QSize, pixels);
        QFETCH(QSizeF, shown);
        QTextDocument body;
        QTextCursor cursor(&body);
        cursor.insertText(u"Before "_qs);
        const auto picture = std::make_shared<QuillNoteImageAttachment>(TestImages::encoded(pixels, QColor(40, 120, 200)), shown);
        // An attachment stands in the text as one object replacement character, and the format
        // carries the picture.
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(picture, QTextCharFormat()));
        NoteRecord note = textNote(u"Picture"_qs, body.toPlainText());
        note.richContentPayload = AttachmentManager::archivePayload(body);
        const QByteArray pdf = pdfOf(ExportManager::printablePage(note));
        // The picture's own object states its pixels, its keys in any order.
        static const QRegularExpression image(QStringLiteral(R"(<<([^<>]*/Subtype\s*/Image\b[^<>]*)>>)"));
        // The note has one picture, so the first image found in the file is the one looked for.
        const QString dictionary = image.match(QString::fromLatin1(pdf)).captured(1);
        const auto number = [&dictionary](const QString &key) {
            // A key that is missing reads as 0, which makes the size empty and fails the check
            // below.
            return QRegularExpression(u"/"_qs + key + uR"(\s+(\d+))"_qs).match(dictionary).captured(1).toInt();
        };
        const QSize kept(number(u"Width"_qs), number(u"Height"_qs));
        QVERIFY2(!kept.isEmpty(), qPrintable(dictionary));
        // The page draws a picture a little inside its rendered size.
        const double most = shown.width() * 300 / 72;
        // For 60 points the limit is 250 pixels and nine tenths of it 225. The picture of 60
        // pixels must stay as it is, while those of 240 and 600 may end anywhere from 225 to 250.
        // The one of 30 pixels is far below its 1250 and is not enlarged.
        if (pixels.width() <= most * 0.9) {
            QCOMPARE(kept, pixels);
        } else {
            QVERIFY2(kept.width() >= most * 0.9 && kept.width() <= most, qPrintable(QString::number(kept.width())));
            // The proportions must hold. A height rounded up on scaling, say 167 at a width of
            // 250, gives 400.8 for the original, and the whole-number division makes that 400.
            QCOMPARE(kept.height() * pixels.width() / kept.width(), pixels.height());
        }
    }

    // Nested list levels and indented paragraphs print where the page shows
    // them: 24 points a list level, as on screen and in the PDF.
    void printedIndentsMatchThePage()
    {
        QTextDocument body;
        QTextCursor cursor(&body);
        const QStringList words = {u"Alpha"_qs, u"Bravo"_qs, u"Charlie"_qs};
        for (int level = 0; level < 3; ++level) {
            // A new document already has one paragraph, so the first level formats that one;
            // inserting a block would leave an empty line above the list.
            if (level > 0)
                cursor.insertBlock(ListMarkerRecognizer::listParagraphStyle(EditorListStyle::disc, level));
            else
                cursor.setBlockFormat(ListMarkerRecognizer::listParagraphStyle(EditorListStyle::disc, level));
            // The marker is part of the text, so each word stands behind its marker and shifts
            // with its level.
            cursor.insertText(ListMarkerRecognizer::markerPrefix(EditorListStyle::disc, level, 1) + words.at(level));
        }
        QTextBlockFormat quote;
        quote.setLeftMargin(36);
        cursor.insertBlock(quote);
        cursor.insertText(u"Quoted"_qs);
        NoteRecord note = textNote(u"Levels"_qs, body.toPlainText());
        note.richContentPayload = AttachmentManager::archivePayload(body);

        const auto leftOf = [](Poppler::Document &pdf, const QString &word) {
            for (const auto &box : pdf.page(0)->textList()) {
                if (box->text() == word)
                    return box->boundingBox().left();
            }
            // No word starts left of the page, so -1 tells a missing word from a found one.
            return -1.0;
        };
        const std::unique_ptr<Poppler::Document> exported =
            popplerDocument(pdfOf(ExportManager::printablePage(note)));
        const QString path = m_dir.filePath(u"levels.pdf"_qs);
        {
            // The braces end the printer before the file is read, as the PDF is complete only once
            // the printer is done with it.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(QPageSize::Letter));
            // Prints within the call itself, with the caller keeping the printer, unlike the jobs
            // of startPrinting().
            QVERIFY(ExportManager::printNote(note, &printer));
        }
        const std::unique_ptr<Poppler::Document> printed = popplerDocument(readFile(path));
        QVERIFY(exported && printed);
        for (const QString &word : words + QStringList{u"Quoted"_qs, u"Levels"_qs}) {
            const double onPage = leftOf(*exported, word);
            // Makes sure that the word was found in the export before its place serves as the
            // measure.
            QVERIFY2(onPage > 0, qPrintable(word));
            QVERIFY2(std::abs(leftOf(*printed, word) - onPage) < 1,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(word).arg(leftOf(*printed, word)).arg(onPage)));
        }
        // One level is 24 points and two are 48. The quote's margin of 36 is measured from the
        // title, which starts at the column's edge.
        QVERIFY(std::abs(leftOf(*printed, u"Bravo"_qs) - leftOf(*printed, u"Alpha"_qs) - 24) < 1);
        QVERIFY(std::abs(leftOf(*printed, u"Charlie"_qs) - leftOf(*printed, u"Alpha"_qs) - 48) < 1);
        QVERIFY(std::abs(leftOf(*printed, u"Quoted"_qs) - leftOf(*printed, u"Levels"_qs) - 36) < 1);
    }

    // Printing beside the main thread takes the printer and draws on it
    // there; a print cancelled before its pages go to the printer sends
    // none, and once they go, a cancel no longer stops it.
    void printingTakesThePrinter()
    {
        const NoteRecord note = textNote(u"Sent"_qs, paragraphs(80));
        const auto printerTo = [](const QString &path) {
            // Ownership passes to the print job, so the caller cannot touch the printer once the
            // print has begun.
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            printer->setPageSize(QPageSize(QPageSize::Letter));
            return printer;
        };
        QObject owner;
        const QString printed = m_dir.filePath(u"sent.pdf"_qs);
        NoteOutputJob *job = ExportManager::startPrinting(note, printerTo(printed), DrawnTextRecorder::Ink::asPainted, &owner);
        QCOMPARE(endOf(job), NoteOutputJob::End::finished);
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(readFile(printed));
        QVERIFY(pdf && pdf->numPages() > 1);
        QVERIFY(pageText(*pdf, 0).contains(u"Sent"_qs));
        // The paragraphs count from 0, so number 79 is the last of the 80.
        QVERIFY(pageText(*pdf, pdf->numPages() - 1).contains(u"Paragraph 79"_qs));

        // Cancelled while it waits its turn behind other work, as on a busy
        // machine: it never starts, however fast the machine is.
        const QString cancelled = m_dir.filePath(u"not-sent.pdf"_qs);
        // Keeps the print from starting while it exists. It is in an optional so that it can be
        // let go at a chosen point further down.
        std::optional<AwaitedWorkHold> hold(std::in_place);
        job = ExportManager::startPrinting(textNote(u"Not sent"_qs, paragraphs(3000)), printerTo(cancelled),
                                         DrawnTextRecorder::Ink::asPainted, &owner);
        // Connected before the cancel, because the end is reported from within cancel() and would
        // otherwise be missed.
        QSignalSpy ended(job, &NoteOutputJob::ended);
        job->cancel();
        // Checked without running the event loop, so the caller learns of the cancel at once.
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().value<NoteOutputJob::End>(), NoteOutputJob::End::cancelled);
        // Lets the waiting work go on and waits until none is left, so a file written late would
        // still be found.
        hold.reset();
        QTRY_COMPARE(NoteOutputJob::working(), 0);
        QVERIFY(!QFile::exists(cancelled));

        ExportProgress progress;
        // Committing and cancelling exclude each other and the first one wins: after the commit,
        // cancel() is refused and the export does not count as cancelled.
        QVERIFY(progress.commit());
        QVERIFY(!progress.cancel());
        QVERIFY(!progress.isCancelled() && !progress.isCancellable());
    }

    // Every link of a note is a link of the PDF, exported, printed to a file,
    // printed on a printer or uploaded to Google Drive, that leads where the
    // note's leads: a URI of 7-bit ASCII, which percent-decoded is the link
    // as the note holds it, whatever its script, its query and its anchor.
    void linksLeadWhereTheNoteLeads_data()
    {
        QTest::addColumn<QString>("output");
        for (const char *output : {"exported", "printed to a file", "printed on a printer", "uploaded to Google Drive"})
            QTest::newRow(output) << QString::fromLatin1(output);
    }
    void linksLeadWhereTheNoteLeads()
    {
        QFETCH(QString, output);
        // Several scripts, among them a character outside the 16-bit range, a query with spaces
        // and an anchor, and parentheses, which delimit strings in a PDF.
        const QStringList links = {
            u"https://ja.wikipedia.org/wiki/東京"_qs,
            u"https://ru.wikipedia.org/wiki/Москва"_qs,
            u"https://ar.wikipedia.org/wiki/القاهرة"_qs,
            u"https://de.wikipedia.org/wiki/Müller"_qs,
            u"https://hi.wikipedia.org/wiki/दिल्ली"_qs,
            u"https://zh.wikipedia.org/wiki/𠮟"_qs,
            u"https://example.com/search?q=crème brûlée&lang=fr#Résumé"_qs,
            u"https://en.wikipedia.org/wiki/Mercury_(planet)#Orbit"_qs,
            u"https://example.com/smile:)"_qs,
        };
        QTextDocument rich;
        QTextCursor cursor(&rich);
        for (qsizetype i = 0; i < links.size(); ++i) {
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(links.at(i));
            // The visible text is not the address, so a reader cannot make up a link from the
            // words on the page.
            cursor.insertText(u"Link %1"_qs.arg(i), link);
            cursor.insertBlock();
        }
        NoteRecord note = textNote(u"Links"_qs, rich.toPlainText());
        note.richContentPayload = AttachmentManager::archivePayload(rich);
        const QByteArray pdf = outputPDF(note, output, DrawnTextRecorder::Ink::asPainted);
        QVERIFY(!pdf.isEmpty());

        // As the file holds them, and as a reader hands them on.
        const QList<QByteArray> targets = uriActions(pdf);
        QSet<QString> decoded;
        for (const QByteArray &target : targets) {
            // Above the space and below the delete character: printable ASCII without blanks, as a
            // URI has to be.
            QVERIFY2(std::all_of(target.cbegin(), target.cend(), [](char c) { return c > 0x20 && c < 0x7F; }), target.constData());
            decoded.insert(QUrl::fromPercentEncoding(target));
        }
        // Compared as sets, since a link may have more than one action in the file and their order
        // does not matter.
        QCOMPARE(decoded, QSet<QString>(links.cbegin(), links.cend()));
        const std::unique_ptr<Poppler::Document> document = popplerDocument(pdf);
        QVERIFY(document);
        QSet<QString> read;
        for (const auto &link : document->page(0)->links()) {
            // The cast holds only for links of this type, so the type is checked first.
            if (link->linkType() == Poppler::Link::Browse)
                read.insert(QUrl::fromPercentEncoding(static_cast<const Poppler::LinkBrowse *>(link.get())->url().toLatin1()));
        }
        // The raw file and the reader must agree, so the escaping in the file is also understood
        // by a real PDF library.
        QCOMPARE(read, decoded);
    }

    // Each run is drawn in the colour the note holds, to the 8-bit value,
    // light ones and half-transparent ones included, on the page as exported,
    // printed and uploaded; text the note hides is not drawn, yet copies out
    // as the note holds it. A run without a colour of its own takes the
    // page's, and so does one in a built-in theme's text colour, which an
    // earlier version stored for such runs. In grey, each is its grey.
    void runsKeepTheirColours_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<DrawnTextRecorder::Ink>("ink");
        using Ink = DrawnTextRecorder::Ink;
        for (const char *output : {"exported", "printed to a file", "printed on a printer", "uploaded to Google Drive"})
            QTest::newRow(output) << QString::fromLatin1(output) << Ink::asPainted;
        // Grey is tried just on the two ways that print, as the export and the upload take no ink
        // from outputPDF().
        QTest::newRow("printed to a file in grey") << u"printed to a file"_qs << Ink::grey;
        QTest::newRow("printed in grey on a printer") << u"printed on a printer"_qs << Ink::grey;
    }
    void runsKeepTheirColours()
    {
        QFETCH(QString, output);
        QFETCH(DrawnTextRecorder::Ink, ink);
        const bool grey = ink == DrawnTextRecorder::Ink::grey;
        // Half is red at about half opacity, Hidden has an opacity of zero, Theme is a built-in
        // theme's text colour and Plain has no colour, which an invalid QColor stands for.
        const QList<std::pair<QString, QColor>> runs = {
            {u"Red"_qs, QColor(0xFF, 0, 0)},
            {u"Green"_qs, QColor(0, 0xFF, 0)},
            {u"Grey"_qs, QColor(0x80, 0x80, 0x80)},
            {u"Sky"_qs, QColor(0xAB, 0xCD, 0xEF)},
            {u"Half"_qs, QColor(0xFF, 0, 0, 0x80)},
            {u"Hidden"_qs, QColor(0x33, 0x66, 0x99, 0)},
            {u"Theme"_qs, QColor(0xE6, 0xED, 0xF3)},
            {u"Plain"_qs, QColor()},
        };
        QTextDocument rich;
        QTextCursor cursor(&rich);
        QTextCharFormat large;
        // Large letters have wide strokes, which leaves plenty of pixels in the plain colour of
        // each run.
        large.setFontPointSize(28);
        for (const auto &[word, colour] : runs) {
            QTextCharFormat format = large;
            if (colour.isValid())
                format.setForeground(colour);
            cursor.insertText(word, format);
            // The spaces carry no colour of their own, so they keep the runs apart without adding
            // a fill that is not expected.
            cursor.insertText(u" "_qs, large);
        }
        NoteRecord note = textNote(u"Colours"_qs, rich.toPlainText());
        note.richContentPayload = AttachmentManager::archivePayload(rich);
        const QByteArray pdf = outputPDF(note, output, ink);
        QVERIFY(!pdf.isEmpty());

        const auto shown = [grey](const QColor &colour) {
            if (!grey)
                return colour;
            // Qt's weighting of the channels: pure red becomes the level 87. The opacity is kept,
            // so a half-transparent run stays so in grey.
            const int level = qGray(colour.rgb());
            return QColor(level, level, level, colour.alpha());
        };
        // What the note's runs are drawn in: the theme's colour and no colour
        // are the page's black, as the title is.
        QSet<QRgb> expected{QColor(Qt::black).rgb()};
        for (const auto &[word, colour] : runs) {
            // Hidden is included: its text is filled with its colour and kept from sight by its
            // opacity alone, which is how it can still be copied. Opacity is no part of these
            // values, so Half counts as plain red.
            if (colour.isValid() && word != u"Theme"_qs)
                expected.insert(shown(colour).rgb());
        }
        QCOMPARE(textFills(pdf), expected);

        const std::unique_ptr<Poppler::Document> document = popplerDocument(pdf);
        QVERIFY(document);
        // Without smoothing a pixel has either the run's colour or the paper's, so the exact
        // colour can be read.
        document->setRenderHint(Poppler::Document::TextAntialiasing, false);
        document->setRenderHint(Poppler::Document::Antialiasing, false);
        const std::unique_ptr<Poppler::Page> page = document->page(0);
        // Hidden text must be in the text layer as well, in its place between the others.
        QVERIFY(page->text(QRectF()).simplified().contains(u"Red Green Grey Sky Half Hidden Theme Plain"_qs));
        constexpr double dpi = 300;
        const QImage image = page->renderToImage(dpi, dpi);
        QHash<QString, QRect> boxes;
        for (const auto &box : page->textList()) {
            const QRectF area = box->boundingBox();
            // Points become pixels by 300 / 72. The words differ, so each has a box of its own.
            boxes.insert(box->text(), QRectF(area.topLeft() * dpi / 72, area.size() * dpi / 72).toAlignedRect());
        }
        for (const auto &[word, colour] : runs) {
            QVERIFY2(boxes.contains(word), qPrintable(word));
            // The glyphs' pixels, each in the one colour they are filled with.
            QHash<QRgb, int> ink;
            const QRect area = boxes.value(word) & image.rect();
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    // Whatever is not paper white counts as ink. The mask drops the opacity byte,
                    // leaving red, green and blue as the key.
                    if (image.pixel(x, y) != qRgb(255, 255, 255))
                        ++ink[image.pixel(x, y) & 0xFFFFFF];
                }
            }
            // Nothing may show for a run that is fully transparent, and there is no colour to
            // compare.
            if (colour.isValid() && colour.alpha() == 0) {
                QVERIFY2(ink.isEmpty(), qPrintable(word));
                continue;
            }
            // A second colour would mean that the run was drawn twice or that a neighbour reached
            // into its box.
            QVERIFY2(ink.size() == 1, qPrintable(word + u" "_qs + QString::number(ink.size())));
            const QColor drawn = QColor::fromRgb(ink.constBegin().key());
            // The colour as it looks on white paper: half-transparent red comes out as about 255,
            // 127, 127.
            const QColor wanted = ExportManager::opaqueColor(
                shown(colour.isValid() && word != u"Theme"_qs ? colour : QColor(Qt::black)), Qt::white);
            // A step of one in either direction is left for rounding when colours are blended.
            QVERIFY2(std::abs(drawn.red() - wanted.red()) <= 1 && std::abs(drawn.green() - wanted.green()) <= 1
                         && std::abs(drawn.blue() - wanted.blue()) <= 1,
                     qPrintable(word + u" "_qs + drawn.name() + u" not "_qs + wanted.name()));
        }
    }

    // Signs written on their own after a space, as grammar texts show them,
    // are drawn and copy out where a line breaks right before one, and where
    // it breaks right after one, in the export and in the print to a file.
    void marksAfterSpacesStayWhereLinesBreak_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("breakBefore");
        for (const char *output : {"exported", "printed to a file"}) {
            QTest::addRow("%s, a line breaking before a sign", output) << QString::fromLatin1(output) << true;
            QTest::addRow("%s, a line breaking after a sign", output) << QString::fromLatin1(output) << false;
        }
    }
    void marksAfterSpacesStayWhereLinesBreak()
    {
        QFETCH(QString, output);
        QFETCH(bool, breakBefore);
        // Devanagari from Lohit (scripts/setup), known to this program only.
        static const int lohit =
            QFontDatabase::addApplicationFont(u"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"_qs);
        // The test needs this font on the machine and fails without it. The static variable loads
        // it once for all rows.
        QVERIFY(lohit >= 0);
        const QStringList signs = {u"\u0962"_qs, u"\u0963"_qs, u"\u0903"_qs};
        // The phrase stands six times, once and then five times more, so each sign is expected six
        // times in the text.
        const QString body = u"शब्द ॢ व्याकरण ॣ ग्रंथ ः पाठ"_qs + u" शब्द ॢ व्याकरण ॣ ग्रंथ ः पाठ"_qs.repeated(5);
        const NoteRecord note = textNote(u"Signs"_qs, body);

        // A left margin that has a line break between a space and a sign, or
        // between a sign's space and the word after it.
        const auto breaksAsAsked = [&](const QTextBlock &block) {
            for (int i = 1; i < block.layout()->lineCount(); ++i) {
                const int start = block.layout()->lineAt(i).textStart();
                // The character at the start of a line tells whether the break came before a sign.
                // For a break after one, the line's start is preceded by a space and that by the
                // sign, hence two back.
                if (breakBefore ? signs.contains(body.at(start))
                                : signs.contains(body.at(start - 2)) && !signs.contains(body.at(start)))
                    return true;
            }
            return false;
        };
        std::optional<ExportManager::PrintablePage> page;
        QTextBlock block;
        // Moves the margin a point at a time until the lines break as the row asks. The margin
        // that fits stays in the preferences, so the output made further down breaks in the same
        // places.
        for (int margin = 72; margin < 240 && !page; ++margin) {
            m_defaults->setDouble(u"settings.editor.pageMarginLeft"_qs, margin);
            ExportManager::PrintablePage laidOut = ExportManager::printablePage(note);
            block = laidOut.document->findBlock(int(laidOut.document->toPlainText().indexOf(body)));
            QCOMPARE(block.text(), body);
            // The block found above stays usable, since moving the page hands on the document that
            // the block belongs to.
            if (breaksAsAsked(block))
                page = std::move(laidOut);
        }
        // Without this, a font or a text that does not break as asked would leave the test with
        // nothing to check.
        QVERIFY(page);

        const std::unique_ptr<Poppler::Document> document = popplerDocument(outputPDF(note, output, DrawnTextRecorder::Ink::asPainted));
        QVERIFY(document);
        const QString text = pageText(*document, 0);
        for (const QString &sign : signs)
            QCOMPARE(text.count(sign), 6);
        // simplified() turns line breaks into single spaces, so the text must match the body sign
        // for sign across the breaks.
        QCOMPARE(text.simplified(), u"Signs "_qs + body);
        // Each line starts with ink at the column's left edge.
        const QImage image = document->page(0)->renderToImage(144, 144);
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            // The line's place in points from the top of the page: the margin, the paragraph's
            // place in the document and the line's place in the paragraph.
            const double top = page->marginTop + page->document->documentLayout()->blockBoundingRect(block).top() + line.y();
            // Doubled for 144 dots an inch. The strip is 20 pixels wide, 10 points from the
            // column's edge, and as high as the line.
            const QRect start(int(page->marginLeft * 2), int(top * 2), 20, int(line.height() * 2));
            // A sign that was dropped at the start of a line would leave its strip empty.
            QVERIFY2(RenderChecks::inkPixels(image, start, Qt::white) > 10, qPrintable(QString::number(i)));
        }
    }

    // Printing to a file fills each page of the paper down to its bottom
    // margin a line at a time, paragraphs running on to the next page, and
    // prints every line once: none lost or repeated where a page breaks.
    void printingPaginatesThePage()
    {
        // The footer gives the note a known end, so that the last words printed can be checked.
        m_defaults->setBool(u"settings.editor.footerEnabled"_qs, true);
        m_defaults->setString(u"settings.editor.footerText"_qs, u"End of note"_qs);
        // Paragraphs of three to seven lines, so that few pages could end
        // with a paragraph.
        QStringList lines;
        for (int i = 0; i < 40; ++i) {
            lines.append(u"Paragraph %1 runs on for some lines of the column, to show where a page breaks."_qs.arg(i)
                         + u" Its words wrap where the column ends and go on past it, line after line."_qs.repeated(i % 5 + 2));
        }
        const NoteRecord note = textNote(u"Printed"_qs, lines.join(u'\n'));
        const QString path = m_dir.filePath(u"printed.pdf"_qs);
        QObject owner;
        QCOMPARE(endOf(ExportManager::startPrintingToPDFFile(
                     note, path, QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()),
                     DrawnTextRecorder::Ink::asPainted, &owner)),
                 NoteOutputJob::End::finished);
        const std::unique_ptr<Poppler::Document> printed = popplerDocument(readFile(path));
        // The same note as one tall page serves as the measure of which words there are and in
        // what order.
        const std::unique_ptr<Poppler::Document> exported = popplerDocument(pdfOf(ExportManager::printablePage(note)));
        QVERIFY(printed && exported);
        QVERIFY(printed->numPages() > 2);
        // The note has to fit on one page here, so that no page break of the export takes part in
        // the comparison.
        QCOMPARE(exported->numPages(), 1);
        QStringList printedWords;
        for (int i = 0; i < printed->numPages(); ++i) {
            const std::unique_ptr<Poppler::Page> page = printed->page(i);
            QCOMPARE(page->pageSizeF().toSize(), QSize(612, 792));
            double lowest = 0;
            double lineHeight = 0;
            for (const auto &box : page->textList()) {
                printedWords.append(box->text());
                // The lowest word gives the end of the page's text, and the tallest box stands in
                // for the height of a line.
                lowest = std::max(lowest, box->boundingBox().bottom());
                lineHeight = std::max(lineHeight, box->boundingBox().height());
            }
            // The text area ends at 720. With boxes 16 points high the last line must reach below
            // 696, so a page that stopped a whole line early would fail. The last page may end
            // anywhere.
            if (i + 1 < printed->numPages())
                QVERIFY2(lowest > 792 - 72 - 1.5 * lineHeight, qPrintable(u"page %1 ends at %2"_qs.arg(i + 1).arg(lowest)));
        }
        QStringList exportedWords;
        for (const auto &box : exported->page(0)->textList())
            exportedWords.append(box->text());
        // Compares word by word and in order, so a line lost, repeated or moved at a page break
        // shows.
        QCOMPARE(printedWords, exportedWords);
        QCOMPARE(printedWords.first(), u"Printed"_qs);
        // The footer stands once, after the last line of the note, and not at the foot of each
        // printed page.
        QCOMPARE(printedWords.mid(printedWords.size() - 3), (QStringList{u"End"_qs, u"of"_qs, u"note"_qs}));
    }
};

QUILLSTEAD_TEST_MAIN(ExportManagerTest)
#include "tst_ExportManager.moc"
