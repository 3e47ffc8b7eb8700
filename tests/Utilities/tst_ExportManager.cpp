#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include "Utilities/AttachmentManager.h"
#include "Utilities/ExportManager.h"
#include "Utilities/QuillsteadRTF.h"

#include "Platform/UserDefaults.h"

#include <QFile>
#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>

#include <poppler-qt6.h>

#include <cmath>

namespace {

NoteRecord textNote(const QString &title, const QString &body)
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.title = title;
    note.body = body;
    return note;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<Poppler::Document> popplerDocument(const QByteArray &bytes)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (document)
        document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

QString pageText(Poppler::Document &document, int page)
{
    return document.page(page)->text(QRectF());
}

QString paragraphs(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("Paragraph %1 of a long note, long enough to fill a line or so of the column.").arg(i));
    return lines.join(QLatin1Char('\n'));
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01
        && std::abs(a.blueF() - b.blueF()) < 0.01 && a.alphaF() > 0.99;
}

} // namespace

class ExportManagerTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    UserDefaults *m_defaults = nullptr;

private slots:
    void init() { m_defaults = &TestEnvironment::instance().resetDefaults(); }

    void suggestedFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slashes") << u"Q1/Q2 report / draft"_qs << u""_qs << u"pdf"_qs << u"Q1-Q2 report - draft.pdf"_qs;
        QTest::newRow("untitled") << u""_qs << u""_qs << u"txt"_qs << u"Untitled.txt"_qs;
        QTest::newRow("first body line") << u"  "_qs << u"\n  Opening line \nmore"_qs << u"md"_qs << u"Opening line.md"_qs;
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
        QTest::newRow("white page mode ignores paper")
            << QVariantMap{{u"settings.appearance.export.pageMode"_qs, u"whitePage"_qs},
                           {u"settings.appearance.pagePaper.background.red"_qs, 0.0}}
            << white << black;
        QTest::newRow("app paper over white")
            << QVariantMap{{u"settings.appearance.export.pageMode"_qs, u"appPageColor"_qs},
                           {u"settings.appearance.pagePaper.background.red"_qs, 1.0},
                           {u"settings.appearance.pagePaper.background.green"_qs, 0.9},
                           {u"settings.appearance.pagePaper.background.blue"_qs, 0.8},
                           {u"settings.appearance.pagePaper.background.alpha"_qs, 0.5}}
            << QColor::fromRgbF(1, 0.95f, 0.9f) << black;
        QTest::newRow("paper switched off")
            << QVariantMap{{u"settings.appearance.export.pageMode"_qs, u"appPageColor"_qs},
                           {u"settings.appearance.pagePaper.background.enabled"_qs, false},
                           {u"settings.appearance.pagePaper.background.red"_qs, 0.0}}
            << white << black;
        QTest::newRow("enabled of another type counts as on; dark paper")
            << QVariantMap{{u"settings.appearance.export.pageMode"_qs, u"appPageColor"_qs},
                           {u"settings.appearance.pagePaper.background.enabled"_qs, u"false"_qs},
                           {u"settings.appearance.pagePaper.background.red"_qs, 0.1},
                           {u"settings.appearance.pagePaper.background.green"_qs, 0.1},
                           {u"settings.appearance.pagePaper.background.blue"_qs, 0.2},
                           {u"settings.appearance.pagePaper.background.alpha"_qs, 1.0}}
            << QColor::fromRgbF(0.1f, 0.1f, 0.2f) << white;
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
        QTest::newRow("defaults") << QVariantMap{} << QSizeF(612, 792) << 468.0 << 72.0;
        QTest::newRow("A4") << QVariantMap{{u"settings.editor.pageSizePreset"_qs, u"A4"_qs}} << QSizeF(595, 842) << 451.0 << 72.0;
        QTest::newRow("US Legal") << QVariantMap{{u"settings.editor.pageSizePreset"_qs, u"US Legal"_qs}} << QSizeF(612, 1008)
                                  << 468.0 << 72.0;
        QTest::newRow("A5, left 100") << QVariantMap{{u"settings.editor.pageSizePreset"_qs, u"A5"_qs},
                                                     {u"settings.editor.pageMarginLeft"_qs, 100.0}}
                                      << QSizeF(420, 595) << 220.0 << 72.0;
        QTest::newRow("no preset") << QVariantMap{{u"settings.editor.pageSizePreset"_qs, u"a4"_qs}} << QSizeF(612, 792)
                                   << 468.0 << 72.0;
        QTest::newRow("margins of the wrong type or negative")
            << QVariantMap{{u"settings.editor.pageMarginLeft"_qs, u"20"_qs}, {u"settings.editor.pageMarginTop"_qs, -5.0}}
            << QSizeF(612, 792) << 468.0 << 72.0;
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
        QCOMPARE(page.document->textWidth(), columnWidth);
        QCOMPARE(page.marginTop, marginTop);

        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(ExportManager::pdfData(page));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 1);
        QCOMPARE(pdf->page(0)->pageSizeF(), size);
        // A narrow column breaks the line, so look for one word.
        QVERIFY(pageText(*pdf, 0).contains(u"line."_qs));
    }

    void hostilePreferencesStillMakeAPage()
    {
        m_defaults = &TestEnvironment::instance().resetDefaults(TestEnvironment::hostileInput(u"prefs-hostile-values.json"_qs));
        const ExportManager::PrintablePage page = ExportManager::printablePage(textNote(u"Title"_qs, u"Body text"_qs));
        QCOMPARE(page.size.width(), 612.0);
        QVERIFY(page.size.height() >= 792 && std::isfinite(page.size.height()));
        QVERIFY(page.document->textWidth() >= 36);
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(ExportManager::pdfData(page));
        QVERIFY(pdf);
        QVERIFY(pageText(*pdf, 0).contains(u"Body"_qs));
    }

    void longNoteIsOneTallPage()
    {
        const ExportManager::PrintablePage page = ExportManager::printablePage(textNote(u"Long"_qs, paragraphs(300)));
        const double used = page.document->documentLayout()->documentSize().height();
        QVERIFY(used > 792);
        QCOMPARE(page.size, QSizeF(612, used + 144));
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(ExportManager::pdfData(page));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 1);
        QCOMPARE(pdf->page(0)->pageSizeF().width(), 612.0);
        QVERIFY(std::abs(pdf->page(0)->pageSizeF().height() - (used + 144)) < 1);
        const QString text = pageText(*pdf, 0);
        QVERIFY(text.contains(u"Paragraph 0 of"_qs));
        QVERIFY(text.contains(u"Paragraph 299 of"_qs));
    }

    void headerAndFooter_data()
    {
        QTest::addColumn<QVariantMap>("preferences");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("none written") << QVariantMap{} << u"Plan\n\nBody"_qs;
        QTest::newRow("enabled, nothing in it")
            << QVariantMap{{u"settings.editor.headerEnabled"_qs, true}, {u"settings.editor.footerEnabled"_qs, true}}
            << u"Plan\n\nBody"_qs;
        QTest::newRow("items off while disabled")
            << QVariantMap{{u"settings.editor.headerIncludeTitle"_qs, true}, {u"settings.editor.footerText"_qs, u"x"_qs}}
            << u"Plan\n\nBody"_qs;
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
        const QStringList items = header.text().split(u"  \u2022  "_qs);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.first(), u"Plan"_qs);
        QVERIFY(items.last().contains(QString::number(QDate::currentDate().year())));
        QCOMPARE(header.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        const QTextCharFormat format = header.begin().fragment().charFormat();
        QCOMPARE(format.font().pointSizeF(), 9.0);
        QCOMPARE(format.foreground().color().alphaF(), 0.72f);
        // The blank lines below the header carry none of its attributes.
        QCOMPARE(header.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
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
        NoteRecord note = textNote(u"Rich"_qs, u"plain body"_qs);
        note.richContentPayload = AttachmentManager::archivePayload(rich);
        QTextDocument rtfText;
        rtfText.setPlainText(u"From the RTF"_qs);
        note.bodyRTF = QuillsteadRTF::data(rtfText);

        // A dark page: uncoloured text turns white, coloured text keeps its colour.
        m_defaults->setString(u"settings.appearance.export.pageMode"_qs, u"appPageColor"_qs);
        for (const char *component : {"red", "green", "blue"})
            m_defaults->setDouble(u"settings.appearance.pagePaper.background."_qs + QLatin1String(component), 0.0);
        m_defaults->setDouble(u"settings.appearance.pagePaper.background.alpha"_qs, 1.0);

        ExportManager::PrintablePage page = ExportManager::printablePage(note);
        QVERIFY(page.document->toPlainText().endsWith(u"Plain run red run"_qs));
        QHash<QString, QColor> colours;
        for (QTextBlock block = page.document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                colours.insert(it.fragment().text(), it.fragment().charFormat().foreground().color());
        }
        QCOMPARE(colours.value(u"Rich"_qs), QColor(Qt::white));
        QCOMPARE(colours.value(u"Plain run "_qs), QColor(Qt::white));
        QCOMPARE(colours.value(u"red run"_qs), QColor(Qt::red));

        note.richContentPayload = QByteArray("{\"version\":1,\"archiveData\":\"bm90IGFuIGFyY2hpdmU=\"}");
        QVERIFY(ExportManager::printablePage(note).document->toPlainText().endsWith(u"From the RTF"_qs));
        note.bodyRTF = QByteArray("{\\rtf1 unterminated");
        QVERIFY(ExportManager::printablePage(note).document->toPlainText().endsWith(u"unterminated"_qs)
                || ExportManager::printablePage(note).document->toPlainText().endsWith(u"plain body"_qs));
        note.bodyRTF = QByteArray("not rtf at all");
        QVERIFY(ExportManager::printablePage(note).document->toPlainText().endsWith(u"plain body"_qs));

        // The rendered title is drawn in white on the black page.
        note.richContentPayload.reset();
        page = ExportManager::printablePage(note);
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(ExportManager::pdfData(page));
        QVERIFY(pdf);
        const QImage image = pdf->page(0)->renderToImage(72, 72, 60, 60, 200, 40);
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
        int whitePixels = 0;
        for (int y = 0; y < image.height(); ++y) {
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
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(ExportManager::pdfData(page));
        QVERIFY(pdf);
        const QString text = pageText(*pdf, 0);
        QVERIFY(text.contains(u"Harbour notes"_qs));
        QVERIFY(text.contains(u"Draft for review"_qs));
        const QImage image = pdf->page(0)->renderToImage(96, 96);
        // The paper colour at 0.92 over white fills the page, margins
        // included: 0.98, 0.93, 0.80 become 250, 239, 208.
        QVERIFY(near(image.pixelColor(5, 5), QColor(250, 239, 208)));
        // The header and the title are drawn on it, legibly.
        QVERIFY(RenderChecks::showsLegibleInk(image, QRect(0, 0, image.width(), image.height() / 4), 200));
        const QString folder = QCoreApplication::applicationDirPath() + u"/screenshots"_qs;
        QDir().mkpath(folder);
        image.copy(0, 0, image.width(), image.height() / 2).save(folder + u"/export-page-top.png"_qs);
    }

    void hostileBodiesDoNotBreakTheExport()
    {
        for (const QString &path : TestEnvironment::hostileInputs()) {
            const QByteArray bytes = readFile(path);
            NoteRecord note = textNote(u"Hostile"_qs, u"fallback"_qs);
            note.bodyRTF = bytes;
            note.richContentPayload = bytes;
            const ExportManager::PrintablePage page = ExportManager::printablePage(note);
            QVERIFY2(std::isfinite(page.size.height()), qPrintable(path));
            QVERIFY2(!ExportManager::pdfData(page).isEmpty(), qPrintable(path));
        }
    }

    void textExports()
    {
        RecordingUserInteraction ui;
        const NoteRecord note = textNote(u"Notes/Ideas"_qs, u"# Heading\n\nline two \u00e9\n"_qs);
        const QString text = m_dir.filePath(u"out.txt"_qs);
        const QString markdown = m_dir.filePath(u"out.md"_qs);
        ui.saveAnswer = text;
        ExportManager::exportNoteAsPlainText(note);
        ui.saveAnswer = markdown;
        ExportManager::exportNoteAsMarkdown(note);
        QCOMPARE(ui.savePanels.size(), 2);
        QCOMPARE(ui.savePanels[0].suggestedName, u"Notes-Ideas.txt"_qs);
        QCOMPARE(ui.savePanels[0].nameFilters, QStringList{u"Text (*.txt)"_qs});
        QCOMPARE(ui.savePanels[1].suggestedName, u"Notes-Ideas.md"_qs);
        QCOMPARE(ui.savePanels[1].nameFilters, QStringList{u"Markdown (*.md)"_qs});
        QCOMPARE(readFile(text), note.body.toUtf8());
        QCOMPARE(readFile(markdown), readFile(text));
        QVERIFY(ui.alerts.isEmpty());
    }

    void cancelledPanelsWriteNothing()
    {
        RecordingUserInteraction ui;
        const NoteRecord note = textNote(u"T"_qs, u"B"_qs);
        ExportManager::exportNoteAsPDF(note, std::nullopt);
        ExportManager::exportNoteAsPlainText(note);
        ExportManager::exportNoteAsMarkdown(note);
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
        QFile blocker(dir.filePath(u"not a folder"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const NoteRecord note = textNote(u"T"_qs, u"B"_qs);
        for (const char *name : {"out.pdf", "out.txt", "out.md"}) {
            ui.saveAnswer = blocker.fileName() + QLatin1Char('/') + QLatin1String(name);
            if (QByteArray(name).endsWith("pdf"))
                ExportManager::exportNoteAsPDF(note, std::nullopt);
            else if (QByteArray(name).endsWith("txt"))
                ExportManager::exportNoteAsPlainText(note);
            else
                ExportManager::exportNoteAsMarkdown(note);
        }
        QCOMPARE(ui.alerts.size(), 3);
        QCOMPARE(ui.alerts[0].title, u"Unable to Export PDF"_qs);
        QCOMPARE(ui.alerts[1].title, u"Unable to Export Plain Text"_qs);
        QCOMPARE(ui.alerts[2].title, u"Unable to Export Markdown"_qs);
        for (const UserInteraction::Alert &alert : ui.alerts) {
            QCOMPARE(alert.style, UserInteraction::AlertStyle::Warning);
            QVERIFY(!alert.message.isEmpty());
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"not a folder"_qs});
    }

    void pdfNoteExportsItsOwnDocument()
    {
        RecordingUserInteraction ui;
        NoteRecord note = textNote(u"Paper"_qs, u"PDF import"_qs);
        note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
        note.embeddedFilePayload = PdfFixtures::makePdf(3);
        ui.saveAnswer = m_dir.filePath(u"paper.pdf"_qs);
        ExportManager::exportNoteAsPDF(note, std::nullopt);
        QVERIFY(ui.alerts.isEmpty());
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(readFile(*ui.saveAnswer));
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 3);
        QVERIFY(pageText(*pdf, 2).contains(u"Page 3"_qs));

        // Its asset missing and no bytes of its own: the fixed failure sentence.
        note.embeddedFilePayload.reset();
        note.embeddedFileAssetID = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_qs;
        ui.saveAnswer = m_dir.filePath(u"missing.pdf"_qs);
        ExportManager::exportNoteAsPDF(note, m_dir.filePath(u"Project"_qs));
        QCOMPARE(ui.alerts.size(), 1);
        QCOMPARE(ui.alerts[0].title, u"Unable to Export PDF"_qs);
        QCOMPARE(ui.alerts[0].message, u"The file couldn't be saved."_qs);
        QVERIFY(!QFile::exists(*ui.saveAnswer));
    }

    void printingPaginatesThePage()
    {
        m_defaults->setBool(u"settings.editor.footerEnabled"_qs, true);
        m_defaults->setString(u"settings.editor.footerText"_qs, u"End of note"_qs);
        const QString path = m_dir.filePath(u"printed.pdf"_qs);
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(QPageSize::Letter));
            ExportManager::printNote(textNote(u"Printed"_qs, paragraphs(200)), &printer);
        }
        const std::unique_ptr<Poppler::Document> pdf = popplerDocument(readFile(path));
        QVERIFY(pdf);
        QVERIFY(pdf->numPages() > 1);
        QCOMPARE(pdf->page(0)->pageSizeF().toSize(), QSize(612, 792));
        QVERIFY(pageText(*pdf, 0).contains(u"Printed"_qs));
        QVERIFY(pageText(*pdf, pdf->numPages() - 1).contains(u"End of note"_qs));
    }
};

QUILLSTEAD_TEST_MAIN(ExportManagerTest)
#include "tst_ExportManager.moc"
