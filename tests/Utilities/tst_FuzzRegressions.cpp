#include "support/TestEnvironment.h"

#include "Utilities/RichText/BinderRTF.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/RichText/NoteEditorTypingAttributesCodec.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"
#include "Utilities/RichText/SafeHtmlDocument.h"
#include "Utilities/RichText/TextDocumentArchive.h"
#include "Utilities/Text/TextMetricLimits.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>

// Inputs the fuzzers and crafted projects once broke the readers with
// (crashes, overflows, broken round trips, inputs that took minutes or hung
// the layout), replayed under the fuzz targets' checks.
class FuzzRegressionsTest : public QObject {
    Q_OBJECT
private:
    // What the layout target checks: the document lays out at the editor's
    // width to a finite size.
    static void layOut(QTextDocument &document)
    {
        document.setTextWidth(765);
        const QSizeF size = document.documentLayout()->documentSize();
        QVERIFY(std::isfinite(size.width()) && std::isfinite(size.height()));
        QVERIFY(size.height() >= 0);
    }

    static void addFiles(const QString &folder)
    {
        QTest::addColumn<QString>("path");
        const QString root = QFINDTESTDATA("fuzz-regressions/" + folder);
        QVERIFY(!root.isEmpty());
        const QFileInfoList files = QDir(root).entryInfoList(QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QFileInfo &file : files)
            QTest::newRow(qPrintable(file.fileName())) << file.absoluteFilePath();
    }

    // The deepest run of tables inside tables under `frame`.
    static int tableNesting(QTextFrame *frame)
    {
        int deepest = 0;
        for (QTextFrame *child : frame->childFrames())
            deepest = std::max(deepest, tableNesting(child) + (qobject_cast<QTextTable *>(child) ? 1 : 0));
        return deepest;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void rtf_data() { addFiles(QStringLiteral("rtf")); }
    void rtf()
    {
        QFETCH(QString, path);
        const QByteArray input = contents(path);
        BinderRTF::plainString(input);
        auto document = RtfDocumentReader::read(input);
        if (document) {
            layOut(*document);
            auto again = RtfDocumentReader::read(RtfWriter::write(*document));
            QVERIFY(again);
            QCOMPARE(again->toPlainText().remove(QChar::ObjectReplacementCharacter),
                     document->toPlainText().remove(QChar::ObjectReplacementCharacter));
        }
    }

    void archive_data() { addFiles(QStringLiteral("archive")); }
    void archive()
    {
        QFETCH(QString, path);
        const QByteArray input = contents(path);
        NoteEditorTypingAttributesCodec::unarchive(input);
        auto document = TextDocumentArchive::decode(input);
        if (document) {
            layOut(*document);
            auto again = TextDocumentArchive::decode(TextDocumentArchive::encode(*document));
            QVERIFY(again);
            QCOMPARE(again->toRawText(), document->toRawText());
            QVERIFY(tableNesting(document->rootFrame()) <= TextMetricLimits::maximumTableNesting);
        }
    }

    // Pictures that state a huge size, or none, or come in a format a note
    // does not take, or cost past their bound: refused, from the header
    // where it says so with nothing of them decoded, else by the decoder
    // before it works past the bound.
    void image_data() { addFiles(QStringLiteral("image")); }
    void image()
    {
        QFETCH(QString, path);
        const QByteArray bytes = contents(path);
        const int decodes = ImageDecoding::decodeCount();
        QVERIFY(!ImageDecoding::decode(bytes));
        QVERIFY(!ImageDecoding::decodeForDisplay(bytes, 256));
        QVERIFY(!ImageDecoding::decodeAtSize(bytes, QSize(256, 256)));
        if (ImageDecoding::check(bytes) != ImageDecoding::Check::Fits) {
            QCOMPARE(ImageDecoding::decodeCount(), decodes);
            return;
        }
        const ImageDecoding::Work work = ImageDecoding::lastWork();
        QVERIFY(work.done <= work.bound);
    }

    // HTML taken from the clipboard or a file: the text survives, and what
    // reaches the layout nests tables no deeper than the bound.
    void html_data() { addFiles(QStringLiteral("html")); }
    void html()
    {
        QFETCH(QString, path);
        SafeHtmlDocument document;
        QVERIFY(document.setBoundedHtml(QString::fromUtf8(contents(path))));
        QVERIFY(tableNesting(document.rootFrame()) <= TextMetricLimits::maximumTableNesting);
        layOut(document);
        const QString text = document.toPlainText();
        QVERIFY(text.contains(u"deep"_qs) || text.contains(u'x') || text.contains(u'y'));
    }
};

QUILLSTEAD_TEST_MAIN(FuzzRegressionsTest)
#include "tst_FuzzRegressions.moc"
