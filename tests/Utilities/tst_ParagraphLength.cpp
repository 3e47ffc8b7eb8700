/*
 * Checks how text is cut into paragraphs of at most a given length, in three forms: break
 * positions for one paragraph, a plain string of several, and a QTextDocument edited in place.
 * Expected results are written as text with '|' at the breaks, and marked() turns that into
 * positions, so one table serves both string forms. The document test compares characters with
 * their formats before and after, then undoes the edits.
 */
#include "support/TestEnvironment.h"

#include "Utilities/Text/ParagraphLength.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// Counted in UTF-16 units, as QString counts. The rows below are written for 10, so changing it
// means rewriting them.
constexpr qsizetype limit = 10;

// A case written with '|' where the text must break.
struct Marked {
    QString text;
    QList<qsizetype> breaks;
};

// A mark is not stored, so a position counts the real characters before it: "abcdefghi |jklmn"
// gives a break at 10.
Marked marked(const QString &written)
{
    Marked result;
    for (const QChar c : written) {
        if (c == QLatin1Char('|'))
            result.breaks.append(result.text.size());
        else
            result.text.append(c);
    }
    return result;
}

// The document's text with its paragraphs joined again, each with its format.
QList<std::pair<QChar, QTextCharFormat>> characters(const QTextDocument &document)
{
    QList<std::pair<QChar, QTextCharFormat>> all;
    // Fragments do not contain the block separators. Splitting a paragraph therefore leaves this
    // list unchanged unless a character or its format is lost.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QChar c : it.fragment().text())
                all.append({c, it.fragment().charFormat()});
        }
    }
    return all;
}

} // namespace

class ParagraphLengthTest : public QObject {
    Q_OBJECT
private slots:
    void breaksWhereAWordMayWrap_data()
    {
        QTest::addColumn<QString>("written");
        QTest::newRow("short") << QStringLiteral("short");
        QTest::newRow("exactly the limit") << QStringLiteral("abcdefghij");
        QTest::newRow("no white space") << QStringLiteral("abcdefghij|klmnopqrst|uvw");
        // The first ten units are "one two th", whose last space is at 7, so the break is at 8.
        // Counting starts afresh there: "three four" breaks after its space, at 14, and the nine
        // units left fit.
        QTest::newRow("last white space before each mark") << QStringLiteral("one two |three |four five");
        QTest::newRow("white space just before the mark") << QStringLiteral("abcdefghi |jklmn");
        // The space counts as a place to break although only one character comes before it; the
        // ten letters then fill a piece of their own.
        QTest::newRow("only leading white space") << QStringLiteral(" |abcdefghij|klm");
        QTest::newRow("tab") << QStringLiteral("abc\t|defghijk");
        QTest::newRow("line separator") << QStringLiteral("abc\u2028|defghijk");
        // The no-break space at 4 is passed over, and the text is cut at the full ten units.
        QTest::newRow("no-break space holds") << QStringLiteral("abcd\u00a0efghi|jklmn");
        // The emoji takes units 9 and 10. A cut at 10 would split the pair, so the break moves
        // back to 9.
        QTest::newRow("surrogate pair at the mark") << QStringLiteral("abcdefghi|\U0001F600jk");
        QTest::newRow("combining mark at the mark") << QStringLiteral("abcdefghi|e\u0301xyz");
        // The combining mark belongs to the space before it, so a break after that space would
        // tear the cluster; the cut falls at 10.
        QTest::newRow("space that starts a cluster") << QStringLiteral("abc \u0301defgh|ijklm");
        // Two emoji and a joiner make one cluster of five units, from 8 to 12, which moves whole
        // to the next piece.
        QTest::newRow("joined emoji at the mark") << QStringLiteral("abcdefgh|\U0001F469\u200D\U0001F4BBxy");
    }

    void breaksWhereAWordMayWrap()
    {
        QFETCH(QString, written);
        const Marked expected = marked(written);
        QCOMPARE(ParagraphLength::breakPositions(expected.text, limit), expected.breaks);

        // Each paragraph of the plain form breaks the same way, and only those too long.
        const QString text = QStringLiteral("tiny\n") + expected.text + QStringLiteral("\r\nshort\u2029") + expected.text;
        QString broken = expected.text;
        // Going from the last break to the first keeps the earlier positions valid while newlines
        // are inserted.
        for (auto it = expected.breaks.crbegin(); it != expected.breaks.crend(); ++it)
            broken.insert(*it, QLatin1Char('\n'));
        QCOMPARE(ParagraphLength::bounded(text, limit),
                 QStringLiteral("tiny\n") + broken + QStringLiteral("\r\nshort\u2029") + broken);
    }

    void textThatFitsIsNotCopied()
    {
        const QString text = QStringLiteral("abcdefghij\n").repeated(3);
        // Equal data pointers show that the result shares the input's buffer. The terminators do
        // not count: each paragraph is exactly at the limit.
        QCOMPARE(ParagraphLength::bounded(text, limit).constData(), text.constData());
    }

    // The pieces keep every character with its format, the paragraph's format,
    // and a list item's indent without a second marker. Each call is one edit
    // (one undo step): breaks made one by one are quadratic in a long paragraph.
    void documentParagraphsKeepTheirFormats()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        // The format changes in the middle of "three", so one of the pieces has to carry two runs.
        cursor.insertText(QStringLiteral("one two thr"), bold);
        cursor.insertText(QStringLiteral("ee four five"), italic);
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("untouched paragraph"));
        cursor.insertBlock(QTextBlockFormat());
        QTextListFormat listFormat;
        listFormat.setStyle(QTextListFormat::ListDisc);
        listFormat.setIndent(2);
        cursor.createList(listFormat);
        cursor.insertText(QStringLiteral("listed words go"));
        const QList<std::pair<QChar, QTextCharFormat>> before = characters(document);
        const QString text = document.toPlainText();

        // Only the paragraphs in range break: the first and the list item.
        QCOMPARE(ParagraphLength::breakLongParagraphs(document, 5, 6, limit), 2);
        // The last block's position is read after the first call, because the breaks made there
        // have moved it.
        QCOMPARE(ParagraphLength::breakLongParagraphs(document, document.lastBlock().position(), INT_MAX, limit), 1);

        QCOMPARE(characters(document), before);
        QStringList paragraphs;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            paragraphs.append(block.text());
        QCOMPARE(paragraphs, QStringList({QStringLiteral("one two "), QStringLiteral("three "),
                                          QStringLiteral("four five"), QStringLiteral("untouched paragraph"),
                                          QStringLiteral("listed "), QStringLiteral("words go")}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(document.findBlockByNumber(i).blockFormat().alignment(), Qt::AlignHCenter);
        const QTextBlock item = document.findBlockByNumber(4);
        const QTextBlock continuation = item.next();
        QVERIFY(item.textList());
        QVERIFY(!continuation.textList());
        // The continuation has left the list, so the indent the list gave is now set on the block
        // itself.
        QCOMPARE(continuation.blockFormat().indent(), 2);

        // The latest call goes first: six blocks become five, and the second undo removes both
        // breaks of the first paragraph at once.
        document.undo();
        QCOMPARE(document.blockCount(), 5);
        document.undo();
        QCOMPARE(document.toPlainText(), text);
        QCOMPARE(document.blockCount(), 3);
    }
};

QUILLSTEAD_TEST_MAIN(ParagraphLengthTest)
#include "tst_ParagraphLength.moc"
