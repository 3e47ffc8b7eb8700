/*
 * Checks how annotations in a PDF get their ids and how those ids reach the file. A fixture
 * document is opened, PDFAssetStore::summaries() lists an id per annotation, ensureAnnotationIDs()
 * gives a UUID in memory to those without a stored string id, and dataRepresentation() turns the
 * result into bytes. Those bytes are checked through storedAnnotations(), which reads the stored
 * keys, and by opening them again. The order matters: before ensureAnnotationIDs(), an annotation
 * without a stored id shows one derived from its page, type, rectangle and contents.
 */
#include "support/PdfFixtures.h"
#include "support/TestEnvironment.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAnnotationIDPass.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Pdf/PDFIncrementalUpdate.h"

#include "Platform/JsonCodec.h"

#include <poppler-qt6.h>

using namespace PdfFixtures;

namespace {

// What libqpdf reads back from written bytes: page by page, each annotation's stored id and name.
QList<QList<PDFAnnotationIDPass::StoredAnnotation>> storedAnnotations(const QByteArray &bytes)
{
    // A failed read and a file with no pages both give an empty list, so check the size, or use
    // value(), before taking a page by index.
    QList<QList<PDFAnnotationIDPass::StoredAnnotation>> pages;
    const auto read = PDFAnnotationIDPass::read(bytes);
    if (read) {
        for (const PDFAnnotationIDPass::StoredPage &page : *read)
            pages.append(page.annotations);
    }
    return pages;
}

// The list is flat across pages, whereas storedAnnotations() is nested by page. With one
// annotation on each of two pages, ids().at(1) belongs with stored.at(1).at(0).
QStringList ids(const QList<PDFAnnotationSummary> &summaries)
{
    QStringList list;
    for (const PDFAnnotationSummary &summary : summaries)
        list.append(summary.id);
    return list;
}

std::unique_ptr<AnnotatedPDFDocument> open(const QByteArray &bytes)
{
    return AnnotatedPDFDocument::fromData(bytes);
}

// poppler stamps a cross-reference stream's file identifier with the time of
// the save: two saves of the same document a second apart differ there alone.
QByteArray withoutFileIDs(QByteArray pdf)
{
    static const QByteArray key("/ID [");
    for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + key.size())) {
        // Its strings are literal, with brackets of any kind in them, or hex.
        qsizetype end = at + key.size();
        // A closing bracket ends the array at depth 0 only. In "/ID [(a]b)(c)]" the first ] is met
        // at depth 1 and skipped, the last at depth 0 and taken. A backslash inside a string skips
        // the next character, so an escaped parenthesis does not change the depth.
        int depth = 0;
        for (; end < pdf.size(); ++end) {
            const char c = pdf.at(end);
            if (depth > 0 && c == '\\')
                ++end;
            else if (c == '(')
                ++depth;
            else if (depth > 0 && c == ')')
                --depth;
            else if (depth == 0 && c == ']')
                break;
        }
        // Both sides of a comparison are shortened the same way, so startsWith() still works on
        // them. The next search starts five bytes on, at the new closing bracket, so the
        // replacement is not found again.
        pdf.replace(at, end + 1 - at, "/ID []");
    }
    return pdf;
}

} // namespace

class PDFAnnotationIDsTest : public QObject {
    Q_OBJECT

private slots:
    void stableHash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hash");
        // The expected values are 64-bit FNV-1a in uppercase hexadecimal. With no bytes to mix in,
        // the starting value comes out unchanged.
        QTest::newRow("empty: the offset basis") << QString() << QStringLiteral("CBF29CE484222325");
        QTest::newRow("a") << QStringLiteral("a") << QStringLiteral("AF63DC4C8601EC8C");
        QTest::newRow("foobar") << QStringLiteral("foobar") << QStringLiteral("85944171F73967E8");
        // Below 2^60: fewer than sixteen digits, no leading zeros.
        QTest::newRow("short hash") << QStringLiteral("aa") << QStringLiteral("89C4307B54596B7");
        // In UTF-8 this letter is two bytes, C3 A9, and both go into the hash. The result again
        // has fifteen digits.
        QTest::newRow("UTF-8 bytes") << QStringLiteral("é") << QStringLiteral("AC21707B7181E01");
    }
    void stableHash()
    {
        QFETCH(QString, text);
        QFETCH(QString, hash);
        QCOMPARE(PDFAssetStore::stableHash(text), hash);
    }

    // The stable id takes the rectangle in PDF points as the file has it,
    // whatever the page's crop box and rotation.
    void stableIDFromTheFileRectangle_data()
    {
        QTest::addColumn<std::optional<QString>>("cropBox");
        QTest::addColumn<std::optional<int>>("rotate");
        QTest::newRow("plain page") << std::optional<QString>() << std::optional<int>();
        QTest::newRow("crop box away from the origin") << std::optional<QString>(QStringLiteral("[40 30 600 780]"))
                                                       << std::optional<int>();
        QTest::newRow("rotated 90") << std::optional<QString>(QStringLiteral("[40 30 600 780]")) << std::optional<int>(90);
        QTest::newRow("rotated 180") << std::optional<QString>() << std::optional<int>(180);
        QTest::newRow("rotated 270") << std::optional<QString>(QStringLiteral("[10 20 580 700]")) << std::optional<int>(270);
        QTest::newRow("rotated -90") << std::optional<QString>() << std::optional<int>(-90);
    }
    void stableIDFromTheFileRectangle()
    {
        QFETCH(std::optional<QString>, cropBox);
        QFETCH(std::optional<int>, rotate);
        // 640.5 and 11 have fewer than two decimals, so the hashed text must pad them to 640.50
        // and 11.00. The annotation goes on the last of three pages, index 2, which is the first
        // part of that text.
        const QRectF rect(72, 640.5, 180.25, 11);
        const QByteArray bytes = editedWithQpdf(
            makePdf(3), {{2, cropBox, rotate, {highlightObject(rect, QStringLiteral("Key finding"))}}});
        const auto document = open(bytes);
        QVERIFY(document);
        const QList<PDFAnnotationSummary> summaries = PDFAssetStore::summaries(*document);
        QCOMPARE(summaries.size(), 1);
        QCOMPARE(summaries.first().type, QStringLiteral("Highlight"));
        QCOMPARE(summaries.first().pageIndex, 2);
        // The hash of "2|Highlight|72.00|640.50|180.25|11.00|Key finding".
        QCOMPARE(summaries.first().id, QStringLiteral("pdfann-8FA90FA7AF9240CB"));

        // Converting back lands on the same rectangle.
        const std::unique_ptr<Poppler::Page> page = document->poppler().page(2);
        // poppler gives boundary() as fractions of the page, so boundaryRect() must take crop box
        // and rotation into account to get from points to the same numbers.
        const QRectF boundary = page->annotations().front()->boundary();
        QCOMPARE(document->boundaryRect(2, rect), boundary);
    }

    void stableIDsFollowTheirParts()
    {
        // By the pattern hashed above, the first two both become
        // 0|Highlight|72.00|600.00|100.00|12.00|Same and share one id: derived ids are not unique.
        // The third has 72.01 and the fourth other contents, and either is enough to change the
        // hash.
        const QByteArray bytes = editedWithQpdf(makePdf(1), {{0, {}, {}, {
            highlightObject(QRectF(72, 600, 100, 12), QStringLiteral("Same")),
            highlightObject(QRectF(72.001, 600.004, 100, 12), QStringLiteral("Same")),
            highlightObject(QRectF(72.01, 600, 100, 12), QStringLiteral("Same")),
            highlightObject(QRectF(72, 600, 100, 12), QStringLiteral("Other")),
        }}});
        const QStringList found = ids(PDFAssetStore::summaries(*open(bytes)));
        QCOMPARE(found.size(), 4);
        QCOMPARE(found.at(1), found.at(0)); // equal to two decimals
        QVERIFY(found.at(2) != found.at(0));
        QVERIFY(found.at(3) != found.at(0));
    }

    // Ids given in memory reach the file under the key, survive reopening,
    // and leave a name the annotation had of its own in place.
    void idsSurviveEnsureSaveAndReopen()
    {
        auto first = open(makePdf(2));
        addTextAnnotation(first->poppler(), 0, QRectF(0.1, 0.1, 0.05, 0.05), QStringLiteral("Note one"));
        addHighlight(first->poppler(), 1, QRectF(0.2, 0.3, 0.4, 0.02), QStringLiteral("Marked"));
        const auto popplerFirst = open(popplerBytes(first->poppler()));
        {
            // A name of its own, as another application would leave it.
            auto page = popplerFirst->poppler().page(1);
            page->annotations().front()->setUniqueName(QStringLiteral("their-name"));
        }
        const QByteArray withName = popplerBytes(popplerFirst->poppler());
        auto document = open(withName);
        const QStringList stableIDs = ids(PDFAssetStore::summaries(*document));
        QVERIFY(stableIDs.at(0).startsWith(QStringLiteral("pdfann-")));

        // Up to here the ids are derived ones. From here they are UUIDs, and the second call must
        // keep those it finds, or ids already handed out would stop matching.
        PDFAssetStore::ensureAnnotationIDs(*document);
        const QStringList ensured = ids(PDFAssetStore::summaries(*document));
        for (const QString &id : ensured)
            QVERIFY2(JsonCodec::parseUuid(id), qPrintable(id));
        PDFAssetStore::ensureAnnotationIDs(*document);
        QCOMPARE(ids(PDFAssetStore::summaries(*document)), ensured);

        const Result<QByteArray> written = PDFAssetStore::dataRepresentation(*document);
        QVERIFY2(written, qPrintable(written.errorMessage()));
        // Appended to what poppler wrote, not written anew.
        QVERIFY(withoutFileIDs(*written).startsWith(withoutFileIDs(popplerBytes(document->poppler()))));
        const auto stored = storedAnnotations(*written);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).at(0).quillsteadID, std::optional<QString>(ensured.at(0)));
        // The first annotation had no name, so its id is written as the name too; the second keeps
        // its own and gets the id under the key alone.
        QCOMPARE(stored.at(0).at(0).name, ensured.at(0));
        QCOMPARE(stored.at(1).at(0).quillsteadID, std::optional<QString>(ensured.at(1)));
        QCOMPARE(stored.at(1).at(0).name, QStringLiteral("their-name"));

        auto reopened = open(*written);
        QCOMPARE(ids(PDFAssetStore::summaries(*reopened)), ensured);
        // The opened bytes are kept when their annotations already have stored ids. The earlier
        // document came from bytes without ids, and its completeOriginal() stays empty even after
        // ensureAnnotationIDs() and a save.
        QCOMPARE(reopened->completeOriginal(), *written);
        QVERIFY(document->completeOriginal().isEmpty());
        // Nothing is missing any more: the save leaves poppler's bytes alone.
        const Result<QByteArray> again = PDFAssetStore::dataRepresentation(*reopened);
        QVERIFY(again);
        QCOMPARE(*again, *written);

        // poppler keeps the key on an annotation it changes.
        reopened->poppler().page(0)->annotations().front()->setContents(QStringLiteral("Edited"));
        // After a change in memory the opened bytes can no longer be returned. The result must be
        // poppler's own save with nothing appended, as the edited annotation still carries its id.
        const Result<QByteArray> edited = PDFAssetStore::dataRepresentation(*reopened);
        QVERIFY(edited);
        QCOMPARE(withoutFileIDs(*edited), withoutFileIDs(popplerBytes(reopened->poppler())));
        QCOMPARE(storedAnnotations(*edited).at(0).at(0).quillsteadID, std::optional<QString>(ensured.at(0)));

        // One more annotation: only poppler's new revision is looked at.
        addTextAnnotation(reopened->poppler(), 1, QRectF(0.6, 0.6, 0.05, 0.05), QStringLiteral("Added"));
        const Result<QByteArray> added = PDFAssetStore::dataRepresentation(*reopened);
        QVERIFY(added);
        QVERIFY(withoutFileIDs(*added).startsWith(withoutFileIDs(popplerBytes(reopened->poppler()))));
        // The new annotation is the second on page 1, and so third in the flat list.
        // ensureAnnotationIDs() was not called again here: the id came with dataRepresentation(),
        // and the two older ids stay as they were.
        const QStringList withAdded = ids(PDFAssetStore::summaries(*open(*added)));
        QCOMPARE(withAdded.size(), 3);
        QCOMPARE(withAdded.mid(0, 2), ensured);
        QCOMPARE(storedAnnotations(*added).at(1).at(1).quillsteadID, std::optional<QString>(withAdded.at(2)));
        QCOMPARE(ids(PDFAssetStore::summaries(*open(*edited))), ensured);
    }

    // A file that already carries ids under the key, written elsewhere.
    void foreignIDsAreRead()
    {
        const QByteArray bytes = editedWithQpdf(makePdf(1), {{0, {}, {}, {
            highlightObject(QRectF(72, 700, 100, 12), QStringLiteral("Spaces"), QStringLiteral("/QuillsteadID (a b&c#d)")),
            highlightObject(QRectF(72, 650, 100, 12), QStringLiteral("Named"), QStringLiteral("/NM (n-1) /QuillsteadID (X-1)")),
            highlightObject(QRectF(72, 600, 100, 12), QStringLiteral("Empty"), QStringLiteral("/QuillsteadID ()")),
            highlightObject(QRectF(72, 550, 100, 12), QStringLiteral("Number"), QStringLiteral("/QuillsteadID 42")),
            // A pop-up poppler does not list must not shift the pairing.
            QStringLiteral("<< /Type /Annot /Subtype /Popup /Rect [300 300 400 400] >>"),
            highlightObject(QRectF(72, 500, 100, 12), QStringLiteral("After"), QStringLiteral("/QuillsteadID (after)")),
        }}});
        auto document = open(bytes);
        const QStringList found = ids(PDFAssetStore::summaries(*document));
        QCOMPARE(found.size(), 5);
        QCOMPARE(found.at(0), QStringLiteral("a b&c#d"));
        QCOMPARE(found.at(1), QStringLiteral("X-1"));
        // An empty string counts as an id and is kept as it is. The number 42 is not a string, so
        // that annotation gets a derived id, and later a UUID that takes the number's place.
        QCOMPARE(found.at(2), QString());
        QVERIFY(found.at(3).startsWith(QStringLiteral("pdfann-")));
        // This is the fifth entry here but the sixth in the file, because the pop-up is passed
        // over. Pairing by bare position would give it the pop-up's missing id.
        QCOMPARE(found.at(4), QStringLiteral("after"));

        PDFAssetStore::ensureAnnotationIDs(*document);
        const QStringList ensured = ids(PDFAssetStore::summaries(*document));
        QCOMPARE(ensured.mid(0, 3), found.mid(0, 3));
        QVERIFY(JsonCodec::parseUuid(ensured.at(3)));
        const Result<QByteArray> written = PDFAssetStore::dataRepresentation(*document);
        QVERIFY2(written, qPrintable(written.errorMessage()));
        // value(0) gives an empty page if the read failed, so the size check reports it before an
        // index goes out of range.
        const QList<PDFAnnotationIDPass::StoredAnnotation> stored = storedAnnotations(*written).value(0);
        QCOMPARE(stored.size(), 6);
        QCOMPARE(stored.at(0).quillsteadID, std::optional<QString>(QStringLiteral("a b&c#d")));
        QCOMPARE(stored.at(1).name, QStringLiteral("n-1"));
        QCOMPARE(stored.at(2).quillsteadID, std::optional<QString>(QString()));
        QCOMPARE(stored.at(3).quillsteadID, std::optional<QString>(ensured.at(3)));
        QVERIFY(stored.at(4).quillsteadID); // the pop-up too
        QCOMPARE(ids(PDFAssetStore::summaries(*open(*written))), ensured);
    }

    // A file whose objects sit in object streams gets a cross-reference stream in its new revision.
    void crossReferenceStreams()
    {
        const QByteArray bytes = editedWithQpdf(makePdf(2), {{1, {}, {}, {
            highlightObject(QRectF(72, 700, 100, 12), QStringLiteral("Packed")),
            highlightObject(QRectF(72, 600, 100, 12), QStringLiteral("Kept"), QStringLiteral("/QuillsteadID (K-1)")),
        }}}, std::nullopt, true);
        // Shows that the fixture has no classic cross-reference table. The newline in the search
        // matters, because startxref contains xref as well.
        QVERIFY(!bytes.contains("\nxref"));
        auto document = open(bytes);
        PDFAssetStore::ensureAnnotationIDs(*document);
        const QStringList ensured = ids(PDFAssetStore::summaries(*document));
        const Result<QByteArray> written = PDFAssetStore::dataRepresentation(*document);
        QVERIFY2(written, qPrintable(written.errorMessage()));
        QVERIFY(withoutFileIDs(*written).startsWith(withoutFileIDs(popplerBytes(document->poppler()))));
        QVERIFY(written->endsWith("%%EOF\n"));
        const auto stored = storedAnnotations(*written);
        QCOMPARE(stored.at(1).at(0).quillsteadID, std::optional<QString>(ensured.at(0)));
        QCOMPARE(stored.at(1).at(1).quillsteadID, std::optional<QString>(QStringLiteral("K-1")));
        QCOMPARE(ids(PDFAssetStore::summaries(*open(*written))), ensured);
    }

    void malformedSectionsAreNotRead_data()
    {
        QTest::addColumn<QByteArray>("tail");
        // The last three rows point to offset 40, where their own xref line begins, so the table
        // itself has to be parsed and refused. The first row gives no offset, and the second row's
        // offset lies far past the end.
        QTest::newRow("no startxref") << QByteArray("trailer << >>\n%%EOF\n");
        QTest::newRow("offset beyond the end") << QByteArray("startxref\n99999999\n%%EOF\n");
        // The header declares two entries from object 0. The first is a full twenty bytes; the
        // second stops after five digits and runs into startxref.
        QTest::newRow("short entry") << QByteArray("xref\n0 2\n0000000000 65535 f\r\n00000\nstartxref\n40\n%%EOF\n");
        QTest::newRow("huge count") << QByteArray("xref\n0 999999999\n0000000000 65535 f\r\nstartxref\n40\n%%EOF\n");
        QTest::newRow("letters for numbers") << QByteArray("xref\na b\ntrailer\nstartxref\n40\n%%EOF\n");
    }
    void malformedSectionsAreNotRead()
    {
        QFETCH(QByteArray, tail);
        // The section starts at offset 40, right after the padding.
        const QByteArray bytes = QByteArray(40, ' ') + tail;
        QVERIFY(!PDFIncrementalUpdate::objectsWrittenAfter(bytes, 0));
    }

    void encryptedFiles()
    {
        const QByteArray plain = editedWithQpdf(makePdf(1), {{0, {}, {}, {
            highlightObject(QRectF(72, 700, 100, 12), QStringLiteral("Secret"), QStringLiteral("/QuillsteadID (kept)"))}}});
        const QByteArray locked = editedWithQpdf(plain, {}, QStringLiteral("password"));
        QVERIFY(!open(locked));

        // This file is encrypted too but opens without a password being supplied. Ids and contents
        // can be read from it, while both ways of writing are refused.
        const QByteArray openable = editedWithQpdf(plain, {}, QString());
        auto document = open(openable);
        QVERIFY(document);
        QVERIFY(document->isEncrypted());
        const QList<PDFAnnotationSummary> summaries = PDFAssetStore::summaries(*document);
        QCOMPARE(summaries.size(), 1);
        QCOMPARE(summaries.first().id, QStringLiteral("kept"));
        QCOMPARE(summaries.first().contents, std::optional<QString>(QStringLiteral("Secret")));

        const Result<QByteArray> written = PDFAssetStore::dataRepresentation(*document);
        QVERIFY(!written);
        QCOMPARE(written.errorMessage(), QStringLiteral("This PDF is encrypted, so Quillstead does not change it."));
        QVERIFY(!PDFAnnotationIDPass::write(openable, {}));
    }

    void damagedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray pdf = makePdf(2);
        // The header looks like that of a real PDF, so checking the first bytes is not enough to
        // refuse this row.
        QTest::newRow("garbage") << QByteArray("%PDF-1.7\nnot really a PDF at all");
        QTest::newRow("truncated to its header") << pdf.left(64);
        QTest::newRow("truncated to half") << pdf.left(pdf.size() / 2);
        QTest::newRow("empty") << QByteArray();
    }
    void damagedBytes()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!open(bytes));
        QVERIFY(!PDFAnnotationIDPass::read(bytes));
        // Even with nothing to add, write() must fail on bytes it cannot read, and say why, rather
        // than hand them back unchanged.
        const Result<QByteArray> written = PDFAnnotationIDPass::write(bytes, {});
        QVERIFY(!written);
        QVERIFY(!written.errorMessage().isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(PDFAnnotationIDsTest)
#include "tst_PDFAnnotationIDs.moc"
