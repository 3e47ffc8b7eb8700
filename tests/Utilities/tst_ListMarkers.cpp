/*
 * Checks how list markers are read from text, written back as prefixes and extended by custom
 * bullets. The recogniser tests pass plain strings or the blocks of a QTextDocument, while the
 * library tests go through the shared CustomBulletLibrary, its change signals and the data it
 * keeps in UserDefaults. The recogniser consults that same library, so a bullet left over from one
 * test could change the result of the next.
 */
#include "support/TestEnvironment.h"

#include "Models/Editor/EditorListStyle.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Models/Editor/CustomBulletLibrary.h"
#include "Utilities/Formatting/ListMarkerRecognizer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Lets an optional style be a column of a QTest data table and be read back with QFETCH, which
// handle values by meta type.
Q_DECLARE_METATYPE(std::optional<EditorListStyle>)

namespace {

CustomBullet bullet(const QString &character, bool colored = false)
{
    // A fresh id per call keeps bullets with the same character apart. The colour components start
    // without a value, so the bullet has no colour unless all four are filled in below.
    CustomBullet b{QUuid::createUuid(), character, QStringLiteral("Test"), {}, {}, {}, {}};
    if (colored) {
        b.colorR = 1;
        b.colorG = 0;
        b.colorB = 0;
        b.colorA = 1;
    }
    return b;
}

void clearLibrary()
{
    // The loop walks this held list, not the library, because each removeBullet changes the
    // library while the loop is still running.
    const QList<CustomBullet> bullets = CustomBulletLibrary::shared().bullets();
    for (const CustomBullet &b : bullets)
        CustomBulletLibrary::shared().removeBullet(b.id);
}

std::optional<EditorListStyle> styleOfLine(const QTextDocument &document, int blockNumber)
{
    // readLine takes a block rather than a string because the lines around it can decide the
    // style, as ambiguousMarkersFollowTheirList shows.
    const std::optional<ListLine> line = ListMarkerRecognizer::readLine(document.findBlockByNumber(blockNumber));
    return line ? std::optional(line->style) : std::nullopt;
}

} // namespace

class ListMarkersTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this after every test function and every data row, even a failed one, so each
    // starts with the library empty.
    void cleanup() { clearLibrary(); }

    void recognisesMarkers_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<EditorListStyle>>("style");
        QTest::addColumn<int>("prefixLength");
        QTest::newRow("disc") << QStringLiteral("\u2022 milk") << std::optional(EditorListStyle::disc) << 2;
        QTest::newRow("hyphen is dash") << QStringLiteral("- milk") << std::optional(EditorListStyle::dash) << 2;
        QTest::newRow("en dash") << QStringLiteral("\u2013 milk") << std::optional(EditorListStyle::dash) << 2;
        QTest::newRow("ticked box") << QStringLiteral("\u2611 done") << std::optional(EditorListStyle::checkbox) << 2;
        // The 0 in the rows without a style is only a filler: the prefix length is compared only
        // when there is a match.
        QTest::newRow("marker needs its space") << QStringLiteral("\u2022milk") << std::optional<EditorListStyle>() << 0;
        // The length covers the marker and the whitespace after it: two digits, the dot and the
        // space make 4. A tab counts like the space, so the next row gives 3.
        QTest::newRow("decimal") << QStringLiteral("12. x") << std::optional(EditorListStyle::decimal) << 4;
        QTest::newRow("decimal then tab") << QStringLiteral("3.\tx") << std::optional(EditorListStyle::decimal) << 3;
        QTest::newRow("parenthesis is none") << QStringLiteral("12) x") << std::optional<EditorListStyle>() << 0;
        // c and C are also the Roman numeral for 100, yet alone they read as letters; a lone i
        // reads as Roman. These are the results without context, since matchedPrefix sees just the
        // one line.
        QTest::newRow("single c is a letter") << QStringLiteral("c. x") << std::optional(EditorListStyle::lowerAlpha) << 3;
        QTest::newRow("single C is a letter") << QStringLiteral("C. x") << std::optional(EditorListStyle::upperAlpha) << 3;
        QTest::newRow("single i is roman") << QStringLiteral("i. x") << std::optional(EditorListStyle::lowerRoman) << 3;
        QTest::newRow("iv is roman") << QStringLiteral("iv. x") << std::optional(EditorListStyle::lowerRoman) << 4;
        QTest::newRow("aa stays letters") << QStringLiteral("aa. x") << std::optional(EditorListStyle::lowerAlpha) << 4;
        QTest::newRow("AB upper letters") << QStringLiteral("AB. x") << std::optional(EditorListStyle::upperAlpha) << 4;
        QTest::newRow("mixed case is none") << QStringLiteral("Ab. x") << std::optional<EditorListStyle>() << 0;
        // U+0663 is a digit to Unicode, so a check with QChar::isDigit would let it through; only
        // 0 to 9 may count.
        QTest::newRow("non-ascii digits are none") << QStringLiteral("\u0663. x") << std::optional<EditorListStyle>() << 0;
    }
    void recognisesMarkers()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<EditorListStyle>, style);
        QFETCH(int, prefixLength);
        const std::optional<ListPrefixMatch> match = ListMarkerRecognizer::matchedPrefix(line);
        // A failed QCOMPARE returns from the function, so past this line a match implies that
        // style holds a value and may be dereferenced.
        QCOMPARE(match.has_value(), style.has_value());
        if (match) {
            QCOMPARE(match->style, *style);
            QCOMPARE(match->prefixLength, prefixLength);
        }
    }

    void customBulletsComeAfterBuiltInMarkers()
    {
        // This bullet has the same character as the built-in disc. The built-in marker must win,
        // which shows as a match with no customBullet.
        CustomBulletLibrary::shared().addBullet(bullet(QStringLiteral("\u2022")));
        CustomBulletLibrary::shared().addBullet(bullet(QStringLiteral("\U0001F680"), true));
        const auto builtIn = ListMarkerRecognizer::matchedPrefix(QStringLiteral("\u2022 x"));
        QVERIFY(builtIn && !builtIn->customBullet);
        const auto rocket = ListMarkerRecognizer::matchedPrefix(QStringLiteral("\U0001F680 x"));
        QVERIFY(rocket && rocket->customBullet);
        // A custom bullet has no style of its own: it reports disc, and customBullet tells it
        // apart from the plain one.
        QCOMPARE(rocket->style, EditorListStyle::disc);
        QCOMPARE(rocket->prefixLength, 3); // a surrogate pair and the space
        QCOMPARE(rocket->customBullet->color(), std::optional(QColor::fromRgbF(1, 0, 0, 1)));
        QVERIFY(!ListMarkerRecognizer::matchedPrefix(QStringLiteral("\U0001F680x")));
    }

    // Letters that also spell numerals keep the style of the list they stand in.
    void ambiguousMarkersFollowTheirList()
    {
        QTextDocument document;
        // Block numbers count the empty lines too: c. is block 2, i. and ii. are 4 and 5, v. is 7,
        // and the tabbed h. and i. are 8 and 9.
        document.setPlainText(QStringLiteral("a. one\nb. two\nc. three\n\ni. first\nii. second\n\nv. alone\n\th. x\n\ti. y"));
        QCOMPARE(styleOfLine(document, 2), std::optional(EditorListStyle::lowerAlpha));
        // After an empty line i. starts a new list and reads as Roman. In block 9 the same marker
        // follows h. on its own level and so stays a letter.
        QCOMPARE(styleOfLine(document, 4), std::optional(EditorListStyle::lowerRoman));
        QCOMPARE(styleOfLine(document, 5), std::optional(EditorListStyle::lowerRoman));
        QCOMPARE(styleOfLine(document, 7), std::optional(EditorListStyle::lowerAlpha));
        QCOMPARE(styleOfLine(document, 9), std::optional(EditorListStyle::lowerAlpha));
    }

    void numerals_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("roman");
        QTest::addColumn<QString>("alpha");
        // Letters count like spreadsheet columns, with no zero digit: 26 is Z, 27 is AA, and 53 is
        // 2*26 + 1, hence BA. After 702, which is ZZ, a third letter begins.
        QTest::newRow("0 counts as 1") << 0 << QStringLiteral("I") << QStringLiteral("A");
        QTest::newRow("4") << 4 << QStringLiteral("IV") << QStringLiteral("D");
        QTest::newRow("9") << 9 << QStringLiteral("IX") << QStringLiteral("I");
        QTest::newRow("14") << 14 << QStringLiteral("XIV") << QStringLiteral("N");
        QTest::newRow("26") << 26 << QStringLiteral("XXVI") << QStringLiteral("Z");
        QTest::newRow("27") << 27 << QStringLiteral("XXVII") << QStringLiteral("AA");
        QTest::newRow("53") << 53 << QStringLiteral("LIII") << QStringLiteral("BA");
        QTest::newRow("702") << 702 << QStringLiteral("DCCII") << QStringLiteral("ZZ");
        QTest::newRow("703") << 703 << QStringLiteral("DCCIII") << QStringLiteral("AAA");
        // BXR is 2*676 + 24*26 + 18 = 1994.
        QTest::newRow("1994") << 1994 << QStringLiteral("MCMXCIV") << QStringLiteral("BXR");
        // Roman numerals have no sign above M here, so thousands simply repeat it.
        QTest::newRow("4000") << 4000 << QStringLiteral("MMMM") << QStringLiteral("EWV");
    }
    void numerals()
    {
        QFETCH(int, number);
        QFETCH(QString, roman);
        QFETCH(QString, alpha);
        QCOMPARE(ListMarkerRecognizer::romanString(number), roman);
        QCOMPARE(ListMarkerRecognizer::alphaString(number), alpha);
    }

    void markerPrefixes()
    {
        // The level becomes leading tabs, and a bullet style ignores the number 7 passed with it.
        QCOMPARE(ListMarkerRecognizer::markerPrefix(EditorListStyle::disc, 2, 7), QStringLiteral("\t\t\u2022 "));
        QCOMPARE(ListMarkerRecognizer::markerPrefix(EditorListStyle::lowerRoman, 0, 4), QStringLiteral("iv. "));
        // Without a number the list starts at its first item, A.
        QCOMPARE(ListMarkerRecognizer::markerPrefix(EditorListStyle::upperAlpha, 1, std::nullopt), QStringLiteral("\tA. "));
    }

    void levelComesFromIndentOrTabs()
    {
        QTextBlockFormat indented;
        // A real block indent and leading tabs are two ways to nest a line; here a margin of 66
        // with no tabs gives level 2, and three tabs with no margin give level 3.
        indented.setLeftMargin(66);
        QCOMPARE(ListMarkerRecognizer::listLevel(indented, 0), 2);
        QCOMPARE(ListMarkerRecognizer::listLevel(QTextBlockFormat(), 3), 3);
    }

    void listStyleNames()
    {
        QCOMPARE(EditorListStyles::fromRawValue(QStringLiteral("Numbers")), std::optional(EditorListStyle::decimal));
        // The raw value is the name "Numbers"; the enumerator's spelling is not accepted in its
        // place.
        QCOMPARE(EditorListStyles::fromRawValue(QStringLiteral("decimal")), std::nullopt);
        // Adding or removing a style has to change this count as well.
        QCOMPARE(EditorListStyles::allCases().size(), 15);
        QCOMPARE(EditorListStyles::bulletMarker(EditorListStyle::star), QStringLiteral("\u2605"));
        QCOMPARE(EditorListStyles::bulletMarker(EditorListStyle::decimal), QString());
    }

    void libraryStorage()
    {
        CustomBullet colored = bullet(QStringLiteral("\u27A4"), true);
        colored.colorA.reset(); // three components: stored as they are, but no colour
        // The spy and the observer must be in place before addBullet, as both count only what is
        // sent after they are connected.
        QSignalSpy changed(&CustomBulletLibrary::shared(), &CustomBulletLibrary::bulletsChanged);
        int posts = 0;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(CustomBulletLibrary::didChangeNotification, &receiver,
                                                        [&](const Notification &) { ++posts; });
        CustomBulletLibrary::shared().addBullet(colored);
        QCOMPARE(changed.count(), 1);
        // Read straight after addBullet with no event loop in between, so the notification has to
        // arrive before that call returns.
        QCOMPARE(posts, 1);
        QCOMPARE(CustomBulletLibrary::shared().bullets().first().color(), std::nullopt);

        const std::optional<QByteArray> stored = UserDefaults::standard().dataValue(CustomBulletLibrary::storageKey);
        QVERIFY(stored);
        const auto decoded = CustomBulletLibrary::decode(*stored);
        QVERIFY(decoded);
        // The whole stored list is compared, so this also relies on the library having been empty
        // when the test began.
        QCOMPARE(decoded->bullets, QList<CustomBullet>{colored});
        // An absent component leaves no key at all in the stored JSON, not even a null.
        QVERIFY(!stored->contains("colorA"));
    }

    void libraryDecodingSkipsBadRecords_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        const QByteArray id = "\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";
        QTest::newRow("one good") << QByteArray("[{" + id + ",\"character\":\"*\",\"name\":\"Star\"}]") << 1;
        QTest::newRow("null colour is absent")
            << QByteArray("[{" + id + ",\"character\":\"*\",\"name\":\"S\",\"colorR\":null}]") << 1;
        QTest::newRow("missing name skips that record")
            << QByteArray("[{" + id + ",\"character\":\"*\",\"name\":\"S\"},{" + id + ",\"character\":\"+\"}]") << 1;
        QTest::newRow("string colour skips that record")
            << QByteArray("[{" + id + ",\"character\":\"*\",\"name\":\"S\",\"colorR\":\"1\"}]") << 0;
        // -1 stands for decode returning nothing. That differs from 0 in the row above, where the
        // array was readable but its only record was dropped.
        QTest::newRow("not an array") << QByteArray("{}") << -1;
    }
    void libraryDecodingSkipsBadRecords()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        const auto decoded = CustomBulletLibrary::decode(json);
        QCOMPARE(decoded ? int(decoded->bullets.size()) : -1, count);
    }

    void matchingNeedsTheSpaceAndKeepsLibraryOrder()
    {
        // The shorter bullet comes first in the library, yet ">> x" must not stop at it: after the
        // first ">" comes another ">" and not the space a marker needs.
        CustomBulletLibrary::shared().addBullet(bullet(QStringLiteral(">")));
        CustomBulletLibrary::shared().addBullet(bullet(QStringLiteral(">>")));
        QCOMPARE(CustomBulletLibrary::shared().matchingBullet(QStringLiteral(">> x"))->character, QStringLiteral(">>"));
        QCOMPARE(CustomBulletLibrary::shared().matchingBullet(QStringLiteral("> x"))->character, QStringLiteral(">"));
        // Canonically equivalent forms match: e + combining acute against é.
        CustomBulletLibrary::shared().addBullet(bullet(QStringLiteral("\u00E9")));
        QVERIFY(CustomBulletLibrary::shared().matchingBullet(QStringLiteral("e\u0301 x")));
    }
};

QUILLSTEAD_TEST_MAIN(ListMarkersTest)
#include "tst_ListMarkers.moc"
