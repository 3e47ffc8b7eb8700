/*
 * Checks how a teleprompter library is decoded from JSON, encoded again, ordered by recency, and
 * stored either in a project folder or in the user defaults. The helpers build JSON documents or
 * ready-made file values, and the tests pass these through decode and encode, or through save and
 * load. Decoding is all or nothing: one bad value rejects the document, and the store then loads
 * an empty library. The user defaults are shared between tests and so are reset before each one,
 * while project tests work in temporary folders of their own.
 */
#include "support/TestEnvironment.h"

#include "Models/Store/Library/ProjectLibraryController.h"
#include "Models/Teleprompter/TeleprompterModels.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Lower case here and upper case in noteA, so the valid document shows that both spellings are
// accepted on reading.
const QString fileA = QStringLiteral("0b9d7c1e-2f0a-4c53-9a57-1d2b3c4d5e6f");
const QString noteA = QStringLiteral("A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF");

// One valid file object; tests replace or drop single keys.
QJsonObject fileObject()
{
    // The half second has an exact binary form, so tests can compare the date for equality after a
    // round trip without a tolerance.
    return QJsonObject{{"id", fileA},
                       {"noteID", noteA},
                       {"speedPercent", 100},
                       {"createdAt", 700000000.5},
                       {"lastOpenedAt", 700000100.0}};
}

QByteArray document(const QJsonObject &file)
{
    return QJsonDocument(QJsonObject{{"files", QJsonArray{file}}}).toJson();
}

// The ids are random, so two files opened at the same minute still compare unequal, which the tie
// check in recencyIsStable relies on. Times are whole UTC seconds and survive storage exactly. The
// speed is stored as given, even outside the clamped range.
TeleprompterFile makeFile(int openedMinute, qint64 speed = 100)
{
    TeleprompterFile file;
    file.id = QUuid::createUuid();
    file.noteID = QUuid::createUuid();
    file.speedPercent = speed;
    file.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    file.lastOpenedAt = file.createdAt.addSecs(openedMinute * 60);
    return file;
}

// Creates missing parent folders first, because a fresh project has no data folder yet. The file
// closes when the function returns, so the bytes are on disk before the caller loads them.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An unreadable file gives empty bytes, so a comparison with non-empty expected bytes fails
// instead of passing unnoticed.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TeleprompterLibraryTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before every test function and every data row, so a global library saved by
    // one test can't leak into the next.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void clampSpeedPercent_data()
    {
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<qint64>("clamped");
        // The typed parameters turn plain literals into qint64. QtTest requires streamed values to
        // match the column type exactly, so streaming an int directly would abort the run.
        const auto row = [](const char *name, qint64 speed, qint64 clamped) {
            QTest::newRow(name) << speed << clamped;
        };
        // Speeds round to the nearest multiple of five and are then held between 50 and 300: 52
        // goes down to 50, 53 goes up to 55.
        row("52", 52, 50);
        row("53", 53, 55);
        // Rounding alone would give 45, so the lower bound must still hold after rounding.
        row("47", 47, 50);
        row("0", 0, 50);
        row("-3", -3, 50);
        row("97", 97, 95);
        row("123", 123, 125);
        row("298", 298, 300);
        row("302", 302, 300);
        row("1000", 1000, 300);
        // The extremes catch arithmetic that overflows, such as adding to the speed for rounding
        // before limiting it.
        row("int64 max", std::numeric_limits<qint64>::max(), 300);
        row("int64 min", std::numeric_limits<qint64>::min(), 50);
    }
    void clampSpeedPercent()
    {
        QFETCH(qint64, speed);
        QFETCH(qint64, clamped);
        QCOMPARE(TeleprompterFile::clampSpeedPercent(speed), clamped);
    }

    // Each row changes one thing of a valid document; only a type the
    // strict decoder accepts may load.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        // Undefined removes the key, which tests a missing value; anything else replaces or adds
        // it. Each call starts from a new valid object, so rows don't affect each other.
        const auto with = [](const char *key, const QJsonValue &value) {
            QJsonObject object = fileObject();
            if (value.isUndefined())
                object.remove(QLatin1String(key));
            else
                object.insert(QLatin1String(key), value);
            return document(object);
        };
        QTest::newRow("valid") << document(fileObject()) << true;
        QTest::newRow("empty files") << QByteArray("{\"files\": []}") << true;
        QTest::newRow("no files key") << QByteArray("{\"other\": []}") << false;
        QTest::newRow("files not an array") << QByteArray("{\"files\": {}}") << false;
        QTest::newRow("not JSON") << QByteArray("teleprompter") << false;
        QTest::newRow("top-level array") << QByteArray("[]") << false;
        QTest::newRow("speed 100.5") << with("speedPercent", 100.5) << false;
        QTest::newRow("speed as string") << with("speedPercent", "100") << false;
        // A double without a fraction is written to JSON as 100, so it counts as an integer,
        // unlike 100.5 above.
        QTest::newRow("speed 100.0") << with("speedPercent", 100.0) << true;
        // The largest qint64 is about 9.22e18, so this whole number can't be held and must be
        // refused, not saturated.
        QTest::newRow("speed beyond 64 bits") << with("speedPercent", 1e19) << false;
        QTest::newRow("missing id") << with("id", QJsonValue::Undefined) << false;
        QTest::newRow("missing lastOpenedAt") << with("lastOpenedAt", QJsonValue::Undefined) << false;
        QTest::newRow("malformed UUID") << with("noteID", "A1B2C3D4-E5F6-4711-8899") << false;
        // QUuid itself parses the braced form, so the decoder has to be stricter than a plain
        // QUuid conversion.
        QTest::newRow("braced UUID") << with("id", "{" + fileA + "}") << false;
        QTest::newRow("date as text") << with("createdAt", "2025-01-01T00:00:00Z") << false;
        QTest::newRow("date beyond year 9999") << with("createdAt", 1e300) << false;
        QTest::newRow("environment not an object") << with("environment", 3) << false;
        // An optional environment may be left out, but a wrong type inside it still rejects the
        // whole document; 1 does not pass for true.
        QTest::newRow("environment bool mistyped") << with("environment", QJsonObject{{"binderVisible", 1}}) << false;
        QTest::newRow("environment index fractional")
            << with("environment", QJsonObject{{"editorPresetIndex", 1.5}}) << false;
        QTest::newRow("environment payload not Base64")
            << with("environment", QJsonObject{{"reservedPayload", "**not base64**"}}) << false;
        QTest::newRow("unknown keys") << with("comment", "kept by nobody") << true;
        QTest::newRow("file entry not an object") << QByteArray("{\"files\": [3]}") << false;
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        QCOMPARE(TeleprompterLibrary::decode(bytes).has_value(), decodes);
    }

    // Covers a full round trip, including a speed far above the clamping limit. Clamping on load
    // would silently change stored data on the next save.
    void storedValuesComeBackAsWritten()
    {
        QJsonObject object = fileObject();
        object.insert("speedPercent", QJsonValue(std::numeric_limits<qint64>::max()));
        object.insert("id", fileA.toLower());
        const auto library = TeleprompterLibrary::decode(document(object));
        QVERIFY(library);
        // The maximum qint64 has no exact double form, so this equality also shows that the number
        // never passed through a double.
        const TeleprompterFile &file = library->files.first();
        // Read unchanged, never clamped.
        QCOMPARE(file.speedPercent, std::numeric_limits<qint64>::max());
        QCOMPARE(file.createdAt, JsonCodec::dateFromReferenceSeconds(700000000.5));
        QVERIFY(!file.environment);

        const QJsonObject written = QJsonDocument::fromJson(library->encode()).object();
        const QJsonObject entry = written.value("files").toArray().first().toObject();
        // Ids are written in upper case whatever case they were read in.
        QCOMPARE(entry.value("id").toString(), fileA.toUpper());
        QCOMPARE(entry.value("speedPercent").toInteger(), std::numeric_limits<qint64>::max());
        QCOMPARE(entry.value("createdAt").toDouble(), 700000000.5);
        QVERIFY(!entry.contains("environment"));
        QVERIFY(!entry.contains("comment"));
        // Both sides are optionals. The earlier check that library holds a value keeps two failed
        // decodes from comparing equal here.
        QCOMPARE(TeleprompterLibrary::decode(library->encode()), library);
    }

    // An environment that is absent, one that is present but empty, and one with false or zero
    // values are three different states, and each has to survive encoding.
    void environmentKeepsEveryFieldAndItsAbsence()
    {
        QJsonObject empty = fileObject();
        empty.insert("environment", QJsonObject());
        const auto withEmpty = TeleprompterLibrary::decode(document(empty));
        QVERIFY(withEmpty && withEmpty->files.first().environment);
        QCOMPARE(*withEmpty->files.first().environment, TeleprompterFileEnvironment());
        QVERIFY(*withEmpty != *TeleprompterLibrary::decode(document(fileObject())));
        QVERIFY(withEmpty->encode().contains("\"environment\": {\n"));

        QJsonObject full = fileObject();
        // The explicit length is needed because the first byte is zero, which would otherwise end
        // the string at once. The ten bytes are the zero, 0xff, a space and the seven letters.
        const QByteArray payload("\x00\xff payload", 10);
        // False and 0 are chosen because a truth test would mistake them for missing values.
        full.insert("environment", QJsonObject{{"binderVisible", false},
                                               {"inspectorVisible", true},
                                               {"editorPresetIndex", 0},
                                               {"reservedPayload", QString::fromLatin1(payload.toBase64())}});
        const auto withFull = TeleprompterLibrary::decode(document(full));
        QVERIFY(withFull);
        const TeleprompterFileEnvironment environment = *withFull->files.first().environment;
        QCOMPARE(environment.binderVisible, std::optional<bool>(false));
        QCOMPARE(environment.editorPresetIndex, std::optional<qint64>(0));
        QCOMPARE(environment.reservedPayload, std::optional<QByteArray>(payload));
        QCOMPARE(TeleprompterLibrary::decode(withFull->encode()), withFull);
    }

    // Newest comes first, and equal times keep their stored order: minutes 1, 5, 9, 5 become 9, 5,
    // 5, 1. The result is a separate list; library.files keeps its own order.
    void recencyIsStable()
    {
        TeleprompterLibrary library;
        const TeleprompterFile old = makeFile(1);
        const TeleprompterFile tieFirst = makeFile(5);
        const TeleprompterFile newest = makeFile(9);
        const TeleprompterFile tieSecond = makeFile(5);
        library.files = {old, tieFirst, newest, tieSecond};
        const QList<TeleprompterFile> ordered = library.orderedByRecency();
        QCOMPARE(ordered, (QList<TeleprompterFile>{newest, tieFirst, tieSecond, old}));
        QCOMPARE(library.files.first(), old);
    }

    // A path selects the project file and nullopt selects the preference. Saving to one must leave
    // the other untouched, so each is checked again after the other is written.
    void projectFileAndPreferenceAreSeparate()
    {
        QTemporaryDir root;
        const QString dataFolder = ProjectLibraryController::projectDataDirectoryURL(root.path());
        QVERIFY(!QFileInfo::exists(dataFolder));
        TeleprompterLibrary project;
        // A speed of 20 lies below the clamping minimum of 50 and must still come back as 20,
        // since neither save nor load clamps.
        project.files = {makeFile(1, 20)};
        QVERIFY(TeleprompterLibraryStore::save(project, root.path()).ok());
        QVERIFY(QFileInfo::exists(dataFolder + "/teleprompter-library.json"));
        QCOMPARE(TeleprompterLibraryStore::load(root.path()), project);
        QVERIFY(!UserDefaults::standard().contains(TeleprompterLibraryStore::globalLibraryKey));

        TeleprompterLibrary global;
        global.files = {makeFile(2), makeFile(3)};
        QVERIFY(TeleprompterLibraryStore::save(global, std::nullopt).ok());
        QVERIFY(UserDefaults::standard().dataValue(TeleprompterLibraryStore::globalLibraryKey));
        QCOMPARE(TeleprompterLibraryStore::load(std::nullopt), global);
        QCOMPARE(TeleprompterLibraryStore::load(root.path()), project);

        QTemporaryDir other;
        // The global library holds two files by now, so an empty result shows that a project
        // without its own file doesn't fall back to it.
        QCOMPARE(TeleprompterLibraryStore::load(other.path()), TeleprompterLibrary());
    }

    // A stored library that does not load is never written over: the next
    // save moves the file aside (or copies the preference) first.
    void unreadableLibraryIsSetAsideBeforeTheNextSave()
    {
        QTemporaryDir root;
        const QString path = TeleprompterLibraryStore::libraryFilePath(root.path());
        // Well-formed JSON whose only entry lacks its other required keys, so it parses but does
        // not decode.
        const QByteArray broken = document(QJsonObject{{"id", fileA}});
        writeBytes(path, broken);
        QCOMPARE(TeleprompterLibraryStore::load(root.path()), TeleprompterLibrary());
        // Loading alone leaves the broken file as it was; only a save moves it.
        QCOMPARE(readBytes(path), broken);

        TeleprompterLibrary library;
        library.files = {makeFile(1)};
        QVERIFY(TeleprompterLibraryStore::save(library, root.path()).ok());
        QCOMPARE(TeleprompterLibraryStore::load(root.path()), library);
        // The name of the moved file has a varying part, hence the wildcard.
        const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                      .entryList({"teleprompter-library.unreadable-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readBytes(QFileInfo(path).absoluteDir().filePath(aside.first())), broken);

        // A readable library is simply replaced.
        QVERIFY(TeleprompterLibraryStore::save(TeleprompterLibrary(), root.path()).ok());
        // Still one, because the file replaced this time was readable and no second copy was made.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({"teleprompter-library.unreadable-*"}).size(), 1);

        UserDefaults &defaults = UserDefaults::standard();
        // A string where data is expected counts as unreadable too. The save copies it to its own
        // key as the same string before writing the new library.
        defaults.setString(TeleprompterLibraryStore::globalLibraryKey, "not data");
        QCOMPARE(TeleprompterLibraryStore::load(std::nullopt), TeleprompterLibrary());
        QVERIFY(TeleprompterLibraryStore::save(library, std::nullopt).ok());
        QCOMPARE(defaults.stringValue(TeleprompterLibraryStore::unreadableGlobalLibraryKey), QString("not data"));
        QCOMPARE(TeleprompterLibraryStore::load(std::nullopt), library);
    }

    // The padding alone fills maximumLibraryBytes, so the JSON text around it pushes the file over
    // the limit.
    void oversizedLibraryIsNotRead()
    {
        QTemporaryDir root;
        const QString path = TeleprompterLibraryStore::libraryFilePath(root.path());
        QByteArray huge = "{\"files\": [], \"padding\": \"";
        huge.append(QByteArray(TeleprompterLibraryStore::maximumLibraryBytes, 'x'));
        huge.append("\"}");
        writeBytes(path, huge);
        QCOMPARE(TeleprompterLibraryStore::load(root.path()), TeleprompterLibrary());
    }

    // Sends each input through both stores, since the file and the preference are read by
    // different routes. The input's path is the failure message, which tells which one loaded
    // something.
    void hostileFilesLoadEmpty()
    {
        QTemporaryDir root;
        const QString path = TeleprompterLibraryStore::libraryFilePath(root.path());
        for (const QString &input : TestEnvironment::hostileInputs()) {
            QFile::remove(path);
            writeBytes(path, readBytes(input));
            const TeleprompterLibrary loaded = TeleprompterLibraryStore::load(root.path());
            QVERIFY2(loaded.files.isEmpty(), qPrintable(input));
            UserDefaults::standard().setData(TeleprompterLibraryStore::globalLibraryKey, readBytes(input));
            QVERIFY2(TeleprompterLibraryStore::load(std::nullopt).files.isEmpty(), qPrintable(input));
        }
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included below,
// after the full class definition.
QUILLSTEAD_TEST_MAIN(TeleprompterLibraryTest)
#include "tst_TeleprompterLibrary.moc"
