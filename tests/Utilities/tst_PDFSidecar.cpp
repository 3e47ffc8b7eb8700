/*
 * Checks how a PDF's sidecar is written, read and refused, and how annotation summaries and
 * extracted text are drawn from it or from the PDF. Most tests start from one sample sidecar,
 * change a detail and pass it through PDFAssetStore in a temporary project folder. That folder is
 * made before each test and removed after it, since what the store answers depends on which files
 * are there. The ids in the sidecar differ from those in the PDFs, so an id in a result tells
 * where it came from.
 */
#include "support/PdfFixtures.h"
#include "support/TestEnvironment.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetStore.h"

#include "Platform/JsonCodec.h"

#include <QFile>
#include <QJsonArray>

#include <poppler-qt6.h>

using namespace PdfFixtures;

namespace {

// Spelt in upper case because the sidecar and the link are expected to write it so, while QUuid's
// own text is in lower case.
const QUuid noteID(QStringLiteral("3F2A9C1E-0000-4000-8000-00000000ABCD"));
const QString assetID = QStringLiteral("0B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D");

// Sets each optional field, so a test can take one away or spoil it and leave the rest valid.
PDFDocumentSidecar sampleSidecar()
{
    PDFDocumentSidecar sidecar;
    sidecar.noteID = noteID;
    sidecar.assetID = assetID;
    // A fraction of a second is not written.
    sidecar.updatedAt = QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6, 789), Qt::UTC);
    sidecar.lastPageIndex = 4;
    sidecar.scaleFactor = 1.25;
    sidecar.fitMode = QStringLiteral("manual");
    sidecar.readingPointX = 306.5;
    sidecar.readingPointY = 400;
    sidecar.activeTool = QStringLiteral("ink");
    // One summary has contents and colour and the other has neither, so both written forms are
    // covered.
    sidecar.annotations = {
        {QStringLiteral("A"), 0, QStringLiteral("Highlight"), QStringLiteral("Key finding"), QStringLiteral("#FFFF00")},
        {QStringLiteral("pdfann-1F"), 3, QStringLiteral("Text"), std::nullopt, std::nullopt},
    };
    return sidecar;
}

// Also used to put a plain file where the assets folder belongs, so it makes the parents of the
// path and not the path itself.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PDFSidecarTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString root() const { return m_dir.filePath(QStringLiteral("Project")); }
    QString assets() const { return root() + QStringLiteral("/.quillstead/assets/pdfs"); }
    QString sidecarPath() const { return assets() + QLatin1Char('/') + assetID + QStringLiteral(".quillpdf.json"); }
    // The asset id is set even when there is a payload. Which of the two is read is then up to the
    // store and the project root it is given.
    NoteRecord pdfNote(const std::optional<QByteArray> &payload = std::nullopt) const
    {
        NoteRecord note;
        note.id = noteID;
        note.embeddedFileType = QStringLiteral("com.adobe.pdf");
        note.embeddedFileAssetID = assetID;
        note.embeddedFilePayload = payload;
        return note;
    }

private slots:
    // A project folder always exists; its data folder is made as needed.
    void init() { QVERIFY(QDir().mkpath(root())); }
    // Runs after each data row as well, so the files set aside by one invalid sidecar are gone
    // before the next is counted.
    void cleanup() { QDir(root()).removeRecursively(); }

    void roundTrip()
    {
        const PDFDocumentSidecar sidecar = sampleSidecar();
        QVERIFY(PDFAssetStore::saveSidecar(sidecar, root()));
        // The raw text is kept beside the parsed object, because 4 and 4.0, or the layout, can't
        // be told apart after parsing.
        const QByteArray written = readFile(sidecarPath());
        // Sorted keys, absent optionals left out, integers as integers, whole seconds.
        const QJsonObject object = JsonCodec::parseObject(written).value();
        // QJsonObject lists its keys in sorted order, so the expected names are in alphabetical
        // order too. A missing or additional key fails.
        QCOMPARE(object.keys(), (QStringList{"activeTool", "annotations", "assetID", "fitMode", "lastPageIndex", "noteID",
                                             "readingPointX", "readingPointY", "scaleFactor", "updatedAt"}));
        QVERIFY(written.contains("\"updatedAt\": \"2025-02-03T04:05:06Z\""));
        QVERIFY(written.contains("\"noteID\": \"3F2A9C1E-0000-4000-8000-00000000ABCD\""));
        // The comma is part of the check: it rules out 4.0.
        QVERIFY(written.contains("\"lastPageIndex\": 4,"));
        QVERIFY(written.contains("\"pageIndex\": 3,"));
        const QJsonArray summaries = object.value(QStringLiteral("annotations")).toArray();
        QCOMPARE(summaries.at(0).toObject().keys(), (QStringList{"colorHex", "contents", "id", "pageIndex", "type"}));
        // The second summary has no contents or colour, and their keys must be missing rather than
        // null.
        QCOMPARE(summaries.at(1).toObject().keys(), (QStringList{"id", "pageIndex", "type"}));
        QVERIFY(written.contains("\n    \"")); // pretty-printed

        // The sample's 789 milliseconds are cut off, not rounded up: 04:05:06.789 reads back as
        // 04:05:06.
        PDFDocumentSidecar expected = sidecar;
        expected.updatedAt = QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6), Qt::UTC);
        QCOMPARE(PDFAssetStore::loadSidecar(assetID, root()), std::optional(expected));

        // Missing and null optionals read as absent and stay out when written again.
        QJsonObject sparse = object;
        sparse.remove(QStringLiteral("activeTool"));
        sparse.remove(QStringLiteral("readingPointX"));
        // One reading point is removed and the other set to null, to show that both ways of
        // leaving a value out are read alike.
        sparse.insert(QStringLiteral("readingPointY"), QJsonValue::Null);
        const std::optional<PDFDocumentSidecar> decoded = PDFDocumentSidecar::decoded(JsonCodec::prettyBytes(sparse));
        QVERIFY(decoded);
        QVERIFY(!decoded->activeTool && !decoded->readingPointX && !decoded->readingPointY);
        // The word occurs in the keys of both reading points and nowhere else in the sample, so
        // one search covers the two.
        QVERIFY(!decoded->encoded().value().contains("reading"));
        // A new random id has no sidecar, which is an ordinary absent result.
        QVERIFY(!PDFAssetStore::loadSidecar(JsonCodec::uuidString(QUuid::createUuid()), root()));
    }

    void invalidSidecars_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The rows begin with a valid sidecar, so each fails for its one defect only.
        const QJsonObject valid = JsonCodec::parseObject(sampleSidecar().encoded().value()).value();
        // Works on a copy, so rows don't add up. An undefined value means that the key is taken
        // out.
        const auto with = [&valid](const char *key, const QJsonValue &value) {
            QJsonObject object = valid;
            if (value.isUndefined())
                object.remove(QLatin1String(key));
            else
                object.insert(QLatin1String(key), value);
            return JsonCodec::compactBytes(object);
        };
        // Changes the first summary only. Qt's JSON values are copies, so the summary has to be
        // put back into the array and the array back into the object, or the change would be lost.
        const auto withSummary = [&valid](const char *key, const QJsonValue &value) {
            QJsonObject object = valid;
            QJsonArray summaries = object.value(QStringLiteral("annotations")).toArray();
            QJsonObject summary = summaries.at(0).toObject();
            if (value.isUndefined())
                summary.remove(QLatin1String(key));
            else
                summary.insert(QLatin1String(key), value);
            summaries.replace(0, summary);
            object.insert(QStringLiteral("annotations"), summaries);
            return JsonCodec::compactBytes(object);
        };
        QTest::newRow("not JSON") << QByteArray("{\"noteID\": ");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("annotations missing") << with("annotations", QJsonValue::Undefined);
        QTest::newRow("annotations null") << with("annotations", QJsonValue::Null);
        QTest::newRow("noteID not a UUID") << with("noteID", QStringLiteral("note"));
        QTest::newRow("updatedAt not a date") << with("updatedAt", QStringLiteral("yesterday"));
        // Must be refused, not cut down to 1.
        QTest::newRow("lastPageIndex a fraction") << with("lastPageIndex", 1.5);
        // A number in quotes is not converted; the same holds for the scale and the reading point.
        QTest::newRow("lastPageIndex text") << with("lastPageIndex", QStringLiteral("3"));
        QTest::newRow("scaleFactor text") << with("scaleFactor", QStringLiteral("1"));
        QTest::newRow("readingPointX text") << with("readingPointX", QStringLiteral("2"));
        // The tool may be left out, but if it is there it must be text.
        QTest::newRow("activeTool a number") << with("activeTool", 1);
        // Unlike the tool, the fit mode is required.
        QTest::newRow("fitMode missing") << with("fitMode", QJsonValue::Undefined);
        // Edited as text because 1e999 is beyond the range of a double and can't be put in as a
        // value. The replacement relies on the space after the colon that the encoder writes.
        QTest::newRow("scale too large for a double")
            << sampleSidecar().encoded().value().replace("\"scaleFactor\": 1.25", "\"scaleFactor\": 1e999");
        QTest::newRow("summary without id") << withSummary("id", QJsonValue::Undefined);
        QTest::newRow("summary page a fraction") << withSummary("pageIndex", 0.5);
        QTest::newRow("summary type null") << withSummary("type", QJsonValue::Null);
        QTest::newRow("summary contents a number") << withSummary("contents", 3);
        // The list itself is an array, but its one entry is text.
        QTest::newRow("summary not an object") << with("annotations", QJsonArray{QStringLiteral("x")});
        QByteArray huge = sampleSidecar().encoded().value();
        // Put in right after the opening brace, with a comma before the first real key, so the
        // file stays well-formed JSON. The padding alone is 9 MiB, or 9437184 bytes.
        huge.insert(1, "\"padding\": \"" + QByteArray(9 * 1024 * 1024, 'x') + "\",");
        QTest::newRow("over the size limit") << huge;
    }
    // An unreadable sidecar reads as absent and is set aside, not
    // overwritten, by the next save.
    void invalidSidecars()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeFile(sidecarPath(), bytes));
        // Loading comes before the save, while the unreadable file is still in its place.
        QVERIFY(!PDFAssetStore::loadSidecar(assetID, root()));
        QVERIFY(PDFAssetStore::saveSidecar(sampleSidecar(), root()));
        QVERIFY(PDFAssetStore::loadSidecar(assetID, root()));
        // The pattern leaves room for whatever the store puts between "unreadable-" and the
        // ending.
        const QStringList aside = QDir(assets()).entryList({assetID + QStringLiteral(".quillpdf.unreadable-*.json")});
        QCOMPARE(aside.size(), 1);
        // The old file must be kept whole, including the one of more than 9 MiB.
        QCOMPARE(readFile(assets() + QLatin1Char('/') + aside.first()), bytes);
    }

    void failedSaveKeepsTheFileAndReportsFalse()
    {
        // The asset folder's place is taken by a file: nothing can be created there.
        QVERIFY(writeFile(assets(), "in the way"));
        QVERIFY(!PDFAssetStore::saveSidecar(sampleSidecar(), root()));
        // Infinity has no form in JSON, so this sidecar can't be encoded.
        PDFDocumentSidecar notFinite = sampleSidecar();
        notFinite.scaleFactor = std::numeric_limits<double>::infinity();
        // The file in the way must go first. Otherwise the second save would fail for the same
        // reason as the first and say nothing about the infinite scale.
        QFile::remove(assets());
        QVERIFY(!PDFAssetStore::saveSidecar(notFinite, root()));
        // The refused save must not leave an empty or partial sidecar behind.
        QVERIFY(!QFileInfo::exists(sidecarPath()));
    }

    // poppler's annotations in page order, each with its stored or stable id.
    void summariesFromTheDocument()
    {
        // Page numbers count from 0 here, so both highlights go on the second of three pages. The
        // second highlight has a number where the id should be text.
        const QByteArray base = editedWithQpdf(makePdf(3), {{1, {}, {}, {
            highlightObject(QRectF(72, 700, 100, 12), QStringLiteral("Stored"), QStringLiteral("/QuillsteadID (S-1)")),
            highlightObject(QRectF(72, 600, 100, 12), QStringLiteral("Number"), QStringLiteral("/QuillsteadID 7"), QStringLiteral("0.5 0 1")),
        }}});
        auto withPoppler = AnnotatedPDFDocument::fromData(base);
        QVERIFY(withPoppler);
        // These are added after the highlights, to the first and the last page. Order by page
        // therefore differs from the order of adding.
        addTextAnnotation(withPoppler->poppler(), 0, QRectF(0.1, 0.1, 0.05, 0.05), QString(), QColor(Qt::red));
        addTextAnnotation(withPoppler->poppler(), 2, QRectF(0.5, 0.5, 0.05, 0.05), QStringLiteral("Last"), QColor(0, 0, 255));
        // Written out and opened again, so the summaries come from the file's content and not from
        // objects still in memory.
        const auto document = AnnotatedPDFDocument::fromData(popplerBytes(withPoppler->poppler()));
        const QList<PDFAnnotationSummary> summaries = PDFAssetStore::summaries(*document);
        QCOMPARE(summaries.size(), 4);
        QCOMPARE(summaries.at(0).pageIndex, 0);
        QCOMPARE(summaries.at(0).type, QStringLiteral("Text"));
        // An annotation made with an empty text counts as having no contents.
        QCOMPARE(summaries.at(0).contents, std::nullopt);
        QCOMPARE(summaries.at(0).colorHex, std::optional<QString>(QStringLiteral("#FF0000")));
        QCOMPARE(summaries.at(1).id, QStringLiteral("S-1"));
        QCOMPARE(summaries.at(1).colorHex, std::optional<QString>(QStringLiteral("#FFFF00")));
        // The number 7 is not taken as an id, so the annotation gets a made-up one with this
        // prefix.
        QVERIFY(summaries.at(2).id.startsWith(QStringLiteral("pdfann-")));
        // The colour 0.5 0 1 gives 127.5, 0 and 255; the half rounds up to 128, which is 80 in
        // hex.
        QCOMPARE(summaries.at(2).colorHex, std::optional<QString>(QStringLiteral("#8000FF")));
        QCOMPARE(summaries.at(3).pageIndex, 2);
        QCOMPARE(summaries.at(3).contents, std::optional<QString>(QStringLiteral("Last")));

        // Pages without annotations give an empty list.
        QVERIFY(PDFAssetStore::summaries(*AnnotatedPDFDocument::fromData(makePdf(2))).isEmpty());
    }

    void colorHex_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<std::optional<QString>>("hex");
        QTest::newRow("yellow") << QColor::fromRgbF(1, 1, 0) << std::optional<QString>(QStringLiteral("#FFFF00"));
        // 0.5 times 255 is 127.5, which becomes 128, or 80 in hex; cutting it off would give 7F.
        QTest::newRow("a half rounds up") << QColor::fromRgbF(0.5, 0, 0) << std::optional<QString>(QStringLiteral("#800000"));
        // 0.2 times 255 is 51, or 33 in hex.
        QTest::newRow("grey") << QColor::fromRgbF(0.2, 0.2, 0.2) << std::optional<QString>(QStringLiteral("#333333"));
        // Full yellow ink and nothing else leaves red and green at full and blue at 0, so the
        // colour has to be converted to RGB first.
        QTest::newRow("CMYK") << QColor::fromCmykF(0, 0, 1, 0) << std::optional<QString>(QStringLiteral("#FFFF00"));
        // QColor keeps values outside 0 to 1 here. 1.6 is held to FF and -0.4 to 00, while 0.5
        // gives 80 as usual.
        QTest::newRow("out of gamut is clamped")
            << QColor::fromRgbF(1.6f, -0.4f, 0.5f) << std::optional<QString>(QStringLiteral("#FF0080"));
        // An invalid colour has no hex form, and black must not stand in for it.
        QTest::newRow("no colour") << QColor() << std::optional<QString>();
    }
    void colorHex()
    {
        QFETCH(QColor, color);
        QFETCH(std::optional<QString>, hex);
        QCOMPARE(PDFAssetStore::colorHex(color), hex);
    }

    void annotationSummariesPreferAStoredList()
    {
        const QByteArray pdf = editedWithQpdf(makePdf(1), {{0, {}, {}, {
            highlightObject(QRectF(72, 700, 100, 12), QStringLiteral("From the PDF"), QStringLiteral("/QuillsteadID (P-1)"))}}});
        // This PDF stays in place for the whole test, and only the sidecar changes from step to
        // step.
        QVERIFY(writeFile(assets() + QLatin1Char('/') + assetID + QStringLiteral(".pdf"), pdf));
        const NoteRecord note = pdfNote();

        // No sidecar: the PDF is walked.
        QCOMPARE(PDFAssetStore::annotationSummaries(note, root()).value(0).id, QStringLiteral("P-1"));
        // A stored list wins, even over a newer PDF.
        QVERIFY(PDFAssetStore::saveSidecar(sampleSidecar(), root()));
        // The sample's ids are A and pdfann-1F and the PDF's is P-1, so equality shows that the
        // PDF was not used.
        QCOMPARE(PDFAssetStore::annotationSummaries(note, root()), sampleSidecar().annotations);
        // An empty list counts as none.
        PDFDocumentSidecar empty = sampleSidecar();
        empty.annotations.clear();
        QVERIFY(PDFAssetStore::saveSidecar(empty, root()));
        QCOMPARE(PDFAssetStore::annotationSummaries(note, root()).value(0).id, QStringLiteral("P-1"));
        // Without a project the inline payload is read, never a sidecar.
        const QByteArray inlinePDF = editedWithQpdf(makePdf(1), {{0, {}, {}, {
            highlightObject(QRectF(72, 700, 100, 12), QStringLiteral("Inline"), QStringLiteral("/QuillsteadID (I-1)"))}}});
        // A full list is stored again on purpose: it would win if the project were still
        // consulted.
        QVERIFY(PDFAssetStore::saveSidecar(sampleSidecar(), root()));
        // The note carries the asset id as well, yet without a root only its payload can be
        // reached.
        QCOMPARE(PDFAssetStore::annotationSummaries(pdfNote(inlinePDF), std::nullopt).value(0).id, QStringLiteral("I-1"));
        // A payload that is no PDF gives no summaries and no error.
        QVERIFY(PDFAssetStore::annotationSummaries(pdfNote(QByteArray("garbage")), std::nullopt).isEmpty());
    }

    void extraction()
    {
        PDFDocumentSidecar sidecar = sampleSidecar();
        // Of the six entries three should come through. One has only white space and one no
        // contents at all, and the Text comment is not among the types asked for.
        sidecar.annotations = {
            {QStringLiteral("blank"), 0, QStringLiteral("Highlight"), QStringLiteral(" \n "), std::nullopt},
            {QStringLiteral("a b&c"), 0, QStringLiteral("Highlight"), QStringLiteral("  First\n"), std::nullopt},
            {QStringLiteral("n-2"), 0, QStringLiteral("/Highlight"), QStringLiteral("Second"), std::nullopt},
            {QStringLiteral("n-3"), 1, QStringLiteral("Text"), QStringLiteral("A comment"), std::nullopt},
            {QStringLiteral("n-4"), 2, QStringLiteral("Strike Out"), QStringLiteral("Third"), std::nullopt},
            {QStringLiteral("n-5"), 2, QStringLiteral("Highlight"), std::nullopt, std::nullopt},
        };
        QVERIFY(PDFAssetStore::saveSidecar(sidecar, root()));
        const NoteRecord note = pdfNote();

        // The types asked for are in lower case without spaces. They must match "/Highlight" and
        // "Strike Out", so slash, case and space don't count.
        const PDFAnnotationExtraction found =
            PDFAssetStore::extractedAnnotations(note, root(), {QStringLiteral("highlight"), QStringLiteral("strikeout")});
        // Contents are trimmed, and pages count from 1 in the text: page index 2 becomes Page 3.
        QCOMPARE(found.text, QStringLiteral("Page 1: First\n\nPage 1: Second\n\nPage 3: Third"));
        // The foreign id is percent-encoded so the link reads back whole.
        QCOMPARE(found.sourceURLString,
                 std::optional<QString>(QStringLiteral("quillstead://pdf/3F2A9C1E-0000-4000-8000-00000000ABCD?page=0&annotation=a%20b%26c")));

        // An empty set of types means nothing is wanted, not that everything is.
        const PDFAnnotationExtraction none = PDFAssetStore::extractedAnnotations(note, root(), {});
        QCOMPARE(none, PDFAnnotationExtraction());
        // No stored annotation has this type. The result equals a default one, so there is no link
        // either.
        QCOMPARE(PDFAssetStore::extractedAnnotations(note, root(), {QStringLiteral("ink")}), PDFAnnotationExtraction());
    }
};

QUILLSTEAD_TEST_MAIN(PDFSidecarTest)
#include "tst_PDFSidecar.moc"
