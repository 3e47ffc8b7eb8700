/*
 * Checks how links to a page of a PDF note are read, found in running text and written, and how
 * the excerpts that write them turn into quotes and JSON. Most tests come in pairs: the function
 * ending in _data fills a table, and its partner runs once for each row, fetching the columns by
 * name and type. What an excerpt writes is fed back into the link parser or the JSON reader, so
 * the two directions are held to each other. One note id is shared by all the tests.
 */
#include "support/TestEnvironment.h"

#include "Utilities/Pdf/PDFSourceExcerpt.h"
#include "Utilities/Pdf/PDFSourceLink.h"

class tst_PDFSourceLink : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void firstInText_data();
    void firstInText();
    void writtenLinksReadBack_data();
    void writtenLinksReadBack();
    void excerptTexts_data();
    void excerptTexts();
    void excerptJson();
    void invalidExcerptJson_data();
    void invalidExcerptJson();
};

namespace {
// Kept in capitals, since the expected links and the expected JSON hold the id as text, and the
// writers give it in capitals whatever case it was read in.
const QString id = QStringLiteral("5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
}

void tst_PDFSourceLink::parse_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("page");
    // Optional, so that a link without an annotation differs from one whose annotation is empty.
    QTest::addColumn<std::optional<QString>>("annotation");
    // The defaults serve rejected links, for which parse() stops before it looks at page or
    // annotation, and accepted links that carry neither.
    const auto row = [](const char *tag, const QString &link, bool valid, int page = 0,
                        std::optional<QString> annotation = std::nullopt) {
        QTest::newRow(tag) << link << valid << page << annotation;
    };
    row("page and annotation", "quillstead://pdf/" + id + "?page=4&annotation=ann-1", true, 4, QStringLiteral("ann-1"));
    row("earlier scheme", "quillbook://pdf/" + id + "?page=2", true, 2);
    row("scheme in capitals", "QUILLSTEAD://pdf/" + id + "?page=1", true, 1);
    row("lower-case uuid", "quillstead://pdf/" + id.toLower() + "?page=1", true, 1);
    // Case is ignored in the scheme but not in the host. QUrl lower-cases a host, so a check on
    // QUrl::host() alone would let this link through.
    row("host in capitals", "quillstead://PDF/" + id + "?page=1", false);
    row("note host", "quillstead://note/" + id, false);
    row("other scheme", "https://pdf/" + id, false);
    row("extra path", "quillstead://pdf/" + id + "/more?page=1", false);
    row("not a uuid", "quillstead://pdf/not-a-uuid?page=1", false);
    // From here to the overflow row, a page that is missing or unusable leaves the link valid and
    // gives page 0. The whole value must be a number: "3a" gives 0, not 3.
    row("no query is page 0", "quillstead://pdf/" + id, true, 0);
    row("negative page is 0", "quillstead://pdf/" + id + "?page=-3", true, 0);
    row("non-numeric page is 0", "quillstead://pdf/" + id + "?page=3a", true, 0);
    row("overflowing page is 0", "quillstead://pdf/" + id + "?page=99999999999999999999", true, 0);
    row("first page item wins", "quillstead://pdf/" + id + "?page=5&page=7", true, 5);
    // The value decodes to two spaces and trims to nothing, which counts as no annotation. In the
    // next row " a b " loses its outer spaces only.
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
    // Rejected rows end here; there is no link to look into.
    if (!parsed)
        return;
    // Compared as QUuid values, so the row with the lower-case id matches as well.
    QCOMPARE(parsed->pdfNoteID, QUuid::fromString(id));
    QCOMPARE(parsed->pageIndex, page);
    QCOMPARE(parsed->annotationID, annotation);
}

void tst_PDFSourceLink::firstInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("page");
    QTest::addColumn<std::optional<QString>>("annotation");
    const QString link = "quillstead://pdf/" + id;
    QTest::newRow("in a sentence") << "See " + link + "?page=2&annotation=x-1 for more." << true << 2
                                   << std::optional<QString>(QStringLiteral("x-1"));
    QTest::newRow("earlier scheme, lower-case id") << "quillbook://pdf/" + id.toLower() + "?page=3\nnext line" << true
                                                   << 3 << std::optional<QString>();
    // The link runs on to the next white space, so its page reads "3.", which is no number and
    // becomes 0. The link is still found.
    QTest::newRow("a full stop joins the page") << "At " + link + "?page=3." << true << 0 << std::optional<QString>();
    // The search is stricter than the parser here: fromURLString() accepts a link without a query,
    // first() does not find one.
    QTest::newRow("no question mark") << "At " + link + " and more" << false << 0 << std::optional<QString>();
    // Thirty-six hyphens are as long as a written UUID without being one. The result is no link,
    // not the good one with page 4 further on.
    QTest::newRow("a malformed first link hides the next")
        << "quillstead://pdf/" + QString(36, QLatin1Char('-')) + "?page=1 then " + link + "?page=4" << false << 0
        << std::optional<QString>();
    // fromURLString() accepts this same link; only the search minds the case of the scheme.
    QTest::newRow("scheme in capitals is not searched") << "QUILLSTEAD://pdf/" + id + "?page=1" << false << 0
                                                        << std::optional<QString>();
    QTest::newRow("ends at a tab") << link + "?page=5\tafter" << true << 5 << std::optional<QString>();
    QTest::newRow("no link") << QStringLiteral("plain text") << false << 0 << std::optional<QString>();
}

void tst_PDFSourceLink::firstInText()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(int, page);
    QFETCH(std::optional<QString>, annotation);
    const std::optional<PDFSourceLink> link = PDFSourceLink::first(text);
    QCOMPARE(link.has_value(), found);
    if (!link)
        return;
    QCOMPARE(link->pdfNoteID, QUuid::fromString(id));
    QCOMPARE(link->pageIndex, page);
    QCOMPARE(link->annotationID, annotation);
}

// An id from another application's PDF may hold characters a query cannot;
// the system's own ids are written as they are.
void tst_PDFSourceLink::writtenLinksReadBack_data()
{
    QTest::addColumn<QString>("annotation");
    QTest::addColumn<QString>("written");
    QTest::newRow("UUID") << QStringLiteral("0B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D")
                          << QStringLiteral("0B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D");
    QTest::newRow("stable id") << QStringLiteral("pdfann-8FA90FA7AF9240CB") << QStringLiteral("pdfann-8FA90FA7AF9240CB");
    // Left bare, the ampersand would end the annotation item and the hash would begin the URL's
    // fragment, so either would cut the id short.
    QTest::newRow("space, ampersand and hash") << QStringLiteral("a b&c#d") << QStringLiteral("a%20b%26c%23d");
    // A bare percent sign would read as the start of an escape, and a plus may be taken for a
    // space by some readers of queries.
    QTest::newRow("plus and percent") << QStringLiteral("1+1=2%") << QStringLiteral("1%2B1%3D2%25");
    // Escapes stand for UTF-8 bytes: ü is the two bytes C3 BC.
    QTest::newRow("non-ASCII") << QStringLiteral("Notiz ü") << QStringLiteral("Notiz%20%C3%BC");
}

void tst_PDFSourceLink::writtenLinksReadBack()
{
    QFETCH(QString, annotation);
    QFETCH(QString, written);
    PDFSourceExcerpt excerpt;
    excerpt.pdfNoteID = QUuid::fromString(id);
    excerpt.pageIndex = 7;
    excerpt.annotationID = annotation;
    const QString link = excerpt.sourceURLString();
    // The exact text is compared before it is parsed, as a mistake made alike in writing and
    // reading would cancel out in the round trip.
    QCOMPARE(link, "quillstead://pdf/" + id + "?page=7&annotation=" + written);
    const std::optional<PDFSourceLink> parsed = PDFSourceLink::fromURLString(link);
    QVERIFY(parsed);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(*parsed, (PDFSourceLink{QUuid::fromString(id), 7, annotation}));
    QCOMPARE(PDFSourceLink::first("Source: " + link), parsed);
}

void tst_PDFSourceLink::excerptTexts_data()
{
    QTest::addColumn<QString>("selectedText");
    QTest::addColumn<qint64>("pageIndex");
    QTest::addColumn<std::optional<QString>>("annotation");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("quote");
    const QString linkStart = "quillstead://pdf/" + id + "?page=";
    // The link carries the index counted from 0, the quote the page number counted from 1: index 4
    // gives "page=4" and "page 5".
    QTest::newRow("two lines") << QStringLiteral("First line\nSecond line") << qint64(4) << std::optional<QString>()
                               << linkStart + "4"
                               << QStringLiteral("> First line\n> Second line\n\nQuillstead PDF Source: Field Notes, page 5");
    QTest::newRow("first page, with annotation")
        << QStringLiteral("One") << qint64(0) << std::optional<QString>(QStringLiteral("ann-1")) << linkStart + "0&annotation=ann-1"
        << QStringLiteral("> One\n\nQuillstead PDF Source: Field Notes, page 1, annotation ann-1");
    // An id that is present but empty is still written, in the link and in the quote, whose last
    // line then ends in a space.
    QTest::newRow("empty annotation id") << QStringLiteral("One") << qint64(1) << std::optional<QString>(QString())
                                         << linkStart + "1&annotation="
                                         << QStringLiteral("> One\n\nQuillstead PDF Source: Field Notes, page 2, annotation ");
    // An empty passage is still one line, so it gives a single bare quote mark; likewise a
    // trailing line feed, in the next row, adds one.
    QTest::newRow("empty passage") << QString() << qint64(0) << std::optional<QString>() << linkStart + "0"
                                   << QStringLiteral("> \n\nQuillstead PDF Source: Field Notes, page 1");
    QTest::newRow("trailing line feed") << QStringLiteral("Last\n") << qint64(0) << std::optional<QString>()
                                        << linkStart + "0"
                                        << QStringLiteral("> Last\n> \n\nQuillstead PDF Source: Field Notes, page 1");
    // Only a line feed without a carriage return before it starts a new quoted line. The passage
    // splits into "A\r\nB", an empty line and "C", so B gets no mark of its own.
    QTest::newRow("CR LF is no split point") << QStringLiteral("A\r\nB\n\nC") << qint64(0) << std::optional<QString>()
                                             << linkStart + "0"
                                             << QStringLiteral("> A\r\nB\n> \n> C\n\nQuillstead PDF Source: Field Notes, page 1");
}

void tst_PDFSourceLink::excerptTexts()
{
    QFETCH(QString, selectedText);
    QFETCH(qint64, pageIndex);
    QFETCH(std::optional<QString>, annotation);
    PDFSourceExcerpt excerpt{QUuid::fromString(id), QStringLiteral("Field Notes"), std::nullopt, pageIndex, annotation,
                             selectedText};
    QTEST(excerpt.sourceURLString(), "link");
    QTEST(excerpt.quoteBlock(), "quote");
}

void tst_PDFSourceLink::excerptJson()
{
    // Every optional field is set, and the id is given in lower case to show that the JSON holds
    // it in capitals.
    const PDFSourceExcerpt full{QUuid::fromString(id.toLower()), QStringLiteral("Field Notes"), QStringLiteral("ASSET"), 3,
                                QStringLiteral("ann-1"), QStringLiteral("Passage")};
    const QJsonObject object = full.toJson();
    QCOMPARE(object.value(QStringLiteral("pdfNoteID")).toString(), id);
    // Stored as an integer; a page written as a double would come back as a Double variant.
    QCOMPARE(object.value(QStringLiteral("pageIndex")).toVariant().typeId(), QMetaType::LongLong);
    QCOMPARE(PDFSourceExcerpt::fromJson(object), std::optional(full));

    // Unset optional fields leave their keys out rather than writing null, while an empty passage
    // keeps its key. The expected list is alphabetical because QJsonObject sorts its keys.
    const PDFSourceExcerpt sparse{QUuid::fromString(id), QStringLiteral("T"), std::nullopt, 0, std::nullopt, QString()};
    QCOMPARE(sparse.toJson().keys(), (QStringList{"pageIndex", "pdfNoteID", "pdfTitle", "selectedText"}));
    QCOMPARE(PDFSourceExcerpt::fromJson(sparse.toJson()), std::optional(sparse));
}

void tst_PDFSourceLink::invalidExcerptJson_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    // Undefined tells the test to remove the key; other values replace it.
    QTest::newRow("no note id") << "pdfNoteID" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("note id not a UUID") << "pdfNoteID" << QJsonValue(QStringLiteral("x"));
    QTest::newRow("no title") << "pdfTitle" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("no page") << "pageIndex" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("page a fraction") << "pageIndex" << QJsonValue(1.5);
    QTest::newRow("no text") << "selectedText" << QJsonValue(QJsonValue::Undefined);
    // The asset id may be absent, but one of the wrong type makes the whole excerpt invalid.
    QTest::newRow("asset id a number") << "assetID" << QJsonValue(4);
}

void tst_PDFSourceLink::invalidExcerptJson()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    // Starts from a complete excerpt and spoils one key, so that a refusal can be put down to that
    // key.
    QJsonObject object =
        PDFSourceExcerpt{QUuid::fromString(id), QStringLiteral("T"), std::nullopt, 0, std::nullopt, QStringLiteral("P")}.toJson();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    QVERIFY(!PDFSourceExcerpt::fromJson(object));
}

QUILLSTEAD_TEST_MAIN(tst_PDFSourceLink)
#include "tst_PDFSourceLink.moc"
