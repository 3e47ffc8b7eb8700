/*
 * Runs a CustomBulletLibrary against emptied defaults and checks both the list it holds and the
 * bytes it leaves in UserDefaults. init() clears the store and starts counting the change
 * notification before each test, so a test that needs stored data writes it first and builds its
 * library afterwards. Edits then go through the library's own calls, and the result is read back
 * from the list, from the raw stored value or through a second library. The post counter shared by
 * the tests tells a saved edit from one that was refused.
 */
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Models/Editor/CustomBulletLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A well-formed UUID for records written by hand. Records may share it: loading does not drop
// duplicate ids, as the bad-record test expects two bullets with this one id.
const QByteArray goodId = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Gives each bullet a fresh id, so two bullets with the same mark can still be told apart. The
// empty braces leave the remaining fields unset, and such a bullet is stored with just the keys
// character, id and name.
CustomBullet bullet(const QString &character, const QString &name = QStringLiteral("B"))
{
    return CustomBullet{QUuid::createUuid(), character, name, {}, {}, {}, {}};
}

// Reduces a list to its marks in order, so that a comparison shows content and order without the
// random ids.
QStringList characters(const QList<CustomBullet> &bullets)
{
    QStringList marks;
    for (const CustomBullet &b : bullets)
        marks.append(b.character);
    return marks;
}

} // namespace

class tst_CustomBulletLibrary : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The test object lives through the whole run, so the store and the counter both have to
        // start afresh here.
        TestEnvironment::instance().resetDefaults();
        m_posts = 0;
        NotificationCenter::defaultCenter().addObserver(CustomBulletLibrary::didChangeNotification, &m_receiver,
                                                        [this](const Notification &) { ++m_posts; });
    }
    // The observer's lambda captures this object. Left registered, it could count one post several
    // times in the tests that follow.
    void cleanup() { NotificationCenter::defaultCenter().removeObservers(&m_receiver); }

    void emptyStoreMatchesNothing()
    {
        CustomBulletLibrary library;
        QVERIFY(library.bullets().isEmpty());
        // With no bullets there is nothing to match, and a null line in the next check must give
        // the same answer.
        QCOMPARE(library.matchingBullet(QStringLiteral("\u2605 star")), std::nullopt);
        QCOMPARE(library.matchingBullet(QString()), std::nullopt);
    }

    void matchingWholeMarksInLibraryOrder_data()
    {
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("expected"); // index into marks, -1 for none
        const QString star = QStringLiteral("\u2605");
        // For two stars and a space, the first bullet fails since its star is followed by another
        // star, so the search goes on to index 1.
        QTest::newRow("longer mark needs its own space") << QStringList{star, star + star} << star + star + " x" << 1;
        QTest::newRow("shorter mark") << QStringList{star, star + star} << star + " x" << 0;
        // Neither mark has a space after it here, so there is no match although the line starts
        // with a star.
        QTest::newRow("mark glued to a letter") << QStringList{star, star + star} << star + "x" << -1;
        // Both bullets carry the same mark. The test compares ids, so a match on the later one
        // would show.
        QTest::newRow("same mark: earlier wins") << QStringList{star, star} << star + " x" << 0;
        // The stored mark is one UTF-16 unit and the line spells the same letter with two.
        // Comparing units, or skipping the stored mark's length, would miss it.
        QTest::newRow("canonically equivalent") << QStringList{QStringLiteral("\u00E9")} << QStringLiteral("e\u0301 x") << 0;
        // The combining accent joins the space into one character, so what follows the star is no
        // longer a plain space.
        QTest::newRow("space taken by a combining mark") << QStringList{star} << star + QStringLiteral(" \u0301x") << -1;
        // The space ends the mark; no text has to follow it.
        QTest::newRow("mark then space only") << QStringList{star} << star + " " << 0;
    }
    void matchingWholeMarksInLibraryOrder()
    {
        QFETCH(QStringList, marks);
        QFETCH(QString, line);
        QFETCH(int, expected);
        CustomBulletLibrary library;
        // Adding appends, so an index into marks is also the index into library.bullets() that the
        // comparison of ids relies on.
        for (const QString &mark : marks)
            library.addBullet(bullet(mark));
        const std::optional<CustomBullet> match = library.matchingBullet(line);
        if (expected < 0) {
            QCOMPARE(match, std::nullopt);
        } else {
            // QVERIFY leaves the test on failure, so an empty match is not dereferenced below.
            QVERIFY(match);
            QCOMPARE(match->id, library.bullets().at(expected).id);
        }
    }

    void everyEditWritesTheWholeListAndPostsOnce()
    {
        CustomBulletLibrary library;
        QSignalSpy changed(&library, &CustomBulletLibrary::bulletsChanged);
        const CustomBullet a = bullet(QStringLiteral("a"));
        // The list goes from a to ab, stays ab for the unknown id, becomes ba by the move and ends
        // as b. Five calls, so five posts and five signals.
        library.addBullet(a);
        library.addBullet(bullet(QStringLiteral("b")));
        library.removeBullet(QUuid::createUuid()); // not in the list: still written and posted
        library.moveBullets({1}, 0);
        library.removeBullet(a.id);
        QCOMPARE(m_posts, 5);
        QCOMPARE(changed.count(), 5);

        const auto stored = CustomBulletLibrary::decode(*UserDefaults::standard().dataValue(CustomBulletLibrary::storageKey));
        QVERIFY(stored);
        QCOMPARE(characters(stored->bullets), QStringList{QStringLiteral("b")});
        // A second library reads what the first wrote.
        CustomBulletLibrary reread;
        // Compares whole bullets, ids included, not just their marks.
        QCOMPARE(reread.bullets(), library.bullets());
    }

    void movingByOffsets_data()
    {
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<int>("toOffset");
        QTest::addColumn<QString>("expected");
        // The target counts positions in the list as it was before the move. Moving a to offset 2
        // in abc puts it in front of c, giving bac, and offset 3 means past the end.
        QTest::newRow("first to offset 2") << QList<int>{0} << 2 << "bac";
        QTest::newRow("first to the end") << QList<int>{0} << 3 << "bca";
        QTest::newRow("last to the front") << QList<int>{2} << 0 << "cab";
        QTest::newRow("onto itself") << QList<int>{1} << 1 << "abc";
        // The moved bullets keep their list order, not the order of the offsets: a and c go in at
        // offset 2 of abcd, after b and before d.
        QTest::newRow("two keep their order") << QList<int>{2, 0} << 2 << "bacd";
        // A three-item list has no offset 7, so b alone moves to the front.
        QTest::newRow("offsets outside are ignored") << QList<int>{7, 1} << 0 << "bac";
    }
    void movingByOffsets()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(int, toOffset);
        QFETCH(QString, expected);
        CustomBulletLibrary library;
        // The length of the expected text picks the starting list, so a row for four bullets needs
        // no column of its own.
        const QString marks = expected.size() == 4 ? QStringLiteral("abcd") : QStringLiteral("abc");
        for (const QChar c : marks)
            library.addBullet(bullet(QString(c)));
        library.moveBullets(offsets, toOffset);
        QCOMPARE(characters(library.bullets()).join(QString()), expected);
    }

    void recordsKeepExactlyTheirColourKeys()
    {
        CustomBulletLibrary library;
        CustomBullet three = bullet(QStringLiteral("\u27A4"));
        // Three components without the fourth make no colour, so color() is empty below, yet they
        // are stored and read back. The zero for blue must be written too, not taken for unset.
        three.colorR = 1;
        three.colorG = 0.5;
        three.colorB = 0;
        library.addBullet(three);
        library.addBullet(bullet(QStringLiteral("-")));

        const QJsonArray records =
            QJsonDocument::fromJson(*UserDefaults::standard().dataValue(CustomBulletLibrary::storageKey)).array();
        // QJsonObject returns its keys sorted, hence the alphabetical order expected here.
        QCOMPARE(records.at(0).toObject().keys(),
                 (QStringList{"character", "colorB", "colorG", "colorR", "id", "name"}));
        QCOMPARE(records.at(1).toObject().keys(), (QStringList{"character", "id", "name"}));
        QCOMPARE(library.bullets().first().color(), std::nullopt);
        QCOMPARE(CustomBulletLibrary(nullptr).bullets().first(), three);
    }

    void badRecordsAreSkippedAndTheRestKept()
    {
        // The second record lacks a name and the third has an id that does not parse, so both are
        // dropped. The fourth stays, because a null colour component reads as unset and not as a
        // bad value.
        const QByteArray stored = "[{\"id\":\"" + goodId + "\",\"character\":\"*\",\"name\":\"Star\"},"
                                  "{\"id\":\"" + goodId + "\",\"character\":\"+\"},"
                                  "{\"id\":\"not-a-uuid\",\"character\":\"#\",\"name\":\"Hash\"},"
                                  "{\"id\":\"" + goodId + "\",\"character\":\"~\",\"name\":\"Tilde\",\"colorA\":null}]";
        UserDefaults::standard().setData(CustomBulletLibrary::storageKey, stored);
        CustomBulletLibrary library;
        QCOMPARE(characters(library.bullets()), (QStringList{"*", "~"}));
        QCOMPARE(m_posts, 0); // loading neither saves nor posts
        QCOMPARE(UserDefaults::standard().dataValue(CustomBulletLibrary::storageKey), std::optional(stored));
    }

    // The first save after an unreadable value keeps that value beside the new list.
    void unreadableValueIsKeptBeforeTheNextSave_data()
    {
        // A QVariant column, since one row stores a string where the library expects bytes, and
        // the copy must keep that type.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("loaded");
        QTest::newRow("not JSON") << QVariant(QByteArray("[{\"id\":")) << 0;
        QTest::newRow("not an array") << QVariant(QByteArray("{\"bullets\":[]}")) << 0;
        // One bad record is enough for the whole value to be kept aside, although the good record
        // beside it loads.
        QTest::newRow("one bad record")
            << QVariant(QByteArray("[{\"id\":\"" + goodId + "\",\"character\":\"*\",\"name\":\"S\"},{\"name\":2}]")) << 1;
        QTest::newRow("a value of another type") << QVariant(QStringLiteral("[]")) << 0;
    }
    void unreadableValueIsKeptBeforeTheNextSave()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, loaded);
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setValue(CustomBulletLibrary::storageKey, stored);
        CustomBulletLibrary library;
        QCOMPARE(library.bullets().size(), loaded);
        // Loading alone makes no copy; it is made by the first save, which would otherwise
        // overwrite the value.
        QVERIFY(!defaults.contains(CustomBulletLibrary::unreadableCopyKey));

        library.addBullet(bullet(QStringLiteral("+")));
        QCOMPARE(defaults.value(CustomBulletLibrary::unreadableCopyKey), stored);
        QCOMPARE(library.bullets().size(), loaded + 1);
        QCOMPARE(CustomBulletLibrary::decode(*defaults.dataValue(CustomBulletLibrary::storageKey))->bullets,
                 library.bullets());

        // Later saves leave the copy alone.
        library.removeBullet(library.bullets().last().id);
        QCOMPARE(defaults.value(CustomBulletLibrary::unreadableCopyKey), stored);
    }

    void anEarlierCopyIsNeverReplaced()
    {
        UserDefaults &defaults = UserDefaults::standard();
        // Neither value is JSON. With the first copy's key taken, the second value goes under the
        // same key with -2 added.
        defaults.setData(CustomBulletLibrary::unreadableCopyKey, "first");
        defaults.setData(CustomBulletLibrary::storageKey, "second");
        CustomBulletLibrary library;
        library.addBullet(bullet(QStringLiteral("+")));
        QCOMPARE(defaults.dataValue(CustomBulletLibrary::unreadableCopyKey), std::optional(QByteArray("first")));
        QCOMPARE(defaults.dataValue(CustomBulletLibrary::unreadableCopyKey + "-2"), std::optional(QByteArray("second")));
    }

    void unencodableListWritesAndPostsNothing()
    {
        CustomBulletLibrary library;
        library.addBullet(bullet(QStringLiteral("a")));
        // Taken after the good save, so the failed one must leave exactly these bytes.
        const std::optional<QByteArray> before = UserDefaults::standard().dataValue(CustomBulletLibrary::storageKey);
        CustomBullet broken = bullet(QStringLiteral("b"));
        // JSON has no NaN, so the list cannot be encoded. The one post counted below comes from
        // the first bullet.
        broken.colorR = std::numeric_limits<double>::quiet_NaN();
        library.addBullet(broken);
        QCOMPARE(m_posts, 1);
        QCOMPARE(UserDefaults::standard().dataValue(CustomBulletLibrary::storageKey), before);
    }

private:
    // Stands for this test in the notification centre, so that cleanup() can remove its observer
    // by address.
    QObject m_receiver;
    int m_posts = 0;
};

QUILLSTEAD_TEST_MAIN(tst_CustomBulletLibrary)
#include "tst_CustomBulletLibrary.moc"
