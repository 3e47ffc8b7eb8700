/*
 * Checks that a rich text document survives being saved and read back, and that damaged or crafted
 * bytes are refused. Documents go through AttachmentManager::archivePayload, which wraps the
 * binary from TextDocumentArchive in a JSON envelope with Base64, and come back through
 * attributedString; some tests enter at one layer alone to place a fault there. Results are
 * compared by raw text, by a written description of the structure and, at the strictest, by
 * archive bytes. The later tests write archives field by field with ArchiveWriter, so their order
 * of writes must match the layout the decoder reads.
 */
#include "support/ChartFixtures.h"
#include "support/DocumentDescription.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Models/Records/QXChartAttachment.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Platform/JsonCodec.h"
#include "Utilities/RichText/ArchiveStream.h"
#include "Utilities/RichText/HeldBytesMemo.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/RichNoteContentPayload.h"
#include "Utilities/RichText/TextDocumentArchive.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Text/TextMetricLimits.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QThread>

#include <climits>
#include <future>

namespace {

using DocumentDescription::describe;

// A plain green picture in the named encoding. Callers depend on the pixel size and the encoding
// only, so the colour may change freely.
QByteArray pngBytes(int width, int height, const char *format = "PNG")
{
    return TestImages::encoded(QSize(width, height), Qt::green, format);
}

// A cursor's charFormat describes the character before it, so the cursor is set one past the
// position asked for: position 0 is read from cursor position 1. At the start of a block the
// answer would otherwise come from something other than the wanted character.
QTextCharFormat formatAt(const QTextDocument &document, int position)
{
    // QTextCursor takes only a non-const document; the cast holds as long as this cursor just
    // reads.
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// A note with a bit of everything the editor can produce.
std::unique_ptr<QTextDocument> richDocument()
{
    // Other tests lean on details of this document: its first object character is the image, its
    // second the chart, and there are no more. Adding an attachment before the image, or a second
    // chart, breaks them.
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    QTextBlockFormat heading;
    heading.setAlignment(Qt::AlignHCenter);
    heading.setTopMargin(12);
    heading.setLineHeight(130, QTextBlockFormat::ProportionalHeight);
    heading.setTabPositions({QTextOption::Tab(40, QTextOption::RightTab)});
    cursor.setBlockFormat(heading);
    QTextCharFormat title;
    title.setFontPointSize(24);
    title.setFontWeight(QFont::Bold);
    title.setFontFamilies({QStringLiteral("DejaVu Serif")});
    title.setForeground(QColor(10, 20, 30, 200));
    title.setProperty(TextFormatProperties::AutoTagBaseFontSize, 16.0);
    // The emoji takes two UTF-16 units, so positions after it differ from a count of visible
    // characters.
    cursor.insertText(QStringLiteral("Title — ünïcödé 😀"), title);

    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("quillstead://note/6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
    link.setFontUnderline(true);
    cursor.insertText(QStringLiteral("see "));
    cursor.insertText(QStringLiteral("the other note"), link);
    QTextCharFormat outlined;
    outlined.setTextOutline(QPen(Qt::red, 0.5));
    outlined.setBackground(QColor(255, 255, 0, 128));
    outlined.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    outlined.setFontStrikeOut(true);
    outlined.setFontItalic(true);
    cursor.insertText(QStringLiteral(" x\ty"), outlined);
    // A line separator breaks the line without starting a block, so the archive has to carry it
    // inside a fragment's text. The empty format stops the outline and superscript from running
    // on.
    cursor.insertText(QString(QChar::LineSeparator) + QStringLiteral("after break"), QTextCharFormat());

    // The picture has 64 × 32 pixels but is shown at 128 × 64, so a reader that fell back to the
    // pixel size would be noticed.
    auto image = std::make_shared<QuillNoteImageAttachment>(pngBytes(64, 32), QSizeF(128, 64));
    image->setWrapMode(QuillNoteImageWrapMode::behindText);
    image->setFloatingOffset(QPointF(5, 7));
    image->prepareForDisplay();
    cursor.insertBlock();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), ChartFixtures::trendChartFormat());

    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListSquare);
    bullets.setIndent(2);
    // The list is made on a fresh block, so the image's paragraph stays out of it. The later
    // insertBlock without a format copies the block format along with its list, which is how "item
    // two" becomes the second item.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.createList(bullets);
    cursor.insertText(QStringLiteral("item one"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("item two"));

    // A new block format has no list, so the table that follows does not stand inside the second
    // item.
    cursor.insertBlock(QTextBlockFormat());
    QTextTableFormat tableFormat;
    tableFormat.setBorder(2);
    tableFormat.setCellPadding(3);
    // One column for each kind of width: a percentage, a variable one and a fixed one.
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 30),
                                           QTextLength(QTextLength::VariableLength, 0),
                                           QTextLength(QTextLength::FixedLength, 90)});
    QTextTable *table = cursor.insertTable(3, 3, tableFormat);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("r%1c%2").arg(r).arg(c));
    // Merges rows 0 and 1 of columns 1 and 2 into the cell at (0, 1). Four cells become one, so
    // the nine cells end as six, and their texts are joined in the merged cell. Row 2 stays whole
    // for the shading and the nested table below.
    table->mergeCells(0, 1, 2, 2);
    QTextTableCellFormat shaded;
    shaded.setBackground(QColor(200, 220, 240));
    shaded.setTopPadding(6);
    table->cellAt(2, 0).setFormat(shaded);
    // The last position in the cell keeps "r2c2" in front, so the cell holds text, then a
    // paragraph, then a table of its own.
    QTextCursor inner = table->cellAt(2, 2).lastCursorPosition();
    inner.insertBlock();
    inner.insertText(QStringLiteral("nested:"));
    inner.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("deep"));

    // The cursor must leave the table first, or the frame would be made where the cursor stood
    // rather than after the table. The same move after the frame puts "last" outside it.
    cursor.movePosition(QTextCursor::End);
    QTextFrameFormat boxed;
    boxed.setBorder(1);
    boxed.setPadding(8);
    cursor.insertFrame(boxed)->firstCursorPosition().insertText(QStringLiteral("in a frame"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("last"));
    return document;
}

// Saves and reads back through the same two calls for every round trip. Null means that either
// saving or reading failed, so callers should check before they dereference.
std::unique_ptr<QTextDocument> viaPayload(const QTextDocument &document)
{
    const auto payload = AttachmentManager::archivePayload(document);
    if (!payload)
        return nullptr;
    return AttachmentManager::attributedString(*payload);
}

// Builds envelopes that toJson would not write, such as one without a version or with the version
// as text.
QByteArray payloadJson(const QJsonObject &object) { return JsonCodec::compactBytes(object); }

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
// QFETCH finds a column by its name and type, so renaming a column means changing both slots. The
// tests share no members, and each makes its own documents.
class RichContentArchiveTest : public QObject {
    Q_OBJECT
private slots:
    // The raw text is compared first because it keeps frame markers and block separators, which
    // toPlainText turns into line feeds; a shifted table shows there before the longer
    // descriptions are compared.
    void documentRoundTrip()
    {
        auto document = richDocument();
        auto read = viaPayload(*document);
        QVERIFY(read);
        QCOMPARE(read->toRawText(), document->toRawText());
        QCOMPARE(describe(*read), describe(*document));
    }

    // Without charts the text is archived as it stands, not from a copy; the
    // bytes are those the copy would give.
    void archivingWithoutChartsReadsTheTextInPlace()
    {
        auto document = richDocument();
        const QString raw = document->toRawText();
        // Finds the chart among the object characters by its data property, since the image uses
        // the same character.
        for (qsizetype at = raw.indexOf(QChar::ObjectReplacementCharacter); at >= 0;
             at = raw.indexOf(QChar::ObjectReplacementCharacter, at + 1)) {
            if (formatAt(*document, int(at)).hasProperty(TextFormatProperties::ChartBlockData)) {
                QTextCursor chart(document.get());
                chart.setPosition(int(at));
                chart.deleteChar();
                // The search has to end here: raw was taken before the deletion, so its later
                // positions no longer match the document.
                break;
            }
        }
        // Only the image is left, which proves that the document now has no chart and the case
        // under test is reached.
        QCOMPARE(document->toRawText().count(QChar::ObjectReplacementCharacter), 1);
        const QString before = describe(*document);
        const QByteArray payload = *AttachmentManager::archivePayload(*document);
        // The clone stands for the copy that archiving would otherwise work on. Equal bytes show
        // that skipping it changes nothing in the result, and the description taken beforehand
        // shows that the caller's document was not altered.
        const std::unique_ptr<QTextDocument> copy(document->clone());
        QCOMPARE(payload, (RichNoteContentPayload{1, TextDocumentArchive::encode(*copy)}.toJson()));
        QCOMPARE(describe(*document), before);
        QCOMPARE(describe(*AttachmentManager::attributedString(payload)), before);
    }

    // Stricter than comparing descriptions: a decoded document must also give its formats and
    // lists back in the same order, or the numbers that refer to them would change the bytes.
    void archiveIsStableAcrossRoundTrips()
    {
        auto document = richDocument();
        const QByteArray first = TextDocumentArchive::encode(*document);
        auto read = TextDocumentArchive::decode(first);
        QVERIFY(read);
        QCOMPARE(TextDocumentArchive::encode(*read), first);
    }

    // Built a part at a time, a payload gives the document built at once, in
    // either table form and with or without a font for unfonted text.
    void partsBuildWhatTheWholeBuilds_data()
    {
        QTest::addColumn<int>("partCharacters");
        QTest::addColumn<bool>("viewForm");
        QTest::newRow("a node a part") << 1 << false;
        QTest::newRow("a node a part, as a view builds") << 1 << true;
        QTest::newRow("a few nodes a part, as a view builds") << 12 << true;
        QTest::newRow("all in one part") << INT_MAX << true;
    }
    // Builds one payload twice, at once and in parts, and wants the same text, description and
    // archive bytes. With INT_MAX a single part may take everything, so the two ways meet there
    // too.
    void partsBuildWhatTheWholeBuilds()
    {
        QFETCH(int, partCharacters);
        QFETCH(bool, viewForm);
        const std::optional<QByteArray> payload = AttachmentManager::archivePayload(*richDocument());
        QVERIFY(payload);
        // The view form brings both a font for text that has none and the drawn table grid; the
        // other form leaves the font out and keeps tables as stored.
        const std::optional<QFont> font = viewForm ? std::optional<QFont>(QFont(QStringLiteral("Serif"), 15)) : std::nullopt;
        const TableGridForm::TableForm form = viewForm ? TableGridForm::TableForm::DrawnGrid : TableGridForm::TableForm::Stored;
        QTextDocument whole;
        QVERIFY(AttachmentManager::attributedString(payload, whole, font, form));

        QTextDocument parted;
        const std::unique_ptr<AttachmentManager::PartialAttributedString> parts =
            AttachmentManager::PartialAttributedString::start(payload, parted, font, form);
        QVERIFY(parts);
        // Starting prepares the parts but puts nothing into the document; the first text appears
        // with buildPart.
        QVERIFY(parted.isEmpty());
        int count = 0;
        int end = 0;
        while (!parts->atEnd()) {
            const AttachmentManager::PartialAttributedString::Part part = parts->buildPart(partCharacters);
            // A part may begin before the end of the last one, when it touches text already built,
            // but it may not leave a gap after it.
            QVERIFY(part.from <= end);
            // characterCount includes the block separator that ends each document, so the last
            // built position is one less.
            QCOMPARE(part.to, parted.characterCount() - 1);
            end = part.to;
            ++count;
        }
        // With one character asked for at a time the work must really be split; a builder that did
        // everything in its first part would pass the other checks.
        QVERIFY2(partCharacters != 1 || count > 5, qPrintable(QString::number(count)));
        QCOMPARE(parted.toRawText(), whole.toRawText());
        QCOMPARE(describe(parted), describe(whole));
        QCOMPARE(TextDocumentArchive::encode(parted), TextDocumentArchive::encode(whole));
    }

    // A refused payload builds nothing; a document that goes away ends the parts.
    void partsOfABrokenOrLostDocument()
    {
        // This envelope is well formed and its Base64 decodes, to a single byte. The refusal
        // therefore has to come from the archive inside, and it must come at the start, before the
        // document is touched.
        QTextDocument untouched;
        QVERIFY(!AttachmentManager::PartialAttributedString::start(QByteArray("{\"version\":1,\"archiveData\":\"QQ==\"}"), untouched));
        QVERIFY(untouched.isEmpty());

        auto document = std::make_unique<QTextDocument>();
        const std::unique_ptr<AttachmentManager::PartialAttributedString> parts =
            AttachmentManager::PartialAttributedString::start(AttachmentManager::archivePayload(*richDocument()), *document);
        QVERIFY(parts);
        // One small part leaves work over, so the document is lost in the middle of building
        // rather than after it.
        parts->buildPart(1);
        QVERIFY(!parts->atEnd());
        document.reset();
        QVERIFY(parts->atEnd());
        // Asking for more after the document is gone must return without reaching for it. There is
        // no result to compare; getting past this call is the check.
        parts->buildPart(INT_MAX);
    }

    // What is kept for an array is found only through that very array, and
    // only while nothing else could have changed or reused its bytes.
    void heldBytesAreFoundOnlyAsTheVeryArray()
    {
        // Room for two entries and a budget of 1000. An entry costs the size of its array plus the
        // third argument of remember.
        HeldBytesMemo<int> memo(2, 1000);
        QByteArray first(100, 'a');
        memo.remember(first, 1, 0);
        // A copied QByteArray shares its bytes with the first until one is written to, so it
        // counts as the same array. Equal bytes stored elsewhere do not.
        const QByteArray copy = first;
        QVERIFY(memo.find(copy) && *memo.find(copy) == 1);
        QVERIFY(!memo.find(QByteArray(100, 'a')));
        QByteArray changed = first;
        // The write gives changed its own bytes and leaves first as it was.
        changed[0] = 'b';
        QVERIFY(!memo.find(changed));
        QVERIFY(!memo.find(first.first(50)));
        static const char outside[] = "bytes not the array's own";
        // fromRawData only points at memory that somebody else owns and could change or reuse, so
        // nothing may be kept for it, even though the address is the same both times.
        memo.remember(QByteArray::fromRawData(outside, 20), 2, 0);
        QVERIFY(!memo.find(QByteArray::fromRawData(outside, 20)));
        // Starts as true so that a thread that never ran its lambda fails the test instead of
        // passing it.
        bool foundOnAnotherThread = true;
        std::unique_ptr<QThread> thread(QThread::create([&] { foundOnAnotherThread = memo.find(first); }));
        thread->start();
        // The lambda writes to a local by reference, so the thread has to be finished before the
        // value is read.
        QVERIFY(thread->wait(10000));
        QVERIFY(!foundOnAnotherThread);

        // A new value for a kept array takes the old one's place.
        memo.remember(first, 3, 0);
        QCOMPARE(*memo.find(first), 3);
        // The least recently found goes first, past the count or the budget.
        const QByteArray second(100, 'b');
        const QByteArray third(100, 'c');
        memo.remember(second, 4, 0);
        // This find is more than a check: it makes second the one found longest ago, so adding
        // third, which goes past the count of two, drops second and not first.
        QVERIFY(memo.find(first));
        memo.remember(third, 5, 0);
        QVERIFY(memo.find(first) && !memo.find(second) && memo.find(third));
        const QByteArray large(600, 'd');
        // Costs 600 + 350 = 950. With either of the 100-byte arrays the total would be 1050, past
        // the budget of 1000, so both go although the count alone would let one stay.
        memo.remember(large, 6, 350);
        QVERIFY(!memo.find(first) && !memo.find(third) && memo.find(large));
        // An array of 1001 bytes can never fit the budget. It is turned away without pushing out
        // what is already kept.
        memo.remember(QByteArray(1001, 'e'), 7, 0);
        QVERIFY(memo.find(large));
    }

    void payloadEnvelope()
    {
        QTextDocument document;
        QTextCursor(&document).insertText(QStringLiteral("hi"));
        const QByteArray payload = *AttachmentManager::archivePayload(document);
        // Pins the key order and the lack of spaces, the spelling that can be read without the
        // JSON parser.
        QVERIFY(payload.startsWith("{\"version\":1,\"archiveData\":\""));
        const auto object = JsonCodec::parseObject(payload);
        QVERIFY(object);
        // QJsonObject lists its keys sorted, so archiveData comes first here although version is
        // written first.
        QCOMPARE(object->keys(), (QStringList{"archiveData", "version"}));
        QVERIFY(TextDocumentArchive::decode(*JsonCodec::base64Field(*object, "archiveData")));
    }

    void envelopeBase64RoundTrips()
    {
        // Lengths of 0, 1, 2 and 3 bytes cover each kind of Base64 padding. The next one is given
        // its length of 4 because it holds a zero byte, where a plain C string would end.
        for (const QByteArray &data : {QByteArray(), QByteArray("a"), QByteArray("ab"), QByteArray("abc"),
                                       QByteArray("\xff\x00\xfe\x01", 4), QByteArray(1000, '\x9c')}) {
            const QByteArray json = RichNoteContentPayload{1, data}.toJson();
            const auto object = JsonCodec::parseObject(json);
            QVERIFY(object);
            QCOMPARE(object->value("archiveData").toString().toLatin1(), data.toBase64());
            QCOMPARE(RichNoteContentPayload::fromJson(json)->archiveData, data);
        }
    }

    // Whatever the Base64, the payload reads what Qt's strict decoder reads.
    void envelopeBase64ReadsAsQtDecodes()
    {
        // Good and bad spellings side by side: spare bits that are not zero, missing or surplus
        // padding, padding in the middle, white space and the URL alphabet. No expected result is
        // listed, because Qt's own decoder is asked for each.
        const QList<QByteArray> texts{"",         "YQ==",     "YWI=",     "YWJj",     "YR==",     "YWJ=",
                                      "YQ",       "YWI",      "Y",        "YQ=",      "YQ===",    "====",
                                      "YQ==YWJj", "YW=j",     "YW Jj",    "YWJj\n",   "-_-_",     "/+/+",
                                      QByteArray(256, 'A'),   QByteArray(255, 'A') + "=", "AAA=AAAA",
                                      // Past the first block of characters decoded at once.
                                      QByteArray(5000, '\x9c').toBase64(), QByteArray(4095, 'A') + "*" + QByteArray(4000, 'A'),
                                      QByteArray(8000, 'A') + "A==="};
        for (const QByteArray &text : texts) {
            // The text goes into the JSON unescaped, so an entry with a quote or a backslash would
            // test the JSON and not the Base64.
            const QByteArray json = "{\"version\":1,\"archiveData\":\"" + text + "\"}";
            const auto expected = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
            const std::optional<RichNoteContentPayload> read = RichNoteContentPayload::fromJson(json);
            // Both must agree on whether the text can be read at all; the bytes are compared only
            // where there are any.
            QVERIFY2(read.has_value() == bool(expected), text.constData());
            if (read)
                QCOMPARE(read->archiveData, expected.decoded);
        }
    }

    // The envelope as written is read without the JSON parser; any other
    // spelling of the same JSON reads the same, and broken JSON stays broken.
    void envelopeSpellings_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("version"); // -99: no payload
        QTest::addColumn<QByteArray>("archive");
        const QByteArray abc("abc");
        QTest::newRow("as written") << QByteArray("{\"version\":1,\"archiveData\":\"YWJj\"}") << qint64(1) << abc;
        QTest::newRow("empty archive") << QByteArray("{\"version\":1,\"archiveData\":\"\"}") << qint64(1) << QByteArray();
        QTest::newRow("spaces") << QByteArray("{ \"version\" : 1 , \"archiveData\" : \"YWJj\" }") << qint64(1) << abc;
        QTest::newRow("keys swapped") << QByteArray("{\"archiveData\":\"YWJj\",\"version\":1}") << qint64(1) << abc;
        QTest::newRow("another key") << QByteArray("{\"version\":1,\"archiveData\":\"YWJj\",\"x\":\"y\"}") << qint64(1) << abc;
        // The JSON escapes turn into four plain slashes. Each slash is six one bits, so the 24
        // bits give three bytes of 0xff. A reader that took the text as it stands would meet
        // backslashes.
        QTest::newRow("escaped slashes") << QByteArray("{\"version\":1,\"archiveData\":\"\\/\\/\\/\\/\"}") << qint64(1)
                                         << QByteArray("\xff\xff\xff");
        QTest::newRow("exponent") << QByteArray("{\"version\":1e0,\"archiveData\":\"YWJj\"}") << qint64(1) << abc;
        // fromJson hands a whole version on as it is, even a negative one. That attributedString
        // refuses a version such as 2 is checked separately below.
        QTest::newRow("negative") << QByteArray("{\"version\":-1,\"archiveData\":\"YWJj\"}") << qint64(-1) << abc;
        // Below 2^53, which is 9007199254740992, so the number is exact even when it is read as a
        // double.
        QTest::newRow("sixteen digits") << QByteArray("{\"version\":1234567890123456,\"archiveData\":\"YWJj\"}")
                                        << qint64(1234567890123456) << abc;
        QTest::newRow("leading zero") << QByteArray("{\"version\":01,\"archiveData\":\"YWJj\"}") << qint64(-99) << QByteArray();
        QTest::newRow("trailing bytes") << QByteArray("{\"version\":1,\"archiveData\":\"YWJj\"}x") << qint64(-99) << QByteArray();
        QTest::newRow("not base64") << QByteArray("{\"version\":1,\"archiveData\":\"YW*j\"}") << qint64(-99) << QByteArray();
        QTest::newRow("non-ASCII") << QByteArray("{\"version\":1,\"archiveData\":\"YWJj\xc3\xa9\"}") << qint64(-99)
                                   << QByteArray();
        // The quote that opens the archive text is never closed, so the closing brace belongs to
        // the string.
        QTest::newRow("cut short") << QByteArray("{\"version\":1,\"archiveData\":\"}") << qint64(-99) << QByteArray();
    }

    void envelopeSpellings()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, version);
        QFETCH(QByteArray, archive);
        const std::optional<RichNoteContentPayload> read = RichNoteContentPayload::fromJson(json);
        // The version -99 is a mark in the table for "no payload", so no row may use it as a real
        // version.
        QCOMPARE(read.has_value(), version != -99);
        if (read) {
            QCOMPARE(read->version, version);
            QCOMPARE(read->archiveData, archive);
        }
    }

    void unreadablePayloadsAreAbsent_data()
    {
        // The rows about the envelope carry a sound archive, so that only the fault in their name
        // can cause the refusal.
        QTextDocument document;
        QTextCursor(&document).insertText(QStringLiteral("hi"));
        const QString archive = QString::fromLatin1(TextDocumentArchive::encode(document).toBase64());

        QTest::addColumn<std::optional<QByteArray>>("payload");
        QTest::newRow("absent") << std::optional<QByteArray>();
        QTest::newRow("version 2") << std::optional(payloadJson({{"version", 2}, {"archiveData", archive}}));
        QTest::newRow("fractional version") << std::optional(payloadJson({{"version", 1.5}, {"archiveData", archive}}));
        QTest::newRow("version as text") << std::optional(payloadJson({{"version", "1"}, {"archiveData", archive}}));
        QTest::newRow("no archive") << std::optional(payloadJson({{"version", 1}}));
        QTest::newRow("no version") << std::optional(payloadJson({{"archiveData", archive}}));
        QTest::newRow("damaged base64") << std::optional(payloadJson({{"version", 1}, {"archiveData", "AAA*" + archive}}));
        QTest::newRow("not json") << std::optional(QByteArray("{\"version\":1,"));
        QTest::newRow("root not an archive")
            << std::optional(payloadJson({{"version", 1}, {"archiveData", QString::fromLatin1(QByteArray("bplist00").toBase64())}}));
        QByteArray futureArchive = TextDocumentArchive::encode(document);
        // The version follows the four-byte mark as two bytes, at 4 and 5. Setting byte 5 to 2
        // raises it above 1 in either byte order: to 2 if the high byte comes first, to 513 if the
        // low byte does.
        futureArchive[5] = 2;
        QTest::newRow("archive of a later version")
            << std::optional(payloadJson({{"version", 1}, {"archiveData", QString::fromLatin1(futureArchive.toBase64())}}));
    }
    void unreadablePayloadsAreAbsent()
    {
        QFETCH(std::optional<QByteArray>, payload);
        QVERIFY(!AttachmentManager::attributedString(payload));
    }

    // Empty text still gives a payload, and reading it gives a document without content. Null
    // stays reserved for a payload that is absent or unreadable.
    void emptyTextArchivesToAnEmptyDocument()
    {
        QTextDocument empty;
        const auto payload = AttachmentManager::archivePayload(empty);
        QVERIFY(payload);
        auto read = AttachmentManager::attributedString(payload);
        QVERIFY(read);
        QVERIFY(read->isEmpty());
    }

    void imagesKeepTheirFileAndFields()
    {
        auto document = richDocument();
        auto read = viaPayload(*document);
        // toPlainText swaps characters one for one, so an index in it is also a position in the
        // document. The first object character is the image, which richDocument inserts before the
        // chart.
        const int at = read->toPlainText().indexOf(QChar::ObjectReplacementCharacter);
        auto image = std::dynamic_pointer_cast<QuillNoteImageAttachment>(TextAttachment::fromFormat(formatAt(*read, at)));
        QVERIFY(image);
        QCOMPARE(image->fileWrapper()->preferredFilename, "image-" + JsonCodec::uuidString(image->attachmentID()) + ".png");
        QCOMPARE(image->renderedSize(), QSizeF(128, 64));
        QCOMPARE(image->wrapMode(), QuillNoteImageWrapMode::behindText);
        // The bounds are not the drawn size: this image behind the text has bounds of 1 × 1 while
        // its rendered size is 128 × 64.
        QCOMPARE(image->bounds(), QRectF(0, 0, 1, 1));
    }

    // A chart is stored twice, as the live attachment and as data on its character. When they
    // differ at archiving, the live one counts and the data is written anew from it.
    void liveChartWinsWhenArchiving()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        auto chart = std::make_shared<QXChartAttachment>(QXChartBlock{});
        QTextCharFormat format = TextAttachment::objectFormat(chart);
        format.setProperty(TextFormatProperties::ChartBlockData, chart->chartBlock().toJsonData());
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);

        // Edited after its data attribute was written.
        QXChartBlock edited = chart->chartBlock();
        edited.title = QStringLiteral("Edited");
        // Wider than a chart may be; archiving brings it down to 760, in the saved chart and in
        // the live object alike.
        edited.width = 9999;
        chart->setChartBlock(edited);

        auto read = viaPayload(document);
        auto readChart = std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(formatAt(*read, 0)));
        QVERIFY(readChart);
        QCOMPARE(readChart->chartBlock().title, QStringLiteral("Edited"));
        QCOMPARE(readChart->chartBlock().width, 760.0);
        // The data that was read back must agree with the chart beside it, or the stale copy would
        // win at the next reading.
        const QByteArray stamped = formatAt(*read, 0).property(TextFormatProperties::ChartBlockData).toByteArray();
        QCOMPARE(*QXChartBlock::fromJsonData(stamped), readChart->chartBlock());
        // The caller's text keeps its attributes; the shared object was normalised in place.
        QCOMPARE(*QXChartBlock::fromJsonData(formatAt(document, 0).property(TextFormatProperties::ChartBlockData).toByteArray()),
                 QXChartBlock::fromJsonData(format.property(TextFormatProperties::ChartBlockData).toByteArray()).value());
        QCOMPARE(chart->chartBlock().width, 760.0);
    }

    // The opposite rule to archiving: on reading, the data on the character replaces what the
    // attachment object holds. Going through archivePayload would first make the two agree and
    // leave nothing to decide.
    void storedChartDataWinsWhenReading()
    {
        QXChartBlock stored;
        stored.title = QStringLiteral("From data");
        stored.kind = QXChartKind::pie;
        auto chart = std::make_shared<QXChartAttachment>(QXChartBlock{});
        QTextCharFormat format = TextAttachment::objectFormat(chart);
        format.setProperty(TextFormatProperties::ChartBlockData, stored.toJsonData());
        QTextDocument document;
        QTextCursor(&document).insertText(QString(QChar::ObjectReplacementCharacter), format);

        // Archive without the archiving normalisation, so object and data disagree.
        const QByteArray payload = RichNoteContentPayload{1, TextDocumentArchive::encode(document)}.toJson();
        auto read = AttachmentManager::attributedString(payload);
        auto readChart = std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(formatAt(*read, 0)));
        QVERIFY(readChart);
        QCOMPARE(readChart->chartBlock().title, QStringLiteral("From data"));
        QCOMPARE(readChart->chartBlock().kind, QXChartKind::pie);
    }

    void chartDataWithoutAttachmentBecomesAChart()
    {
        QXChartBlock stored;
        stored.title = QStringLiteral("Rebuilt");
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("before "));
        QTextCharFormat data;
        data.setProperty(TextFormatProperties::ChartBlockData, stored.toJsonData());
        // Two characters with chart data but no attachment, placed behind plain text in the same
        // stretch.
        cursor.insertText(QStringLiteral("ab"), data);

        const QByteArray payload = RichNoteContentPayload{1, TextDocumentArchive::encode(document)}.toJson();
        auto read = AttachmentManager::attributedString(payload);
        QVERIFY(read);
        // The attachment-free run starts at "before", whose first character has no chart data.
        QVERIFY(!TextAttachment::fromFormat(formatAt(*read, 0)));

        QTextDocument alone;
        QTextCursor(&alone).insertText(QStringLiteral("ab"), data);
        read = AttachmentManager::attributedString(RichNoteContentPayload{1, TextDocumentArchive::encode(alone)}.toJson());
        auto chart0 = std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(formatAt(*read, 0)));
        auto chart1 = std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(formatAt(*read, 1)));
        QVERIFY(chart0);
        // Compares pointers, not contents: both characters of the run must refer to one chart, so
        // that an edit to it is seen at either.
        QCOMPARE(chart0, chart1);
        QCOMPARE(chart0->chartBlock().title, QStringLiteral("Rebuilt"));
    }

    void textTypedAfterAnAttachmentIsNoAttachment()
    {
        auto image = std::make_shared<QuillNoteImageAttachment>(pngBytes(8, 8));
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
        // Text inserted without a format takes on the format before the cursor, less its object
        // type. The word therefore still carries the attachment property, and that property alone
        // must not make it an attachment.
        cursor.insertText(QStringLiteral("typed"));
        QVERIFY(formatAt(document, 1).hasProperty(TextFormatProperties::Attachment));
        QVERIFY(!TextAttachment::fromFormat(formatAt(document, 1)));
        auto read = viaPayload(document);
        // Reading makes a new object, so the two images are compared by their encoded contents.
        QCOMPARE(TextAttachment::fromFormat(formatAt(*read, 0))->encode(), image->encode());
        QVERIFY(!TextAttachment::fromFormat(formatAt(*read, 1)));
        QVERIFY(!formatAt(*read, 1).hasProperty(QTextFormat::ObjectType));
    }

    void undecodableChartDataKeepsTheLiveChart()
    {
        auto chart = std::make_shared<QXChartAttachment>(QXChartBlock{});
        QTextCharFormat format = TextAttachment::objectFormat(chart);
        // Data that cannot be parsed must not replace the chart. The same id afterwards shows that
        // the live chart was kept and not swapped for a new default one.
        format.setProperty(TextFormatProperties::ChartBlockData, QByteArray("{broken"));
        QTextDocument document;
        QTextCursor(&document).insertText(QString(QChar::ObjectReplacementCharacter), format);
        auto read = AttachmentManager::attributedString(RichNoteContentPayload{1, TextDocumentArchive::encode(document)}.toJson());
        auto readChart = std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(formatAt(*read, 0)));
        QVERIFY(readChart);
        QCOMPARE(readChart->chartBlock().id, chart->chartBlock().id);
    }

    void imageDataFromFiles()
    {
        QTemporaryDir dir;
        const QString jpeg = dir.filePath("photo.jpg");
        QFile file(jpeg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray photo = pngBytes(30, 20, "JPG");
        file.write(photo);
        // Closing writes out what is buffered; imageData opens the file by its path and could
        // otherwise find it incomplete.
        file.close();
        // A photo keeps its own encoding; a bitmap is made PNG.
        QCOMPARE(AttachmentManager::imageData(jpeg).toOptional(), std::optional(photo));
        const QString gif = dir.filePath("drawing.bmp");
        QFile gifFile(gif);
        QVERIFY(gifFile.open(QIODevice::WriteOnly));
        gifFile.write(pngBytes(30, 20, "BMP"));
        gifFile.close();
        const auto png = AttachmentManager::imageData(gif);
        QVERIFY(png);
        QVERIFY(png->startsWith("\x89PNG"));
        // The converted picture is decoded again, because a PNG signature alone would not show
        // that the image came through at its size.
        QCOMPARE(QImage::fromData(*png).size(), QSize(30, 20));

        const QString text = dir.filePath("notes.txt");
        QFile textFile(text);
        QVERIFY(textFile.open(QIODevice::WriteOnly));
        textFile.write("not an image");
        textFile.close();
        QVERIFY(!AttachmentManager::imageData(text));
        QVERIFY(!AttachmentManager::imageData(dir.filePath("missing.png")));
    }

    void everyTruncationIsRefused()
    {
        auto document = richDocument();
        const QByteArray archive = TextDocumentArchive::encode(*document);
        // Tries about 2000 lengths at most sizes, starting from none at all. An archive of 10000
        // bytes is cut at every fifth byte, one under 4000 bytes at every byte.
        for (qsizetype length = 0; length < archive.size(); length += std::max<qsizetype>(1, archive.size() / 2000))
            QVERIFY2(!TextDocumentArchive::decode(archive.left(length)), qPrintable(QString::number(length)));
        // A surplus byte is refused as well: the decoder must end exactly where the bytes end.
        QVERIFY(!TextDocumentArchive::decode(archive + "x"));
    }

    void damagedArchivesNeverCrash()
    {
        auto document = richDocument();
        const QByteArray archive = TextDocumentArchive::encode(*document);
        // The fixed seed gives the same damage in each run, so a failure can be repeated.
        QRandomGenerator random(20240301);
        for (int round = 0; round < 300; ++round) {
            QByteArray damaged = archive;
            const int flips = 1 + random.bounded(8);
            for (int i = 0; i < flips; ++i)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            // The result is left unchecked on purpose: a changed letter inside a text can still
            // make a valid archive. The test passes when all 300 rounds return.
            TextDocumentArchive::decode(damaged);
        }
    }

    // An archive decoded from its payload on another thread and kept for
    // that payload builds what a decode at once builds, and a crafted one is
    // still refused where it is built.
    void archivesDecodedAheadBuildAsAtOnce()
    {
        QList<QByteArray> archives{TextDocumentArchive::encode(*richDocument())};
        for (const QString &path : TestEnvironment::hostileInputs()) {
            if (!QFileInfo(path).fileName().startsWith(QStringLiteral("archive-")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            archives.append(file.readAll());
        }
        // Besides the good archive there has to be at least one crafted file; without this line a
        // missing folder of inputs would go unnoticed.
        QVERIFY(archives.size() > 1);
        for (const QByteArray &archive : archives) {
            const QByteArray payload = RichNoteContentPayload{1, archive}.toJson();
            // The lambda holds its own QByteArray, which shares the payload's bytes, and get waits
            // for it, so keeping and building start only after the decoding is done.
            const std::optional<QByteArray> ahead = std::async(std::launch::async, [payload] {
                return AttachmentManager::decodedArchive(payload);
            }).get();
            // decodedArchive undoes the envelope alone and returns crafted archives too. Judging
            // their structure is left to the build below.
            QCOMPARE(ahead, std::optional<QByteArray>(archive));
            AttachmentManager::keepDecodedArchive(payload, *ahead);
            QTextDocument kept;
            QTextDocument atOnce;
            // May well be false for a crafted archive. What counts is that both ways give the same
            // answer and leave the documents the same.
            const bool built = AttachmentManager::attributedString(payload, kept);
            // Equal bytes in another array: decoded again.
            QCOMPARE(built, AttachmentManager::attributedString(QByteArray(payload.constData(), payload.size()), atOnce));
            QCOMPARE(describe(kept), describe(atOnce));
        }
    }

    // Tables nested past the bound come back as their cells' paragraphs, in
    // order, inside the deepest table kept; the text around them stays put.
    void tablesNestedPastTheBoundAreFlattened()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(u"before"_qs);
        // Four levels more than are kept, so there is something to flatten.
        const int levels = TextMetricLimits::maximumTableNesting + 4;
        for (int level = 0; level < levels; ++level) {
            QTextTable *table = cursor.insertTable(1, 2);
            table->cellAt(0, 1).firstCursorPosition().insertText(u"right %1"_qs.arg(level));
            // The cursor moves into the left cell, so each table lies inside the left cell of the
            // one before, after that cell's text.
            cursor = table->cellAt(0, 0).firstCursorPosition();
            cursor.insertText(u"left %1"_qs.arg(level));
        }
        const std::unique_ptr<QTextDocument> decoded = TextDocumentArchive::decode(TextDocumentArchive::encode(document));
        QVERIFY(decoded);
        int depth = 0;
        QTextFrame *deepest = decoded->rootFrame();
        // Follows the first child frame down. There is one table per level, so the number of steps
        // is the depth of nesting.
        while (!deepest->childFrames().isEmpty()) {
            deepest = deepest->childFrames().first();
            ++depth;
        }
        QCOMPARE(depth, TextMetricLimits::maximumTableNesting);
        // Every cell's text survives, in reading order.
        const QString text = decoded->toPlainText();
        qsizetype at = text.indexOf(u"before"_qs);
        QVERIFY(at >= 0);
        for (int level = 0; level < levels; ++level) {
            at = text.indexOf(u"left %1"_qs.arg(level), at);
            QVERIFY2(at >= 0, qPrintable(u"left %1"_qs.arg(level)));
        }
        // The right cells are met in falling order: a table in a left cell ends before the right
        // cell beside it begins, so the innermost right text comes first and "right 0" last. Each
        // search starts from the last find, which checks the order as well.
        for (int level = levels - 1; level >= 0; --level) {
            at = text.indexOf(u"right %1"_qs.arg(level), at);
            QVERIFY2(at >= 0, qPrintable(u"right %1"_qs.arg(level)));
        }
        // What is flattened stays flat through the next save.
        const std::unique_ptr<QTextDocument> again = TextDocumentArchive::decode(TextDocumentArchive::encode(*decoded));
        QCOMPARE(again->toPlainText(), text);
    }

    void hostileStructuresAreRefused()
    {
        // Writes the part that each crafted archive has in common, then lets body add the
        // document's nodes. The formats get numbers by their order: 0 is the block format, 1 the
        // character format and 2 the frame format, and the bodies below refer to them by these.
        const auto archive = [](auto body) {
            ArchiveWriter out;
            out.raw("QSDA");
            out.u16(1);
            out.u32(0); // objects
            out.u32(3); // formats: block, char and frame
            for (const int type : {QTextFormat::BlockFormat, QTextFormat::CharFormat, QTextFormat::FrameFormat}) {
                out.i32(type);
                out.u32(0);
                out.u32(0);
            }
            out.u32(0); // lists
            body(out);
            return out.data();
        };
        // A table and its anchors, each {row, column, row span, column span}
        // holding one empty paragraph, as the encoder writes a cell.
        const auto table = [](ArchiveWriter &out, quint32 rows, quint32 columns, const QList<QList<quint32>> &anchors) {
            // Node kinds are told apart by this byte: 1 is a paragraph, 2 a frame and 3 a table.
            out.u8(3);
            out.u32(2);
            out.u32(rows);
            out.u32(columns);
            out.u32(quint32(anchors.size()));
            for (const QList<quint32> &anchor : anchors) {
                for (const quint32 value : anchor)
                    out.u32(value);
                out.u32(1); // cell format
                out.u32(1); // one block
                // An empty paragraph: its kind, block format 0, character format 1, no list, and
                // no text fragments.
                out.u8(1);
                out.u32(0);
                out.u32(1);
                out.i32(-1);
                out.u32(0);
            }
        };
        const QList<QList<quint32>> everyCell = {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}};

        // The sound table comes first as a control. If it were refused, the refusals further down
        // would prove nothing about the faults they name.
        QVERIFY(TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            table(out, 2, 2, everyCell);
        })));
        auto merged = TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            // The first anchor spans both columns of row 0, so 2 + 1 + 1 makes up the four cells
            // of the grid with three anchors.
            table(out, 2, 2, {{0, 0, 1, 2}, {1, 0, 1, 1}, {1, 1, 1, 1}});
        }));
        QVERIFY(merged);
        // value(0) gives null when there is no child frame, so a lost table fails the next check
        // instead of crashing the test.
        const auto *mergedTable = qobject_cast<QTextTable *>(merged->rootFrame()->childFrames().value(0));
        QVERIFY(mergedTable);
        // Asks at (0, 1), a place without an anchor of its own; it answers with the merged cell
        // that covers it.
        QCOMPARE(mergedTable->cellAt(0, 1).columnSpan(), 2);
        // A table claims no cell its bytes do not describe: every grid cell
        // belongs to exactly one anchor.
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            // 141 × 141 claims 19881 cells with not one described.
            table(out, 141, 141, {});
        })));
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            // Leaves out the anchor at (1, 1), so one cell of the grid belongs to nobody.
            table(out, 2, 2, everyCell.mid(0, 3));
        })));
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            // The first anchor spans rows 0 and 1 and so covers (1, 0), which has an anchor too:
            // five claims on four cells.
            table(out, 2, 2, {{0, 0, 2, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}}); // overlapping anchors
        })));
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            // These counts multiply to 10^10, more than 32 bits can hold, so a product taken in 32
            // bits would come out too small.
            table(out, 100000, 100000, {});
        })));
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            table(out, 0, 3, {});
        })));
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            out.u8(3);
            out.u32(2);
            out.u32(2);
            out.u32(2);
            out.u32(1);
            for (quint32 v : {0u, 1u, 1u, 2u, 1u}) // a span past the last column
                out.u32(v);
            out.u32(0);
        })));
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            // Each frame is the only child of the one before, and the zero after the loop closes
            // the innermost. All counts and formats are in order, so only the depth of 40 is left
            // to refuse.
            for (int depth = 0; depth < 40; ++depth) {
                out.u32(1);
                out.u8(2);
                out.u32(2);
            }
            out.u32(0);
        })));
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(0x7FFFFFFF); // more children than bytes
        })));
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            out.u8(9); // unknown node kind
        })));
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            out.u8(2); // a frame with a block format
            // Format 0 exists but is a block format; a number within range is not enough, the kind
            // must fit the node.
            out.u32(0);
            out.u32(0);
        })));
        QVERIFY(!TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            out.u8(1);
            // Only the numbers 0 to 2 exist in this archive.
            out.u32(7); // format out of range
            out.u32(1);
            out.i32(-1);
            out.u32(0);
        })));

        // Frame markers in fragment text cannot corrupt the structure.
        auto document = TextDocumentArchive::decode(archive([&](ArchiveWriter &out) {
            out.u32(1);
            out.u8(1);
            out.u32(0);
            out.u32(1);
            out.i32(-1);
            out.u32(1);
            out.u32(1);
            // QTextDocument marks the start and end of a frame in its own text with these two
            // characters. Inserted as they are they would look like a frame, so they are dropped.
            // The line feed must not split the paragraph either, hence the count of one block.
            out.string(QString(QChar(0xFDD0)) + "a\nb" + QChar(0xFDD1));
        }));
        QVERIFY(document);
        QCOMPARE(document->blockCount(), 1);
        QCOMPARE(document->toPlainText(), QStringLiteral("a\nb"));
        QVERIFY(document->rootFrame()->childFrames().isEmpty());
    }

    void metricsAreHeldToTheirRanges()
    {
        // Writes a property list: the count, then for each entry a 0 for a property known by
        // number, the number and the value.
        const auto properties = [](ArchiveWriter &out, const QList<std::pair<int, QVariant>> &values) {
            out.u32(quint32(values.size()));
            for (const auto &[id, value] : values) {
                out.u8(0);
                out.u32(quint32(id));
                out.value(value);
            }
        };
        ArchiveWriter out;
        out.raw("QSDA");
        out.u16(1);
        out.u32(0);
        out.u32(2);
        out.i32(QTextFormat::BlockFormat);
        out.u32(0);
        // Values far outside what an editor would set, both too large and negative; the checks
        // below compare each with the limit it is brought to.
        properties(out, {{QTextFormat::LineHeightType, int(QTextBlockFormat::MinimumHeight)},
                         {QTextFormat::LineHeight, 1.07e8},
                         {QTextFormat::BlockLeftMargin, -50.0},
                         {QTextFormat::TextIndent, -1e300},
                         {QTextFormat::BlockBottomMargin, 2e9},
                         {QTextFormat::BlockIndent, 2000000}});
        out.i32(QTextFormat::CharFormat);
        out.u32(0);
        properties(out, {{QTextFormat::FontPointSize, 1e6}, {QTextFormat::FontLetterSpacing, -1e30}});
        out.u32(0);
        out.u32(1);
        out.u8(1);
        out.u32(0);
        out.u32(1);
        out.i32(-1);
        out.u32(1);
        out.u32(1);
        out.string(QStringLiteral("x"));
        auto document = TextDocumentArchive::decode(out.data());
        QVERIFY(document);
        const QTextBlockFormat block = document->begin().blockFormat();
        QCOMPARE(block.lineHeight(), TextMetricLimits::maximumLineHeight);
        // A negative margin ends at zero, while the first-line indent may be negative down to its
        // own minimum.
        QCOMPARE(block.leftMargin(), 0.0);
        QCOMPARE(block.textIndent(), TextMetricLimits::minimumFirstLineHeadIndent);
        QCOMPARE(block.bottomMargin(), TextMetricLimits::maximumParagraphSpacing);
        QCOMPARE(block.indent(), TextMetricLimits::maximumIndentLevel);
        const QTextCharFormat character = formatAt(*document, 0);
        QCOMPARE(character.fontPointSize(), TextMetricLimits::maximumFontSize);
        QCOMPARE(character.fontLetterSpacing(), -TextMetricLimits::maximumFontSize);
        // Setting a width makes the document lay itself out, so the held values are also tried
        // together: one line of text has to stay under two of the greatest line heights.
        document->setTextWidth(765);
        QVERIFY(document->size().height() < 2 * TextMetricLimits::maximumLineHeight);
    }

    void unknownPropertiesAndStructuralIdsAreDropped()
    {
        ArchiveWriter out;
        out.raw("QSDA");
        out.u16(1);
        out.u32(0);
        out.u32(2);
        out.i32(QTextFormat::BlockFormat);
        out.u32(0);
        out.u32(0);
        out.i32(QTextFormat::CharFormat);
        out.u32(0);
        // Three properties to drop and then a good one. The italic comes last, so it is read
        // correctly only if the dropped ones were still read past in full.
        out.u32(4);
        // A 1 here means that the property is known by a name instead of a number.
        out.u8(1);
        out.string(QStringLiteral("Quillstead.fromTheFuture"));
        out.value(QStringLiteral("x"));
        out.u8(0);
        // An object index ties a format to a list, table or frame of the document it came from.
        // Taken from a file, it could tie the text to an object it has nothing to do with.
        out.u32(QTextFormat::ObjectIndex);
        out.value(5);
        out.u8(0);
        out.u32(QTextFormat::FontPointSize);
        out.value(qQNaN());
        out.u8(0);
        out.u32(QTextFormat::FontItalic);
        out.value(true);
        out.u32(0);
        out.u32(1);
        out.u8(1);
        out.u32(0);
        out.u32(1);
        out.i32(-1);
        out.u32(1);
        out.u32(1);
        out.string(QStringLiteral("x"));
        auto document = TextDocumentArchive::decode(out.data());
        QVERIFY(document);
        const QTextCharFormat format = formatAt(*document, 0);
        QVERIFY(format.fontItalic());
        QVERIFY(!format.hasProperty(QTextFormat::FontPointSize));
        // With italic present, a count of one also proves that the named property and the object
        // index are gone, not just the size.
        QCOMPARE(format.properties().size(), 1);
    }
};

// Q_OBJECT in a .cpp file needs the moc output included after the class, as done below; without it
// the class's meta-object code is not built in.
QUILLSTEAD_TEST_MAIN(RichContentArchiveTest)
#include "tst_RichContentArchive.moc"
