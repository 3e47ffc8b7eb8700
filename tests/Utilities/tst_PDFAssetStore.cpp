#include "support/TestEnvironment.h"

#include "Utilities/PDFAssetStore.h"

#include "Platform/JsonCodec.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <poppler-qt6.h>

namespace {

QByteArray makePdf(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(100, 100, QStringLiteral("Page %1").arg(page + 1));
        }
    }
    return buffer.data();
}

bool writeFile(const QString &unclean, const QByteArray &bytes)
{
    const QString path = QDir::cleanPath(unclean);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class PDFAssetStoreTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString root() const { return m_dir.filePath(QStringLiteral("Project")); }
    QString assets() const { return root() + QStringLiteral("/.quillstead/assets/pdfs"); }

private slots:
    void documents_data()
    {
        QTest::addColumn<QString>("assetID");
        QTest::addColumn<QByteArray>("fileBytes");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("withRoot");
        QTest::addColumn<int>("pages");
        const QString id = JsonCodec::uuidString(QUuid::createUuid());
        const QByteArray two = makePdf(2);
        const QByteArray three = makePdf(3);
        QTest::newRow("asset file") << id << two << three << true << 2;
        QTest::newRow("no project: payload") << id << two << three << false << 3;
        QTest::newRow("missing file: payload") << id << QByteArray() << three << true << 3;
        QTest::newRow("unreadable file") << id << QByteArray("not a pdf") << three << true << 0;
        QTest::newRow("unreadable payload") << QString() << QByteArray() << QByteArray("%PDF-garbage") << true << 0;
        QTest::newRow("nothing") << QString() << QByteArray() << QByteArray() << true << 0;
        QTest::newRow("id not a UUID") << "../../../outside" << two << QByteArray() << true << 0;
    }
    void documents()
    {
        QFETCH(QString, assetID);
        QFETCH(QByteArray, fileBytes);
        QFETCH(QByteArray, payload);
        QFETCH(bool, withRoot);
        QDir(root()).removeRecursively();
        if (!fileBytes.isEmpty())
            QVERIFY(writeFile(assets() + '/' + assetID + ".pdf", fileBytes));
        NoteRecord note;
        note.embeddedFileType = QStringLiteral("com.adobe.pdf");
        if (!assetID.isEmpty())
            note.embeddedFileAssetID = assetID;
        if (!payload.isEmpty())
            note.embeddedFilePayload = payload;
        const auto document = PDFAssetStore::document(note, withRoot ? std::optional<QString>(root()) : std::nullopt);
        QFETCH(int, pages);
        QCOMPARE(document ? document->numPages() : 0, pages);
    }

    void linksOutOfTheAssetFolderAreRefused()
    {
        const QString id = JsonCodec::uuidString(QUuid::createUuid());
        QVERIFY(writeFile(m_dir.filePath("elsewhere/secret.pdf"), makePdf(1)));
        QDir().mkpath(assets());
        QVERIFY(QFile::link(m_dir.filePath("elsewhere/secret.pdf"), assets() + '/' + id + ".pdf"));
        NoteRecord note;
        note.embeddedFileAssetID = id;
        QVERIFY(!PDFAssetStore::document(note, root()));
        QDir(root()).removeRecursively();
    }
};

QUILLSTEAD_TEST_MAIN(PDFAssetStoreTest)
#include "tst_PDFAssetStore.moc"
