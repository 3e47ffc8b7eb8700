#include "support/TestEnvironment.h"

#include "Utilities/PDFSourceLink.h"

class tst_PDFSourceLink : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

namespace {
const QString id = QStringLiteral("5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
}

void tst_PDFSourceLink::parse_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("page");
    QTest::addColumn<std::optional<QString>>("annotation");
    const auto row = [](const char *tag, const QString &link, bool valid, int page = 0,
                        std::optional<QString> annotation = std::nullopt) {
        QTest::newRow(tag) << link << valid << page << annotation;
    };
    row("page and annotation", "quillstead://pdf/" + id + "?page=4&annotation=ann-1", true, 4, QStringLiteral("ann-1"));
    row("earlier scheme", "quillbook://pdf/" + id + "?page=2", true, 2);
    row("scheme in capitals", "QUILLSTEAD://pdf/" + id + "?page=1", true, 1);
    row("lower-case uuid", "quillstead://pdf/" + id.toLower() + "?page=1", true, 1);
    row("host in capitals", "quillstead://PDF/" + id + "?page=1", false);
    row("note host", "quillstead://note/" + id, false);
    row("other scheme", "https://pdf/" + id, false);
    row("extra path", "quillstead://pdf/" + id + "/more?page=1", false);
    row("not a uuid", "quillstead://pdf/not-a-uuid?page=1", false);
    row("no query is page 0", "quillstead://pdf/" + id, true, 0);
    row("negative page is 0", "quillstead://pdf/" + id + "?page=-3", true, 0);
    row("non-numeric page is 0", "quillstead://pdf/" + id + "?page=3a", true, 0);
    row("overflowing page is 0", "quillstead://pdf/" + id + "?page=99999999999999999999", true, 0);
    row("first page item wins", "quillstead://pdf/" + id + "?page=5&page=7", true, 5);
    row("blank annotation is none", "quillstead://pdf/" + id + "?page=1&annotation=%20%20", true, 1);
    row("annotation is decoded and trimmed", "quillstead://pdf/" + id + "?annotation=%20a%20b%20", true, 0,
        QStringLiteral("a b"));
    row("trailing slash", "quillstead://pdf/" + id + "/?page=1", true, 1);
}

void tst_PDFSourceLink::parse()
{
    QFETCH(QString, link);
    QFETCH(bool, valid);
    QFETCH(int, page);
    QFETCH(std::optional<QString>, annotation);
    const std::optional<PDFSourceLink> parsed = PDFSourceLink::fromURLString(link);
    QCOMPARE(parsed.has_value(), valid);
    if (!parsed)
        return;
    QCOMPARE(parsed->pdfNoteID, QUuid::fromString(id));
    QCOMPARE(parsed->pageIndex, page);
    QCOMPARE(parsed->annotationID, annotation);
}

QUILLSTEAD_TEST_MAIN(tst_PDFSourceLink)
#include "tst_PDFSourceLink.moc"
