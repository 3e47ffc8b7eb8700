/*
 * Checks where a note's PDF comes from and what happens when it is imported, duplicated or handed
 * out as a file. A note can name an asset file in the project folder, carry the bytes itself, or
 * both; the helpers build such notes and place files directly, and PDFAssetStore is then asked for
 * the document, a path or a copy. Sidecar JSON files next to the PDFs take part in the copying.
 * Tests share one temporary directory, of which the project folder is removed after each test and
 * data row.
 */
#include "support/PdfFixtures.h"
#include "support/TestEnvironment.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetStore.h"

#include "Platform/FileLocations.h"
#include "Platform/JsonCodec.h"

#include <QFile>

#include <poppler-qt6.h>

using PdfFixtures::makePdf;

namespace {

// The path is cleaned as text before folders are made, so an id with .. in it works even when the
// asset folder does not exist yet. A short write also gives false.
bool writeFile(const QString &unclean, const QByteArray &bytes)
{
    const QString path = QDir::cleanPath(unclean);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString newID()
{
    return JsonCodec::uuidString(QUuid::createUuid());
}

NoteRecord pdfNote(const std::optional<QString> &assetID, const std::optional<QByteArray> &payload = std::nullopt)
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.embeddedFileType = QStringLiteral("com.adobe.pdf");
    note.embeddedFileAssetID = assetID;
    note.embeddedFilePayload = payload;
    return note;
}

PDFDocumentSidecar sidecarFor(const QUuid &noteID, const QString &assetID)
{
    PDFDocumentSidecar sidecar;
    sidecar.noteID = noteID;
    sidecar.assetID = assetID;
    // A fixed time in the past, so that duplicates() can check that the copy got a later one.
    sidecar.updatedAt = QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6), Qt::UTC);
    sidecar.lastPageIndex = 1;
    sidecar.fitMode = QStringLiteral("fitWidth");
    sidecar.annotations = {{QStringLiteral("A-1"), 0, QStringLiteral("Highlight"), QStringLiteral("Kept"), QStringLiteral("#FFFF00")}};
    return sidecar;
}

} // namespace

class PDFAssetStoreTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString root() const { return m_dir.filePath(QStringLiteral("Project")); }
    QString assets() const { return root() + QStringLiteral("/.quillstead/assets/pdfs"); }
    QString assetFile(const QString &id, const char *extension = ".pdf") const
    {
        return assets() + QLatin1Char('/') + id + QLatin1String(extension);
    }
    // System is needed to list dangling links, which Files alone leaves out.
    QStringList assetFolderEntries() const { return QDir(assets()).entryList(QDir::Files | QDir::System); }

private slots:
    // Folders beside the project, such as elsewhere and incoming, are not touched and stay until
    // the test object is destroyed.
    void cleanup() { QDir(root()).removeRecursively(); }

    void documents_data()
    {
        QTest::addColumn<QString>("assetID");
        QTest::addColumn<QByteArray>("fileBytes");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("withRoot");
        QTest::addColumn<int>("pages");
        const QString id = newID();
        const QByteArray two = makePdf(2);
        const QByteArray three = makePdf(3);
        // The file has two pages and the payload three, so the page count tells which one was
        // opened; 0 stands for no document. The payload is used when there is no project or no
        // file, but a file that exists and cannot be read ends the search.
        QTest::newRow("asset file wins over the payload") << id << two << three << true << 2;
        QTest::newRow("no project: payload") << id << two << three << false << 3;
        QTest::newRow("missing file: payload") << id << QByteArray() << three << true << 3;
        QTest::newRow("unreadable file: no fallback") << id << QByteArray("not a pdf") << three << true << 0;
        QTest::newRow("truncated file") << id << two.left(two.size() / 2) << QByteArray() << true << 0;
        QTest::newRow("locked file") << id << PdfFixtures::editedWithQpdf(two, {}, QStringLiteral("pw")) << QByteArray()
                                     << true << 0;
        QTest::newRow("unreadable payload") << QString() << QByteArray() << QByteArray("%PDF-garbage") << true << 0;
        QTest::newRow("nothing") << QString() << QByteArray() << QByteArray() << true << 0;
        // Three steps up from .quillstead/assets/pdfs is the project folder, so documents() writes
        // a valid two-page PDF to outside.pdf there. No document may come back, although the path
        // leads to a real file.
        QTest::newRow("id not a UUID") << "../../../outside" << two << QByteArray() << true << 0;
    }
    void documents()
    {
        QFETCH(QString, assetID);
        QFETCH(QByteArray, fileBytes);
        QFETCH(QByteArray, payload);
        QFETCH(bool, withRoot);
        if (!fileBytes.isEmpty())
            QVERIFY(writeFile(assets() + '/' + assetID + ".pdf", fileBytes));
        // Empty test data stands for an absent value, so the note gets no id or no payload rather
        // than an empty one.
        const NoteRecord note = pdfNote(assetID.isEmpty() ? std::nullopt : std::optional(assetID),
                                        payload.isEmpty() ? std::nullopt : std::optional(payload));
        const auto document = PDFAssetStore::document(note, withRoot ? std::optional<QString>(root()) : std::nullopt);
        QFETCH(int, pages);
        QCOMPARE(document ? document->pageCount() : 0, pages);
    }

    // Nothing is read or written through a link planted in the asset folder.
    void linksOutOfTheAssetFolderAreRefused()
    {
        const QString id = newID();
        QVERIFY(writeFile(m_dir.filePath("elsewhere/secret.pdf"), makePdf(1)));
        // Both link targets have valid contents, so a refusal below comes from the link and not
        // from bad data.
        QVERIFY(writeFile(m_dir.filePath("elsewhere/secret.json"), PDFDocumentSidecar().encoded().value()));
        QDir().mkpath(assets());
        QVERIFY(QFile::link(m_dir.filePath("elsewhere/secret.pdf"), assetFile(id)));
        QVERIFY(QFile::link(m_dir.filePath("elsewhere/secret.json"), assetFile(id, ".quillpdf.json")));
        const NoteRecord note = pdfNote(id);
        QVERIFY(!PDFAssetStore::resolvedPDFURL(note, root()));
        QVERIFY(!PDFAssetStore::document(note, root()));
        QVERIFY(!PDFAssetStore::duplicatePDFAsset(id, root(), note.id));
        QVERIFY(!PDFAssetStore::loadSidecar(id, root()));
        // Saving must neither follow the link nor alter its target, so the target's bytes are
        // compared before and after.
        const QByteArray before = readFile(m_dir.filePath("elsewhere/secret.json"));
        QVERIFY(!PDFAssetStore::saveSidecar(sidecarFor(note.id, id), root()));
        QCOMPARE(readFile(m_dir.filePath("elsewhere/secret.json")), before);

        // A dangling link would let a write create a file elsewhere.
        const QString other = newID();
        QVERIFY(QFile::link(m_dir.filePath("elsewhere/new.json"), assetFile(other, ".quillpdf.json")));
        QVERIFY(!PDFAssetStore::saveSidecar(sidecarFor(note.id, other), root()));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("elsewhere/new.json")));

        // From the asset folder this id would lead to escaped.quillpdf.json in the project folder
        // itself, which is where the last check looks.
        PDFDocumentSidecar traversing = sidecarFor(note.id, QStringLiteral("../../../escaped"));
        QVERIFY(!PDFAssetStore::saveSidecar(traversing, root()));
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/escaped.quillpdf.json")));
    }

    void sourceURLs()
    {
        const QString id = newID();
        const QByteArray file = makePdf(1);
        const QByteArray payload = makePdf(2);
        QVERIFY(writeFile(assetFile(id), file));
        const NoteRecord withAsset = pdfNote(id, payload);
        QCOMPARE(PDFAssetStore::resolvedPDFURL(withAsset, root()), std::optional(assetFile(id)));
        QCOMPARE(PDFAssetStore::sourceURL(withAsset, root()), std::optional(assetFile(id)));
        QVERIFY(!PDFAssetStore::resolvedPDFURL(withAsset, std::nullopt));

        // An inline PDF is handed out as a private temporary file.
        const NoteRecord inlineNote = pdfNote(std::nullopt, payload);
        const std::optional<QString> temporary = PDFAssetStore::sourceURL(inlineNote, root());
        QVERIFY(temporary);
        QCOMPARE(QFileInfo(*temporary).absolutePath(), *FileLocations::privateTemporaryDirectory());
        // The name holds the note's id, so each note has a file of its own, and the fixed prefix
        // is what the pattern at the end of this test matches.
        QCOMPARE(QFileInfo(*temporary).fileName(),
                 QStringLiteral("Quillstead-LegacyPDF-") + JsonCodec::uuidString(inlineNote.id) + QStringLiteral(".pdf"));
        // Owner, group and others: the owner alone reads and writes.
        QCOMPARE(QFileInfo(*temporary).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(readFile(*temporary), payload);
        // An asset id that leads nowhere falls back to the payload; the note in the next check has
        // neither and gets nothing.
        QCOMPARE(PDFAssetStore::sourceURL(pdfNote(newID(), payload), std::nullopt).has_value(), true);
        QVERIFY(!PDFAssetStore::sourceURL(pdfNote(newID()), root()));

        const NoteRecord other = pdfNote(std::nullopt, file);
        const std::optional<QString> otherTemporary = PDFAssetStore::temporaryURL(file, other.id);
        QVERIFY(otherTemporary);
        // Removing by note id must leave the other note's file alone, until removeTemporaryURLs()
        // clears the files with the prefix.
        PDFAssetStore::removeTemporaryURL(inlineNote.id);
        QVERIFY(!QFileInfo::exists(*temporary));
        QVERIFY(QFileInfo::exists(*otherTemporary));
        PDFAssetStore::removeTemporaryURLs();
        QVERIFY(QDir(*FileLocations::privateTemporaryDirectory())
                    .entryList({QStringLiteral("Quillstead-LegacyPDF-*")}, QDir::Files)
                    .isEmpty());
    }

    void importCopiesByteForByte()
    {
        const QString source = m_dir.filePath(QStringLiteral("incoming/Paper.pdf"));
        // Not validated: any bytes are copied as they are.
        const QByteArray bytes = QByteArray("not checked here ") + makePdf(1);
        QVERIFY(writeFile(source, bytes));
        // Importing the same source twice makes two assets with ids of their own; equal contents
        // are not shared.
        const Result<QString> first = PDFAssetStore::importPDF(source, root());
        const Result<QString> second = PDFAssetStore::importPDF(source, root());
        QVERIFY2(first && second, qPrintable(first.errorMessage()));
        QVERIFY(*first != *second);
        QVERIFY(JsonCodec::parseUuid(*first));
        QCOMPARE(*first, first->toUpper());
        QCOMPARE(readFile(assetFile(*first)), bytes);
        QCOMPARE(readFile(assetFile(*second)), bytes);

        QVERIFY(!PDFAssetStore::importPDF(m_dir.filePath(QStringLiteral("incoming/missing.pdf")), root()));
        QCOMPARE(assetFolderEntries().size(), 2);
    }

    void duplicates_data()
    {
        QTest::addColumn<QString>("sidecar");
        QTest::newRow("with a sidecar") << "readable";
        QTest::newRow("without a sidecar") << "none";
        QTest::newRow("with an unreadable sidecar") << "unreadable";
    }
    void duplicates()
    {
        QFETCH(QString, sidecar);
        const QString id = newID();
        const QUuid owner = QUuid::createUuid();
        QVERIFY(writeFile(assetFile(id), makePdf(1)));
        const PDFDocumentSidecar original = sidecarFor(owner, id);
        // The unreadable variant is well-formed JSON with a number where the note id belongs, so
        // the file exists but cannot be decoded. The PDF must still be copied, just without a
        // sidecar.
        if (sidecar == QLatin1String("readable"))
            QVERIFY(PDFAssetStore::saveSidecar(original, root()));
        else if (sidecar == QLatin1String("unreadable"))
            QVERIFY(writeFile(assetFile(id, ".quillpdf.json"), "{\"noteID\": 3}"));

        const QUuid copyOwner = QUuid::createUuid();
        const Result<QString> copy = PDFAssetStore::duplicatePDFAsset(id, root(), copyOwner);
        QVERIFY2(copy, qPrintable(copy.errorMessage()));
        QCOMPARE(readFile(assetFile(*copy)), readFile(assetFile(id)));
        const std::optional<PDFDocumentSidecar> copied = PDFAssetStore::loadSidecar(*copy, root());
        QCOMPARE(copied.has_value(), sidecar == QLatin1String("readable"));
        if (copied) {
            // The copy's sidecar points to the new note and asset and gets a new time; annotations
            // and the last page are carried over.
            QCOMPARE(copied->noteID, copyOwner);
            QCOMPARE(copied->assetID, *copy);
            QVERIFY(copied->updatedAt > original.updatedAt);
            QCOMPARE(copied->annotations, original.annotations);
            QCOMPARE(copied->lastPageIndex, original.lastPageIndex);
        }
    }

    void duplicatingAMissingPDFWritesNothing()
    {
        // The folder exists beforehand, so the failure comes from the missing PDF and the listing
        // is of a real folder.
        QDir().mkpath(assets());
        QVERIFY(!PDFAssetStore::duplicatePDFAsset(newID(), root(), QUuid::createUuid()));
        QVERIFY(assetFolderEntries().isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(PDFAssetStoreTest)
#include "tst_PDFAssetStore.moc"
