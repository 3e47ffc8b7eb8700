/*
 * Checks the search for stretches of text in which a line can't break and which are longer than a
 * given limit. One test looks at whole strings, the other at a change in a QTextDocument, where
 * the search must still find a stretch that lies only partly inside the change.
 */
#include "support/TestEnvironment.h"

#include "Utilities/Text/UnbreakableRuns.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr qsizetype limit = 10;

} // namespace

class UnbreakableRunsTest : public QObject {
    Q_OBJECT
private slots:
    void findsStretchesWhereNoLineMayBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holds");
        QTest::newRow("empty") << QString() << false;
        // A stretch as long as the limit is still allowed. It takes an eleventh character to
        // count.
        QTest::newRow("ten hex digits") << QStringLiteral("0123456789") << false;
        QTest::newRow("eleven hex digits") << QStringLiteral("0123456789a") << true;
        QTest::newRow("after words") << QStringLiteral("one two three 0123456789ab") << true;
        QTest::newRow("words") << QStringLiteral("one two three four five six seven") << false;
        QTest::newRow("a row of quote marks") << QString(11, QLatin1Char('>')) << true;
        // The no-break space joins both halves into one stretch of 11.
        QTest::newRow("no-break spaces hold") << QStringLiteral("abcde\u00a0fghij") << true;
        QTest::newRow("a slash lets a line break") << QStringLiteral("abcdefg/hijklmnop") << false;
        QTest::newRow("a hyphen lets a line break") << QStringLiteral("abcdefg-hijklmnop") << false;
        // The slash only ends the first stretch. The 13 letters after it are too long on their
        // own.
        QTest::newRow("too long after the slash") << QStringLiteral("abc/defghijklmnop") << true;
        QTest::newRow("ideographs break anywhere") << QStringLiteral("\u6f22\u5b57").repeated(20) << false;
        QTest::newRow("tabs") << QStringLiteral("abcdefgh\tabcdefgh\tabcdefgh") << false;
    }

    void findsStretchesWhereNoLineMayBreak()
    {
        QFETCH(QString, text);
        QFETCH(bool, holds);
        QCOMPARE(UnbreakableRuns::holdsLongRun(text, limit), holds);
    }

    // Only the paragraphs a change touches are read, and in them only what
    // lies within reach of it; a stretch that runs into the change is found
    // from either side.
    void aChangeIsReadWithinReach()
    {
        QTextDocument document;
        const QString stretch = QStringLiteral("0123456789abcdef");
        QTextCursor(&document).insertText(QStringLiteral("short words\n") + QStringLiteral("plain words here ")
                                          + stretch + QStringLiteral(" and more plain words\nend"));
        const int paragraph = document.findBlockByNumber(1).position();
        // "plain words here " is 17 characters long, so the stretch takes up the 16 positions from
        // here to at + 15.
        const int at = paragraph + 17;
        QVERIFY(!UnbreakableRuns::changeHoldsLongRun(document, 0, 5, limit));
        // This change ends 11 characters before the stretch, one more than the limit.
        QVERIFY(!UnbreakableRuns::changeHoldsLongRun(document, paragraph, 6, limit));
        // Touches only the first character of the stretch, so the rest must be found by reading on
        // to the right.
        QVERIFY(UnbreakableRuns::changeHoldsLongRun(document, at - 3, 4, limit));
        // An empty change, as a deletion leaves behind, just before the last character: most of
        // the stretch lies to its left.
        QVERIFY(UnbreakableRuns::changeHoldsLongRun(document, at + 15, 0, limit));
        // Starts 4 characters past the end of the stretch, with a space between them.
        QVERIFY(!UnbreakableRuns::changeHoldsLongRun(document, at + 20, 3, limit));
        // characterCount includes the final paragraph separator, so this range reaches past the
        // last cursor position and must still be accepted.
        QVERIFY(UnbreakableRuns::changeHoldsLongRun(document, 0, document.characterCount(), limit));
    }
};

QTEST_MAIN(UnbreakableRunsTest)
#include "tst_UnbreakableRuns.moc"
