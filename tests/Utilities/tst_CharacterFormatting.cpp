/*
 * Checks the functions that toggle styles, set fonts, change case and find words over a range of a
 * QTextDocument. Each test builds its own document from runs with different formats, passes a
 * start and an end position, and reads single characters back through formatAt. The end position
 * is exclusive. Some tests make two edits in a row on one document, so the later checks depend on
 * what the earlier edit stored.
 */
#include "support/TestEnvironment.h"

#include "Utilities/Formatting/CharacterFormatting.h"
#include "Utilities/Formatting/TextRuns.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>

using namespace CharacterFormatting;

// A slot ending in _data fills the table for the slot named without that ending, so the two names
// have to change together.
class tst_CharacterFormatting : public QObject {
    Q_OBJECT

private slots:
    void boldInvertsEachRunOnItsOwn();
    void italicUsesTheBaseFontForUnformattedRuns();
    void underlineAndStrikethroughToggleRunByRun_data();
    void underlineAndStrikethroughToggleRunByRun();
    void emptyParagraphInsideSelectionTakesTheChange();
    void fontKeepsTraitsAndFallsBackForMissingFamilies();
    void systemFamilyGivesTheSystemFontWithTraits();
    void caseChangesKeepRunFormats_data();
    void caseChangesKeepRunFormats();
    void wordRangeForCaret_data();
    void wordRangeForCaret();
};

namespace {

// Only the weight is stored, so text in this format still takes its family, size and slant from
// the document's font.
QTextCharFormat boldFormat()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

// "plain" + bold "BOLD" + "tail".
void fillMixed(QTextDocument &document)
{
    QTextCursor cursor(&document);
    // The runs cover positions 0 to 4, 5 to 8 and 9 to 12; the tests count on these numbers.
    cursor.insertText(QStringLiteral("plain"), QTextCharFormat());
    cursor.insertText(QStringLiteral("BOLD"), boldFormat());
    // The empty format is passed on purpose: without one, insertText would go on with the cursor's
    // current format and the tail would be bold too.
    cursor.insertText(QStringLiteral("tail"), QTextCharFormat());
}

// Returns the format of the character at a zero-based position, which must be a real character and
// not the end of the document.
QTextCharFormat formatAt(const QTextDocument &document, int position)
{
    // QTextCursor wants a mutable document even for reading. The cast holds only as long as
    // nothing here edits through the cursor.
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    // charFormat describes the character before the cursor, so the cursor goes one further: to
    // read character 6 it stands at 7.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

void tst_CharacterFormatting::boldInvertsEachRunOnItsOwn()
{
    QTextDocument document;
    fillMixed(document);
    const QFont base = document.defaultFont();
    // The range takes in "ain", all of "BOLD" and "ta". Character 10 is the last one changed and
    // 11 the first one left alone.
    QVERIFY(toggleTrait(&document, 2, 11, FontTrait::bold, base));
    QCOMPARE(formatAt(document, 0).fontWeight(), QFont::Normal); // outside the range
    // Looking normal is not enough outside the range: a stored normal weight would mean that the
    // toggle had written there.
    QVERIFY(!formatAt(document, 0).hasProperty(QTextFormat::FontWeight));
    QCOMPARE(formatAt(document, 2).fontWeight(), QFont::Bold);
    QCOMPARE(formatAt(document, 6).fontWeight(), QFont::Normal);
    QCOMPARE(formatAt(document, 10).fontWeight(), QFont::Bold);
    QCOMPARE(formatAt(document, 11).fontWeight(), QFont::Normal);
    QCOMPARE(document.toPlainText(), QStringLiteral("plainBOLDtail"));
}

void tst_CharacterFormatting::italicUsesTheBaseFontForUnformattedRuns()
{
    QTextDocument document;
    QTextCursor(&document).insertText(QStringLiteral("words"));
    QFont italicBase = document.defaultFont();
    italicBase.setItalic(true);
    // The view's font is italic, so an unformatted run counts as italic and loses it.
    QVERIFY(toggleTrait(&document, 0, 5, FontTrait::italic, italicBase));
    QCOMPARE(formatAt(document, 0).fontItalic(), false);
    // The false has to be stored explicitly. Without the property the run would fall back to the
    // italic base font and look unchanged.
    QVERIFY(formatAt(document, 0).hasProperty(QTextFormat::FontItalic));
    // This time the run has its own stored value, which wins over the base font: false turns into
    // true.
    QVERIFY(toggleTrait(&document, 0, 5, FontTrait::italic, italicBase));
    QCOMPARE(formatAt(document, 0).fontItalic(), true);
}

void tst_CharacterFormatting::underlineAndStrikethroughToggleRunByRun_data()
{
    QTest::addColumn<int>("storedUnderline"); // -1: not stored
    QTest::addColumn<int>("expectedUnderline");
    QTest::newRow("absent becomes single") << -1 << int(QTextCharFormat::SingleUnderline);
    QTest::newRow("none becomes single") << int(QTextCharFormat::NoUnderline) << int(QTextCharFormat::SingleUnderline);
    QTest::newRow("single becomes none") << int(QTextCharFormat::SingleUnderline) << int(QTextCharFormat::NoUnderline);
    // Any line that is not "none" has to count as underlined here, so the toggle removes the
    // dashes instead of swapping them for a single line.
    QTest::newRow("dashed becomes none, not single") << int(QTextCharFormat::DashUnderline)
                                                     << int(QTextCharFormat::NoUnderline);
}

void tst_CharacterFormatting::underlineAndStrikethroughToggleRunByRun()
{
    QFETCH(int, storedUnderline);
    QFETCH(int, expectedUnderline);
    QTextDocument document;
    QTextCharFormat format;
    // For -1 the property stays unset. That differs from NoUnderline, which is 0 and does get
    // stored.
    if (storedUnderline >= 0)
        format.setUnderlineStyle(QTextCharFormat::UnderlineStyle(storedUnderline));
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("abc"), format);
    cursor.insertText(QStringLiteral("def"), struck);

    QVERIFY(toggleUnderline(&document, 0, 3));
    QCOMPARE(int(formatAt(document, 0).underlineStyle()), expectedUnderline);
    // The style must be present even when the toggle ends in no underline, so that the run's own
    // value decides.
    QVERIFY(formatAt(document, 0).hasProperty(QTextFormat::TextUnderlineStyle));

    // The range spans both runs, and each flips by its own state: "abc" gains the line while "def"
    // loses it. A toggle that chose one state for the whole range would fail one of the next two
    // checks.
    QVERIFY(toggleStrikethrough(&document, 0, 6));
    QCOMPARE(formatAt(document, 0).fontStrikeOut(), true);
    QCOMPARE(formatAt(document, 3).fontStrikeOut(), false);
    QVERIFY(formatAt(document, 3).hasProperty(QTextFormat::FontStrikeOut));
}

void tst_CharacterFormatting::emptyParagraphInsideSelectionTakesTheChange()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("one"));
    // Two breaks in a row leave block 1 empty between "one" and "three".
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("three"));
    // characterCount includes the separator that ends the last paragraph. Here it is 11, so the
    // range runs from 0 to 10 and stops after "three".
    QVERIFY(toggleTrait(&document, 0, document.characterCount() - 1, FontTrait::bold, document.defaultFont()));
    // An empty paragraph has no characters to carry the weight, so it is looked up in the block's
    // own character format, which text typed there later picks up.
    QCOMPARE(document.findBlockByNumber(1).charFormat().fontWeight(), QFont::Bold);
}

void tst_CharacterFormatting::fontKeepsTraitsAndFallsBackForMissingFamilies()
{
    const QString serif = QStringLiteral("DejaVu Serif");
    // Without the installed font Qt would substitute another, and the family comparisons below
    // would say nothing.
    if (!QFontDatabase::hasFamily(serif))
        QSKIP("needs the DejaVu fonts that scripts/setup installs");
    QTextDocument document;
    QTextCharFormat boldItalic = boldFormat();
    boldItalic.setFontItalic(true);
    boldItalic.setFontFamilies({QStringLiteral("DejaVu Sans Mono")});
    boldItalic.setFontPointSize(11);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("DejaVu Sans")});
    plain.setFontPointSize(13);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("mono"), boldItalic);
    cursor.insertText(QStringLiteral("sans"), plain);

    // Both runs are four characters long, so 0 to 8 covers them and positions 0 and 4 are their
    // first characters.
    QVERIFY(applyFont(&document, 0, 8, serif, 18, document.defaultFont()));
    for (int position : {0, 4}) {
        const QFont font = resolvedFont(formatAt(document, position), document.defaultFont());
        QCOMPARE(font.family(), serif);
        QCOMPARE(font.pointSizeF(), 18.0);
    }
    // Only family and size were replaced; each run keeps its own weight and slant.
    QCOMPARE(formatAt(document, 0).fontWeight(), QFont::Bold);
    QCOMPARE(formatAt(document, 0).fontItalic(), true);
    QCOMPARE(formatAt(document, 4).fontWeight(), QFont::Normal);

    // A family that is not installed keeps each run's own family; the size still applies.
    QVERIFY(applyFont(&document, 0, 8, QStringLiteral("No Such Family Here"), 9, document.defaultFont()));
    // The family to keep is the serif stored by the first applyFont, not the sans the run was
    // inserted with.
    QCOMPARE(resolvedFont(formatAt(document, 4), document.defaultFont()).family(), serif);
    QCOMPARE(formatAt(document, 4).fontPointSize(), 9.0);
}

void tst_CharacterFormatting::systemFamilyGivesTheSystemFontWithTraits()
{
    QFont font(QStringLiteral("DejaVu Serif"), 12);
    font.setBold(true);
    font.setItalic(true);
    // The dotted name belongs to Apple's system font and is not looked up as a family. The
    // expected value is asked from QFontDatabase, so the check does not depend on one platform's
    // font name.
    const QFont converted = convertedFont(font, QStringLiteral(".AppleSystemUIFont"), 20);
    QCOMPARE(converted.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QCOMPARE(converted.pointSizeF(), 20.0);
    QVERIFY(converted.bold());
    QVERIFY(converted.italic());
    // The same conversion from a font that is not bold must not add the weight.
    QVERIFY(!convertedFont(QFont(QStringLiteral("DejaVu Serif"), 12), QStringLiteral(".AppleSystemUIFont"), 20).bold());
}

void tst_CharacterFormatting::caseChangesKeepRunFormats_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper") << int(CaseChange::uppercase) << QStringLiteral("hello WORLD-WIDE straße");
    QTest::newRow("lower") << int(CaseChange::lowercase) << QStringLiteral("hello world-wide straße");
    // Capitalizing also lowers the remaining letters, and the hyphen starts a new word:
    // "woRLD-wIDE" becomes "World-Wide".
    QTest::newRow("capitalize") << int(CaseChange::capitalize) << QStringLiteral("hello World-Wide straße");
}

void tst_CharacterFormatting::caseChangesKeepRunFormats()
{
    QFETCH(int, change);
    QFETCH(QString, expected);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("hello "));
    cursor.insertText(QStringLiteral("woRLD"), boldFormat());
    cursor.insertText(QStringLiteral("-wIDE straße"), QTextCharFormat());
    // The range holds "woRLD-wIDE" across the bold and the plain run, and stops before the space
    // at 16. The result is the length of the changed text, here still 10.
    const int length = changeCase(&document, 6, 16, CaseChange(change));
    QCOMPARE(length, 10);
    QCOMPARE(document.toPlainText(), expected);
    // The format border must stay between 10 and 11; replacing the whole range as one piece of
    // text would spread a single format over it.
    QCOMPARE(formatAt(document, 6).fontWeight(), QFont::Bold);
    QCOMPARE(formatAt(document, 11).fontWeight(), QFont::Normal);

    // A mapping that changes the length reports the new length.
    if (CaseChange(change) == CaseChange::uppercase) {
        // ß has no single uppercase letter in this mapping and becomes SS, so the six characters
        // from 17 to 23 turn into seven. A caller that keeps the selection has to use the returned
        // length.
        QCOMPARE(changeCase(&document, 17, 23, CaseChange::uppercase), 7);
        QVERIFY(document.toPlainText().endsWith(QStringLiteral("STRASSE")));
    }
}

void tst_CharacterFormatting::wordRangeForCaret_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // "one  two"
    QTest::newRow("inside") << 1 << 0 << 3;
    // The words cover 0 to 3 and 5 to 8. A caret at 3 touches the end of "one" and still belongs
    // to it.
    QTest::newRow("at the end of a word") << 3 << 0 << 3;
    // Position 4 lies between the two spaces and touches neither word, so the search goes forward.
    QTest::newRow("between words takes the next") << 4 << 5 << 8;
    QTest::newRow("at the start") << 5 << 5 << 8;
    QTest::newRow("document end") << 8 << 5 << 8;
}

void tst_CharacterFormatting::wordRangeForCaret()
{
    QFETCH(int, position);
    QFETCH(int, from);
    QFETCH(int, to);
    QTextDocument document;
    QTextCursor(&document).insertText(QStringLiteral("one  two"));
    QCOMPARE(wordRange(&document, position), std::make_pair(from, to));
}

QUILLSTEAD_TEST_MAIN(tst_CharacterFormatting)
#include "tst_CharacterFormatting.moc"
