/*
 * Feeds damaged and oddly shaped bytes to the readers of PDFs, sidecars, links and excerpts, and
 * checks that they refuse or survive them. One test takes each hostile input file through every
 * role in turn: asset file, inline payload, sidecar, text and annotation contents. The other
 * builds small PDFs with broken structure, gives their annotations ids, saves them and reads them
 * back. Both reach the store through one project folder under a temporary directory, which is
 * emptied after each data row so that leftovers of one row can't decide the next.
 */
#include "support/PdfFixtures.h"
#include "support/TestEnvironment.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAnnotationIDPass.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Pdf/PDFIncrementalUpdate.h"
#include "Utilities/Pdf/PDFSourceExcerpt.h"
#include "Utilities/Pdf/PDFSourceLink.h"

#include "Platform/JsonCodec.h"

#include <QFile>

using namespace PdfFixtures;

namespace {

// Names the PDF and its sidecar alike in the assets folder, so a note and its sidecar meet through
// this id.
const QString assetID = QStringLiteral("0B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D");

// A file that can't be opened and an empty one both give an empty array, so callers that need
// content check for it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first, because the assets folder is not there until something is
// written to it. A short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Keeps the order of the summaries, so comparing two of these lists checks the order of the
// annotations as well as their ids.
QStringList ids(const QList<PDFAnnotationSummary> &summaries)
{
    QStringList list;
    for (const PDFAnnotationSummary &summary : summaries)
        list.append(summary.id);
    return list;
}

// A one-page document whose page carries the given keys and whose
// annotations are objects 4 onwards.
QByteArray onePage(const QByteArray &pagesKeys, const QByteArray &pageKeys, const QList<QByteArray> &annotations)
{
    // The caller's keys go after the fixed ones, so a key passed again, such as a second /Parent,
    // stands twice in the dictionary. Objects are referred to by their place in the list: catalog
    // 1, page tree 2, page 3.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 " + pagesKeys + " >>",
                              "<< /Type /Page /Parent 2 0 R " + pageKeys + " >>"};
    objects.append(annotations);
    return rawPdf(objects);
}

// Only /Rect follows the argument; /QuadPoints stay on the default box, 100 wide and 12 high. The
// literal (Mark) must keep this spelling, as hostileFiles() replaces it with bytes of its own.
QByteArray highlight(const QByteArray &extraKeys, const QByteArray &rect = "[72 700 172 712]")
{
    return "<< /Type /Annot /Subtype /Highlight /Rect " + rect + " /QuadPoints [72 712 172 712 72 700 172 700] /C [1 1 0] /Contents (Mark) " + extraKeys + " >>";
}

} // namespace

// Every reader of PDFs and of their sidecars meets files that were made to
// break readers: none of them may crash, hang or write where it should not.
class PDFHostileInputsTest : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object. The project is a folder inside it, so it can be removed
    // and made again between rows.
    QTemporaryDir m_dir;
    QString root() const { return m_dir.filePath(QStringLiteral("Project")); }
    // The extension brings its own dot. With an empty one the result is only good for finding the
    // folder the assets lie in.
    QString assetFile(const QString &extension) const
    {
        return root() + QStringLiteral("/.quillstead/assets/pdfs/") + assetID + extension;
    }
    // Sets either the asset id or the payload, not both: without a payload the store has to go to
    // the asset file, with one it has only the inline bytes.
    NoteRecord note(const std::optional<QByteArray> &payload) const
    {
        NoteRecord record;
        record.id = QUuid::createUuid();
        record.embeddedFileType = QStringLiteral("com.adobe.pdf");
        record.embeddedFileAssetID = payload ? std::nullopt : std::optional(assetID);
        record.embeddedFilePayload = payload;
        return record;
    }

private slots:
    // Qt Test calls this after every data row, which is why a row may count the files set aside
    // and expect exactly one.
    void cleanup() { QDir(root()).removeRecursively(); }

    void hostileFiles_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : TestEnvironment::hostileInputs())
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
    void hostileFiles()
    {
        QFETCH(QString, path);
        const QByteArray bytes = readFile(path);
        // Guards against a row that proves nothing: a file that could not be read would come back
        // empty here.
        QVERIFY(!bytes.isEmpty());
        const QSet<QString> everyType{QStringLiteral("highlight"), QStringLiteral("text"), QStringLiteral("annotation")};

        // As a PDF: an asset file, then a note's inline bytes.
        QVERIFY(writeFile(assetFile(QStringLiteral(".pdf")), bytes));
        for (const NoteRecord &pdfNote : {note(std::nullopt), note(bytes)}) {
            QVERIFY(!PDFAssetStore::document(pdfNote, root()));
            QVERIFY(PDFAssetStore::annotationSummaries(pdfNote, root()).isEmpty());
            QCOMPARE(PDFAssetStore::extractedAnnotations(pdfNote, root(), everyType), PDFAnnotationExtraction());
        }
        QVERIFY(!PDFAnnotationIDPass::read(bytes));
        // Must fail even with nothing passed to write, so unreadable input is not handed back as a
        // finished file.
        QVERIFY(!PDFAnnotationIDPass::write(bytes, {}));
        // The results of this call and the next are dropped on purpose. Any answer will do, as
        // long as the calls return.
        PDFIncrementalUpdate::objectsWrittenAfter(bytes, 0);
        PDFIncrementalUpdate::appended(bytes, {{{{1, 0}, "<< >>"}}, 2, "/Root 1 0 R "});

        // As a sidecar: absent, then set aside whole by the next save.
        QVERIFY(writeFile(assetFile(QStringLiteral(".quillpdf.json")), bytes));
        QVERIFY(!PDFAssetStore::loadSidecar(assetID, root()));
        PDFDocumentSidecar sidecar;
        sidecar.noteID = QUuid::createUuid();
        sidecar.assetID = assetID;
        sidecar.updatedAt = QDateTime::currentDateTimeUtc();
        sidecar.fitMode = QStringLiteral("fitWidth");
        // Has to succeed although the file in its place is unreadable; the old bytes are moved out
        // of the way rather than lost.
        QVERIFY(PDFAssetStore::saveSidecar(sidecar, root()));
        const QDir assets(QFileInfo(assetFile(QString())).absolutePath());
        const QStringList aside = assets.entryList({assetID + QStringLiteral(".quillpdf.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(assets.filePath(aside.first())), bytes);

        // As text holding links, and as an excerpt record.
        const QString text = QString::fromUtf8(bytes);
        // Here too only returning matters, since some inputs might hold text that looks like a
        // link.
        PDFSourceLink::first(text);
        PDFSourceLink::fromURLString(text);
        // An input may well be a valid JSON object. It must then still be refused as an excerpt,
        // for lack of the right content.
        if (const std::optional<QJsonObject> object = JsonCodec::parseObject(bytes))
            QVERIFY(!PDFSourceExcerpt::fromJson(*object));

        // As an annotation's contents: summarised, kept in the sidecar and
        // written with its id like any other.
        const QByteArray pdf = onePage("/MediaBox [0 0 612 792]", "/Annots [4 0 R]",
                                       {highlight("").replace("(Mark)", "<" + bytes.left(64 * 1024).toHex() + ">")});
        // The contents were given as a hex string, so parentheses or backslashes among the bytes
        // can't end it early. At most 64 KiB are used, which makes 131072 hex digits. The PDF
        // around them is sound and has to open.
        const auto document = AnnotatedPDFDocument::fromData(pdf);
        QVERIFY(document);
        const QList<PDFAnnotationSummary> summaries = PDFAssetStore::summaries(*document);
        QCOMPARE(summaries.size(), 1);
        // Reuses the sidecar saved above, now with contents taken from the hostile bytes. They
        // must come through JSON unchanged.
        sidecar.annotations = summaries;
        QVERIFY(PDFAssetStore::saveSidecar(sidecar, root()));
        QCOMPARE(PDFAssetStore::loadSidecar(assetID, root())->annotations, summaries);
        const Result<QByteArray> written = PDFAssetStore::dataRepresentation(*document);
        QVERIFY2(written, qPrintable(written.errorMessage()));
        const auto reopened = AnnotatedPDFDocument::fromData(*written);
        QVERIFY(reopened);
        const QList<PDFAnnotationSummary> after = PDFAssetStore::summaries(*reopened);
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().contents, summaries.first().contents);
        // The highlight was built with no id of its own, so a UUID found here was given on the way
        // to the saved file.
        QVERIFY(JsonCodec::parseUuid(after.first().id));
    }

    // Files that poppler or libqpdf may read, shaped to trouble the
    // system's own walk over pages and annotations.
    void craftedPDFs_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        // The number of summaries expected, or -1 where neither the count nor the ids after a save
        // are checked.
        QTest::addColumn<int>("annotations");
        const QByteArray media = "/MediaBox [0 0 612 792]";
        const QByteArray annots = "/Annots [4 0 R]";
        QTest::newRow("plain") << onePage(media, annots, {highlight("")}) << 1;
        // The page tree node names itself as its parent and no node has a /MediaBox, so a search
        // for an inherited box would climb from object 2 to object 2 without end.
        QTest::newRow("inherited box through a parent loop")
            << onePage("/Parent 2 0 R", "/Parent 2 0 R " + annots, {highlight("")}) << 1;
        // Written out with rawPdf because onePage() always puts object 2 first as the page's
        // parent.
        QTest::newRow("page its own parent") << rawPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                        "<< /Type /Page /Parent 3 0 R " + annots + " >>",
                                                        highlight("")})
                                             << 1;
        // Node 2 lists itself among its kids, so a plain walk down the tree would not finish.
        QTest::newRow("page tree loop") << rawPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                   "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 " + media + " >>",
                                                   "<< /Type /Page /Parent 2 0 R " + annots + " >>", highlight("")})
                                        << -1;
        QTest::newRow("empty media box") << onePage("/MediaBox [0 0 0 0]", annots, {highlight("")}) << 1;
        // The corners come in the wrong order: 600 is right of 10 and 780 above 10.
        QTest::newRow("inverted crop box") << onePage(media, "/CropBox [600 780 10 10] " + annots, {highlight("")}) << 1;
        // poppler writes a coordinate of twenty digits back unreadably, so the
        // annotation does not survive a save; the file still must.
        QTest::newRow("enormous boxes") << onePage("/MediaBox [0 0 99999999999999999999999999999 1e5]",
                                                   annots, {highlight("", "[-9999999999999999999 0 99999999999999999999 5]")})
                                        << -1;
        // PDF allows multiples of 90 only.
        QTest::newRow("rotation of 45") << onePage(media, "/Rotate 45 " + annots, {highlight("")}) << 1;
        QTest::newRow("rotation beyond an int") << onePage(media, "/Rotate 99999999999 " + annots, {highlight("")}) << 1;
        QTest::newRow("annots a number") << onePage(media, "/Annots 5", {}) << 0;
        // Of the six entries only 4 0 R leads to an annotation; object 99 does not exist.
        QTest::newRow("annots with odd entries") << onePage(media, "/Annots [null 7 (x) [1] 4 0 R 99 0 R]", {highlight("")})
                                                 << 1;
        // Object 5 is the array itself, and its first entry points back to it.
        QTest::newRow("annots holding itself") << onePage(media, "/Annots 5 0 R", {highlight(""), "[5 0 R 4 0 R]"}) << 1;
        // Three numbers, a string among the numbers, and no array at all: three annotations are
        // listed and one summary is expected.
        QTest::newRow("malformed rects") << onePage(media, "/Annots [4 0 R 5 0 R 6 0 R]",
                                                    {highlight("", "[1 2 3]"), highlight("", "[(a) 1 2 3]"), highlight("", "7")})
                                         << 1;
        // The ids are a dictionary and an array, the names a number and a string with a broken
        // percent escape. Both annotations must still be counted and end up with ids that survive
        // a save.
        QTest::newRow("id and name of other kinds")
            << onePage(media, "/Annots [4 0 R 5 0 R]", {highlight("/QuillsteadID << /A 1 >> /NM 12"),
                                                       highlight("/QuillsteadID [(x)] /NM (quillstead-id:%ZZ%)")})
            << 2;
        // A reader that calls itself for each level would go 20000 calls deep.
        QTest::newRow("deep nesting") << onePage(media, annots, {highlight("/Deep " + QByteArray(20000, '[') + QByteArray(20000, ']'))})
                                      << 1;
        QByteArray many = "/Annots [";
        for (int i = 0; i < 2000; ++i)
            many += "4 0 R ";
        // poppler keeps one copy per entry, each with an id of its own until the
        // save, where the single object can keep only one: the count is not checked.
        QTest::newRow("one annotation listed 2000 times") << onePage(media, many + "]", {highlight("")}) << -1;
    }
    void craftedPDFs()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(int, annotations);
        // Result unused: these files may or may not be readable to it.
        PDFAnnotationIDPass::read(pdf);
        const auto document = AnnotatedPDFDocument::fromData(pdf);
        QVERIFY(document);
        const QList<PDFAnnotationSummary> summaries = PDFAssetStore::summaries(*document);
        if (annotations >= 0)
            QCOMPARE(summaries.size(), annotations);
        // Comes before the ids are collected, so that the list holds the ids the saved file is
        // meant to carry.
        PDFAssetStore::ensureAnnotationIDs(*document);
        const QStringList ensured = ids(PDFAssetStore::summaries(*document));
        const Result<QByteArray> written = PDFAssetStore::dataRepresentation(*document);
        // Refusing to save is a fair outcome, but it must come with a reason.
        if (!written) {
            QVERIFY(!written.errorMessage().isEmpty());
            return;
        }
        // What is written reads back with the ids given before.
        const auto reopened = AnnotatedPDFDocument::fromData(*written);
        QVERIFY(reopened);
        QCOMPARE(reopened->pageCount(), document->pageCount());
        if (annotations >= 0)
            QCOMPARE(ids(PDFAssetStore::summaries(*reopened)), ensured);
    }
};

// The .moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QUILLSTEAD_TEST_MAIN(PDFHostileInputsTest)
#include "tst_PDFHostileInputs.moc"
