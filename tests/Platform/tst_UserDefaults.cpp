/*
 * Exercises UserDefaults against a real JSON file in a temporary directory: setters put values in,
 * sync or a delayed write brings them to disk, and in several tests a second object on the same
 * path reads them back. init removes the file at m_path before each test, while the directory
 * lives as long as the test object, so files under other names stay in it. The cases cover types
 * kept across a reload, typed reads that refuse other types, change signals, failed writes, a file
 * that does not parse and refused values.
 */
#include "support/TestEnvironment.h"

#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QDir>

#include <cerrno>

class UserDefaultsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_path = m_dir.path() + QStringLiteral("/defaults.json"); QFile::remove(m_path); }

    void valuesKeepTheirTypeAcrossReload()
    {
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        {
            // The inner scope ends the writer before the same path is opened again, so the values
            // below come from the file.
            UserDefaults d(m_path);
            d.setBool(QStringLiteral("b"), false);
            d.setInteger(QStringLiteral("i"), 42);
            d.setDouble(QStringLiteral("d"), 2.0);
            d.setString(QStringLiteral("s"), QStringLiteral("false"));
            d.setStringList(QStringLiteral("l"), {QStringLiteral("a"), QStringLiteral("b")});
            // The length is given because the first byte is zero: without it the array would be
            // empty.
            d.setData(QStringLiteral("data"), QByteArray("\x00\xff", 2));
            d.setDate(QStringLiteral("date"), when);
            d.setDictionary(QStringLiteral("map"), {{QStringLiteral("n"), 3}, {QStringLiteral("flag"), true}});
            QVERIFY(d.sync());
        }
        UserDefaults d(m_path);
        QCOMPARE(d.boolValue(QStringLiteral("b")), std::optional<bool>(false));
        QCOMPARE(d.integerValue(QStringLiteral("i")), std::optional<qint64>(42));
        // Looks at the type of the untyped value, because doubleValue also accepts an integer and
        // could not tell 2.0 from 2.
        QCOMPARE(d.value(QStringLiteral("d")).typeId(), QMetaType::Double);
        QCOMPARE(d.stringValue(QStringLiteral("s")), std::optional<QString>(QStringLiteral("false")));
        QCOMPARE(d.stringListValue(QStringLiteral("l")), std::optional<QStringList>({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(d.dataValue(QStringLiteral("data")), std::optional<QByteArray>(QByteArray("\x00\xff", 2)));
        QCOMPARE(d.dateValue(QStringLiteral("date")), std::optional<QDateTime>(when));
        const QVariantMap map = d.dictionaryValue(QStringLiteral("map")).value();
        // The 3 went in as an int and comes back as a 64-bit integer, while the flag stays a bool
        // and does not turn into 1.
        QCOMPARE(map.value(QStringLiteral("n")).typeId(), QMetaType::LongLong);
        QCOMPARE(map.value(QStringLiteral("flag")).typeId(), QMetaType::Bool);
    }

    void wrongTypeReadsAsAbsent_data()
    {
        // Each row stores one value and says which typed getters may return it. Numbers cross
        // between integer and double only when nothing is lost: 3.0 reads as an integer, 3.5 does
        // not.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<bool>("asInteger");
        QTest::addColumn<bool>("asDouble");
        QTest::addColumn<bool>("asString");
        QTest::addColumn<bool>("asStringList");
        QTest::newRow("bool") << QVariant(true) << true << false << false << false << false;
        QTest::newRow("integer") << QVariant(qlonglong(1)) << false << true << true << false << false;
        QTest::newRow("whole double") << QVariant(3.0) << false << true << true << false << false;
        QTest::newRow("fraction") << QVariant(3.5) << false << false << true << false << false;
        QTest::newRow("string") << QVariant(QStringLiteral("1")) << false << false << false << true << false;
        QTest::newRow("strings") << QVariant(QStringList{QStringLiteral("x")}) << false << false << false << false << true;
        // One element that is not a string makes the whole list read as absent; the x is not
        // returned alone.
        QTest::newRow("mixed list") << QVariant(QVariantList{QStringLiteral("x"), 1}) << false << false << false << false << false;
    }

    void wrongTypeReadsAsAbsent()
    {
        QFETCH(QVariant, stored);
        UserDefaults d(m_path);
        QVERIFY(d.setValue(QStringLiteral("k"), stored));
        QTEST(d.boolValue(QStringLiteral("k")).has_value(), "asBool");
        QTEST(d.integerValue(QStringLiteral("k")).has_value(), "asInteger");
        QTEST(d.doubleValue(QStringLiteral("k")).has_value(), "asDouble");
        QTEST(d.stringValue(QStringLiteral("k")).has_value(), "asString");
        QTEST(d.stringListValue(QStringLiteral("k")).has_value(), "asStringList");
        QCOMPARE(d.boolValue(QStringLiteral("missing"), true), true);
    }

    void changeSignalCarriesKeyOnlyOnRealChange()
    {
        UserDefaults d(m_path);
        QSignalSpy spy(&d, &UserDefaults::valueChanged);
        d.setBool(QStringLiteral("a"), true);
        d.setBool(QStringLiteral("a"), true);
        d.setInteger(QStringLiteral("a"), 1); // same number, other type: a change
        d.removeObject(QStringLiteral("a"));
        d.removeObject(QStringLiteral("a"));
        // Three signals from five calls: the first setBool, the change from true to integer 1, and
        // the first removal. Setting an equal value or removing an absent key stays silent.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("a"));
        QVERIFY(!d.contains(QStringLiteral("a")));
    }

    void writesAreCoalescedAndFlushed()
    {
        UserDefaults d(m_path);
        d.setString(QStringLiteral("x"), QStringLiteral("1"));
        // The setter only changes memory. QTRY_VERIFY then runs the event loop until the delayed
        // write has made the file.
        QVERIFY(!QFile::exists(m_path));
        QTRY_VERIFY(QFile::exists(m_path));
        UserDefaults reread(m_path, UserDefaults::Access::ReadOnly);
        QCOMPARE(reread.stringValue(QStringLiteral("x"), {}), QStringLiteral("1"));
    }

    void aFailedWriteIsReportedAndWrittenAgain()
    {
        UserDefaults d(m_path);
        AtomicFile::failFlushesForTesting(ENOSPC);
        d.setString(QStringLiteral("x"), QStringLiteral("1"));
        d.setString(QStringLiteral("x"), QStringLiteral("2"));
        const bool failed = !d.sync();
        // Switched off before the checks, since a failing QVERIFY returns at once and would leave
        // later tests with failing flushes.
        AtomicFile::failFlushesForTesting(0);
        QVERIFY(failed);
        QVERIFY(!QFile::exists(m_path));
        // Nothing was set since the failure, so this sync has something to write only if the
        // failed change stayed pending.
        QVERIFY(d.sync());
        UserDefaults reread(m_path, UserDefaults::Access::ReadOnly);
        QCOMPARE(reread.stringValue(QStringLiteral("x"), {}), QStringLiteral("2"));
    }

    void corruptFileIsSetAsideAndStartsEmpty()
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        file.close();
        UserDefaults d(m_path);
        QVERIFY(d.keys().isEmpty());
        QVERIFY(!QFile::exists(m_path));
        const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("defaults.json.unreadable-*")});
        // The directory is shared between tests, so a count of 1 also relies on no other test
        // leaving such a file.
        QCOMPARE(aside.size(), 1);
        d.setBool(QStringLiteral("ok"), true);
        QVERIFY(d.sync());
        QVERIFY(QFile::exists(m_path));
    }

    void readOnlyDomainNeverWrites()
    {
        {
            // No sync is called here: the value has to reach the disk when the writer is destroyed
            // at the end of the scope.
            UserDefaults writer(UserDefaults::domainFilePath(QStringLiteral("com.other.app")));
            writer.setString(QStringLiteral("k"), QStringLiteral("v"));
        }
        auto other = UserDefaults::openDomain(QStringLiteral("com.other.app"));
        QVERIFY(other->isReadOnly());
        QCOMPARE(other->stringValue(QStringLiteral("k"), {}), QStringLiteral("v"));
    }

    void unsupportedValuesAreRefused()
    {
        UserDefaults d(m_path);
        QVERIFY(!d.setValue(QStringLiteral("k"), QVariant::fromValue(QPointF(1, 2))));
        QVERIFY(!d.contains(QStringLiteral("k")));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QUILLSTEAD_TEST_MAIN(UserDefaultsTest)
#include "tst_UserDefaults.moc"
