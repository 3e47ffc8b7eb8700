/*
 * Checks the conversions between stored text and values (dates, UUIDs, base64, JSON fields) and
 * the atomic file write. The parsers report bad input as an absent value, while the date writers
 * pull values outside the permitted years to the nearest end. The conversion tests work in memory.
 * The two write tests use temporary folders and read the result back through BoundedFileRead.
 */
#include "support/TestEnvironment.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/JsonCodec.h"

#include <QFile>
#include <QJsonArray>
#include <QTimeZone>

#include <unistd.h>

class JsonCodecTest : public QObject {
    Q_OBJECT
private slots:
    void isoDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("written");
        QTest::newRow("utc") << "2024-03-01T10:20:30Z" << true << "2024-03-01T10:20:30Z";
        // The fraction is cut, not rounded: 30.750 seconds would otherwise be written as 31.
        QTest::newRow("fraction dropped") << "2024-03-01T10:20:30.750Z" << true << "2024-03-01T10:20:30Z";
        // The offset is taken off before writing: 12:20:30 at +02:00 is 10:20:30 in UTC.
        QTest::newRow("offset") << "2024-03-01T12:20:30+02:00" << true << "2024-03-01T10:20:30Z";
        // Dates outside years 1 to 9999 in UTC read as the nearest date that can be written back.
        QTest::newRow("year 10000 in UTC") << "9999-12-31T23:00:00-05:00" << true << "9999-12-31T23:59:59Z";
        // 00:30 at one hour ahead is 23:30 on the day before year 1 begins, so it is raised to the
        // first second of year 1.
        QTest::newRow("year 0 in UTC") << "0001-01-01T00:30:00+01:00" << true << "0001-01-01T00:00:00Z";
        QTest::newRow("garbage") << "yesterday" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void isoDates()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto date = JsonCodec::parseIso8601(text);
        QCOMPARE(date.has_value(), valid);
        // Rows that do not parse hold no date to dereference.
        if (valid)
            QTEST(JsonCodec::iso8601String(*date), "written");
    }

    void referenceDates()
    {
        // Seconds count from the start of 2001 in UTC: zero is that moment, and one day later is
        // 86400.
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QCOMPARE(JsonCodec::referenceSeconds(reference), 0.0);
        QCOMPARE(JsonCodec::referenceSeconds(reference.addSecs(86400)), 86400.0);
        // Negative values and fractions of a second both survive: -1.5 is 1500 milliseconds before
        // the reference.
        QCOMPARE(JsonCodec::dateFromReferenceSeconds(-1.5), reference.addMSecs(-1500));
        // NaN lies on neither side of a limit, so it gives an invalid date instead of the nearest
        // permitted one.
        QVERIFY(!JsonCodec::dateFromReferenceSeconds(std::numeric_limits<double>::quiet_NaN()).isValid());
        // Held to the years every file form can write, before any integer conversion.
        const QDateTime latest(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
        const QDateTime earliest(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        // Converting a double this large to an integer is undefined in C++, which is why the limit
        // has to come first.
        QCOMPARE(JsonCodec::dateFromReferenceSeconds(1e300), latest);
        QCOMPARE(JsonCodec::dateFromReferenceSeconds(-1e300), earliest);
        // Two days after the latest date is in year 10000, so the writer has to apply the limit
        // too, not just the reader.
        QCOMPARE(JsonCodec::iso8601String(latest.addDays(2)), QStringLiteral("9999-12-31T23:59:59Z"));
        // No writer writes an empty date.
        QCOMPARE(JsonCodec::iso8601String(QDateTime()), QStringLiteral("2001-01-01T00:00:00Z"));
    }

    void uuids_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << "00000000-0000-4000-8000-000000000001" << true;
        QTest::newRow("lower") << "6f9619ff-8b86-d011-b42d-00cf4fc964ff" << true;
        QTest::newRow("braces") << "{6f9619ff-8b86-d011-b42d-00cf4fc964ff}" << false;
        QTest::newRow("short") << "6f9619ff-8b86-d011-b42d-00cf4fc964f" << false;
        // This text has no dashes but is 36 characters long like a valid one, so checking the
        // length alone would let it through.
        QTest::newRow("no dashes") << "6f9619ff8b86d011b42d00cf4fc964ff0000" << false;
        QTest::newRow("not hex") << "6f9619ff-8b86-d011-b42d-00cf4fc964fg" << false;
        QTest::newRow("mixed case, every digit") << "0123abcd-EF45-6789-aBcD-ef0123456789" << true;
        // Length and number of dashes are right here, and just the first dash is out of place.
        QTest::newRow("dash moved") << "6f9619f-f8b86-d011-b42d-00cf4fc964ff" << false;
        // 36 characters, but 37 bytes in UTF-8, so the two parsers see different lengths and must
        // both refuse it.
        QTest::newRow("non-ASCII") << QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964f\u00e9") << false;
        // Unicode counts this character as a digit, so a test for digits in general would accept
        // it.
        QTest::newRow("full-width digit") << QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964f\uff11") << false;
    }
    void uuids()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto id = JsonCodec::parseUuid(text);
        QCOMPARE(id.has_value(), valid);
        // The UTF-8 parser must agree with the QString one on the rejected rows as well.
        QCOMPARE(JsonCodec::parseUuidUtf8(text.toUtf8()), id);
        if (valid) {
            QCOMPARE(JsonCodec::uuidString(*id), text.toUpper());
            // The quote already in the buffer shows that appendUuid() adds to what is there. The
            // output is upper case whatever the input's case.
            QByteArray bytes("\"");
            JsonCodec::appendUuid(bytes, *id);
            QCOMPARE(bytes, "\"" + text.toUpper().toLatin1());
            QCOMPARE(*id, QUuid::fromString(text));
        }
    }

    // Qt's default base64 decoding skips characters outside the alphabet. Here a space or a star
    // anywhere makes the whole text invalid.
    void strictBase64()
    {
        QCOMPARE(JsonCodec::decodeBase64Strict(QStringLiteral("aGk=")), std::optional<QByteArray>("hi"));
        QVERIFY(!JsonCodec::decodeBase64Strict(QStringLiteral("aG k=")));
        QVERIFY(!JsonCodec::decodeBase64Strict(QStringLiteral("a*Gk")));
    }

    // Types are not converted: the number 1 is no string, and the text "true" is no bool. A null
    // and a missing key both read as absent.
    void lenientFieldsGiveAbsentOnWrongType()
    {
        const QJsonObject object{{QStringLiteral("s"), 1}, {QStringLiteral("b"), QStringLiteral("true")},
                                 {QStringLiteral("n"), QJsonValue::Null}, {QStringLiteral("ok"), true}};
        QVERIFY(!JsonCodec::stringField(object, QStringLiteral("s")));
        QVERIFY(!JsonCodec::boolField(object, QStringLiteral("b")));
        QVERIFY(!JsonCodec::doubleField(object, QStringLiteral("n")));
        QVERIFY(!JsonCodec::stringField(object, QStringLiteral("missing")));
        QCOMPARE(JsonCodec::boolField(object, QStringLiteral("ok")), std::optional<bool>(true));
    }

    void prettyOutputHasSortedKeysAndParsesBack()
    {
        const QJsonObject object{{QStringLiteral("zeta"), 1}, {QStringLiteral("alpha"), 2}};
        const QByteArray pretty = JsonCodec::prettyBytes(object);
        QVERIFY(pretty.indexOf("alpha") < pretty.indexOf("zeta"));
        QVERIFY(pretty.contains('\n'));
        QVERIFY(!JsonCodec::compactBytes(object).contains('\n'));
        QCOMPARE(JsonCodec::parseObject(pretty), std::optional<QJsonObject>(object));
        // Valid JSON whose top level is an array is refused just as broken JSON is.
        QVERIFY(!JsonCodec::parseObject("[1]"));
        QVERIFY(!JsonCodec::parseObject("{"));
    }

    // The first write has to create both folder levels, and the second has to replace the file.
    // One listed file at the end means no second file was left beside it.
    void atomicWriteCreatesFolderAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/a/b/file.json");
        QVERIFY(AtomicFile::write(path, "one", dir.path()).ok());
        QVERIFY(AtomicFile::write(path, "two", dir.path()).ok());
        QCOMPARE(BoundedFileRead::read(path, 16).toOptional(), std::optional<QByteArray>("two"));
        QCOMPARE(QDir(dir.path() + QStringLiteral("/a/b")).entryList(QDir::Files).size(), 1);
    }

    void atomicWriteFailureKeepsOldFileAndReportsIt()
    {
        if (::geteuid() == 0)
            QSKIP("root ignores folder permissions");
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/ro");
        const QString path = folder + QStringLiteral("/file.json");
        QVERIFY(AtomicFile::write(path, "old", dir.path()).ok());
        // Without write permission on the folder, no entry can be made or renamed in it. The old
        // file keeps its own permissions, so writing straight into it would still succeed and the
        // test would notice.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const Status status = AtomicFile::write(path, "new", dir.path());
        // Permissions go back before the first check, because a failed check returns at once and
        // the temporary folder could not then be removed.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!status.ok());
        QVERIFY(status.errorMessage().contains(QStringLiteral("file.json")));
        QCOMPARE(BoundedFileRead::read(path, 16).toOptional(), std::optional<QByteArray>("old"));
    }
};

QUILLSTEAD_TEST_MAIN(JsonCodecTest)
#include "tst_JsonCodec.moc"
