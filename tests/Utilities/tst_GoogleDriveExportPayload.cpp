/*
 * Checks what googleDrivePayload hands over for upload: the file name, the MIME type, the bytes,
 * and the error when there is nothing to hand over. Each test builds a NoteRecord in memory, asks
 * for one format and reads the result back, with RtfDocumentReader for rich text and Poppler for
 * PDF, so the checks rest on content and not on exact bytes. Markdown and plain text are the
 * exception and must equal the body's UTF-8 exactly. Two tests also list the temporary folders
 * before and after, to show that an export leaves nothing behind.
 */
#include "support/PdfFixtures.h"
#include "support/TestEnvironment.h"
#include "Platform/FileLocations.h"
#include "Platform/UserDefaults.h"
#include "Utilities/RichText/ExportManager.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <QDir>
#include <QTextBlock>
#include <QTextDocument>

#include <poppler-qt6.h>

using namespace ExportManager;
using Format = GoogleDriveNoteExportFormat;
// QTest::addColumn and QFETCH carry values by their meta type, so the format needs one to be a
// data column.
Q_DECLARE_METATYPE(GoogleDriveNoteExportFormat)

namespace {

// Fields not set here keep their defaults, so a test that needs an RTF body or an embedded PDF
// adds it to the returned note.
NoteRecord textNote(const QString &title, const QString &body)
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.title = title;
    note.body = body;
    return note;
}

// Everything in the temporary folders a payload could have used.
QStringList temporaryEntries()
{
    // The shared folder is filtered by prefix, since other programs may add or remove files there
    // while a test runs. The private folder is listed whole, hidden entries included. Both lists
    // come sorted by name, so two calls can be compared directly.
    QStringList entries = QDir(QDir::tempPath()).entryList({QStringLiteral("Quillstead-GoogleDrive-*")});
    if (const std::optional<QString> privateTemp = FileLocations::privateTemporaryDirectory())
        entries += QDir(*privateTemp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return entries;
}

} // namespace

class tst_GoogleDriveExportPayload : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so the paper colour that the dark paper test
    // stores cannot reach another export.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void namesAndTypes_data()
    {
        // The fileName column keeps the slash of the title. The test turns it into the dash it
        // expects, so "Q1/Q2 plan.pdf" is compared as "Q1-Q2 plan.pdf".
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("pdf") << Format::pdf << "Q1/Q2 plan.pdf" << "application/pdf";
        QTest::newRow("rtf") << Format::richText << "Q1/Q2 plan.rtf" << "application/rtf";
        QTest::newRow("markdown") << Format::markdown << "Q1/Q2 plan.md" << "text/markdown";
        QTest::newRow("plain text") << Format::plainText << "Q1/Q2 plan.txt" << "text/plain";
    }

    void namesAndTypes()
    {
        QFETCH(Format, format);
        QFETCH(QString, fileName);
        QFETCH(QString, mimeType);
        // Taken before the export because the folders may already hold entries; only a difference
        // counts.
        const QStringList before = temporaryEntries();
        // The spaces around the title must be gone from the file name, and the body has characters
        // outside ASCII, so each format has to cope with them.
        const auto payload = googleDrivePayload(textNote(QStringLiteral("  Q1/Q2 plan "), QStringLiteral("Résumé – ✓")), format, std::nullopt);
        QVERIFY(payload.ok());
        QCOMPARE(payload->fileName, QString(fileName).replace(QLatin1Char('/'), QLatin1Char('-')));
        QCOMPARE(payload->mimeType, mimeType);
        QVERIFY(!payload->data.isEmpty());
        QCOMPARE(temporaryEntries(), before);
    }

    void textFormatsAreTheUtf8Body()
    {
        // Exact equality leaves no room for a byte order mark, a title line or a changed line
        // ending.
        const NoteRecord note = textNote(QString(), QStringLiteral("Résumé – ✓\nsecond line"));
        const auto markdown = googleDrivePayload(note, Format::markdown, std::nullopt);
        const auto plain = googleDrivePayload(note, Format::plainText, std::nullopt);
        QCOMPARE(markdown->data, note.body.toUtf8());
        QCOMPARE(plain->data, markdown->data);
        // An empty title becomes "Untitled". The empty body is still a payload in this format,
        // while rich text refuses one in the next test.
        QCOMPARE(googleDrivePayload(textNote(QString(), QString()), Format::markdown, std::nullopt)->fileName,
                 QStringLiteral("Untitled.md"));
    }

    void richTextSources()
    {
        // Nothing to write.
        const auto empty = googleDrivePayload(textNote(QStringLiteral("T"), QString()), Format::richText, std::nullopt);
        QVERIFY(!empty.ok());
        QCOMPARE(empty.error().kind, GoogleDriveExportPayloadError::Kind::unableToEncodeText);
        QCOMPARE(empty.error().errorDescription(), QStringLiteral("Quillstead could not prepare the text export."));

        // The RTF body wins over the plain body.
        NoteRecord note = textNote(QStringLiteral("T"), QStringLiteral("plain words"));
        // The two bodies hold different words, so the text read back tells which of them was
        // exported.
        note.bodyRTF = QByteArray("{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 rich {\\b words}}");
        const auto rich = googleDrivePayload(note, Format::richText, std::nullopt);
        QVERIFY(rich.ok());
        const std::unique_ptr<QTextDocument> read = RtfDocumentReader::read(rich->data);
        QVERIFY(read);
        QCOMPARE(read->toPlainText(), QStringLiteral("rich words"));

        // A broken RTF body falls back to the plain body.
        note.bodyRTF = QByteArray("not rtf at all");
        // The note still has its plain body, so unreadable RTF costs the formatting but not the
        // export.
        const auto fallback = googleDrivePayload(note, Format::richText, std::nullopt);
        QCOMPARE(RtfDocumentReader::read(fallback->data)->toPlainText(), QStringLiteral("plain words"));
    }

    void richTextOnDarkPaperIsWhiteOnThePaper()
    {
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setString(QStringLiteral("settings.appearance.export.pageMode"), QStringLiteral("appPageColor"));
        defaults.setBool(QStringLiteral("settings.appearance.pagePaper.background.enabled"), true);
        // The colour is stored as separate components from 0 to 1, each under its own key, and
        // alpha is set to 1 so that the paper is opaque.
        for (const char *component : {".red", ".green", ".blue"})
            defaults.setDouble(QStringLiteral("settings.appearance.pagePaper.background") + QLatin1String(component), 0.1);
        defaults.setDouble(QStringLiteral("settings.appearance.pagePaper.background.alpha"), 1.0);
        const auto payload = googleDrivePayload(textNote(QStringLiteral("T"), QStringLiteral("dark")), Format::richText, std::nullopt);
        QVERIFY(payload.ok());
        // Starts out invalid, so the isValid check below passes only if the reader found a page
        // colour in the exported RTF.
        QColor background;
        const std::unique_ptr<QTextDocument> read = RtfDocumentReader::read(payload->data, &background);
        // The note is a single word, so the first fragment of the first block carries the format
        // of its text.
        const QTextCharFormat format = read->begin().begin().fragment().charFormat();
        QCOMPARE(format.foreground().color(), QColor(Qt::white));
        QVERIFY(background.isValid());
        QCOMPARE(background.alpha(), 255);
        // 0.1 of 255 is 25.5, which can land on either side when rounded, so 25, 26 and 27 all
        // pass.
        QVERIFY(qAbs(background.red() - 26) <= 1 && background.red() == background.blue());
    }

    void pdfOfATextNoteIsOneTallPage()
    {
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines.append(QStringLiteral("Line %1").arg(i));
        const auto payload = googleDrivePayload(textNote(QStringLiteral("Long"), lines.join(QLatin1Char('\n'))), Format::pdf, std::nullopt);
        QVERIFY(payload.ok());
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(payload->data);
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 1);
        // Page sizes are in points, 72 to the inch, so 792 is 11 inches. A single page that is
        // also taller than this shows that the page grew with the 300 lines instead of being split
        // or cut at that height.
        QVERIFY(pdf->page(0)->pageSizeF().height() > 792);
    }

    void pdfOfAPDFNoteIsItsOwnDocument()
    {
        const QStringList before = temporaryEntries();
        NoteRecord note = textNote(QStringLiteral("Paper"), QString());
        note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
        // The plain body is empty and the embedded PDF has three pages, so a count of three shows
        // that the note's own document was passed on and not a rendering of its text.
        note.embeddedFilePayload = PdfFixtures::makePdf(3);
        const auto payload = googleDrivePayload(note, Format::pdf, std::nullopt);
        QVERIFY(payload.ok());
        QCOMPARE(payload->fileName, QStringLiteral("Paper.pdf"));
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(payload->data);
        QVERIFY(pdf);
        QCOMPARE(pdf->numPages(), 3);
        QCOMPARE(temporaryEntries(), before);

        // No asset and no bytes of its own.
        note.embeddedFilePayload.reset();
        // The note now names an asset, but the project folder is new and empty, so neither source
        // can supply the PDF. The export must report an error, and the failed attempt must leave
        // the temporary folders as they were too.
        note.embeddedFileAssetID = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
        QTemporaryDir project;
        const auto missing = googleDrivePayload(note, Format::pdf, project.path());
        QVERIFY(!missing.ok());
        QCOMPARE(missing.error().kind, GoogleDriveExportPayloadError::Kind::unableToWriteFile);
        QCOMPARE(temporaryEntries(), before);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included here, after
// the class.
QUILLSTEAD_TEST_MAIN(tst_GoogleDriveExportPayload)
#include "tst_GoogleDriveExportPayload.moc"
