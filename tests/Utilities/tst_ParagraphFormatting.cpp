/*
 * Checks the paragraph formatting helpers on small in-memory documents. The range, alignment and
 * background tests share the text built by fill(), so their numbers are character positions in it
 * and change with its wording. The setters are judged by the formats they leave in the blocks and
 * by a returned bool that tells whether anything changed. ParagraphMetrics is tested as a partial
 * update: members that are given overwrite, and unset ones let the source format through. The last
 * test goes one step further and measures laid-out lines, to see that tab stops really place the
 * text.
 */
#include "support/TestEnvironment.h"

#include "Utilities/Formatting/ParagraphFormatting.h"
#include "Utilities/Formatting/ParagraphStyleValues.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>

using namespace ParagraphFormatting;

class tst_ParagraphFormatting : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the slot with the _data suffix first, then its namesake once per row, so the
    // two names must stay paired.
    void effectiveRange_data();
    void effectiveRange();
    void alignmentCoversEveryTouchedParagraph();
    void backgroundOverLinesAndItsRemoval();
    void pageBreakReplacesSelection();
    void metricsSetOnlyWhatIsGiven();
    void tabStopsLineTextUpByTheirKind_data();
    void tabStopsLineTextUpByTheirKind();
};

namespace {

// "alpha beta" ¶ "gamma" U+2028 "delta" ¶ "omega"
void fill(QTextDocument &document)
{
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("alpha beta"));
    cursor.insertBlock();
    // U+2028 breaks the line but not the block, so the document has three blocks and four lines.
    // Block 1 holds both "gamma" and "delta".
    cursor.insertText(QStringLiteral("gamma") + QChar(0x2028) + QStringLiteral("delta"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("omega"));
}

} // namespace

void tst_ParagraphFormatting::effectiveRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<int>("expectedEnd");
    // Positions: "alpha beta"=0..9, ¶=10, "gamma"=11..15, U+2028=16, "delta"=17..21, ¶=22, "omega"=23..27.
    QTest::newRow("caret stays") << 3 << 3 << 3 << 3;
    // The range is half-open and takes in the terminator: the line's text ends at 9, its ¶ is at
    // 10, so the end is 11.
    QTest::newRow("inside one line") << 2 << 4 << 0 << 11;
    // Both ends widen on their own. 7 goes back to 0, and 13, inside "gamma", goes on past the
    // U+2028 at 16 to 17, not to the end of the paragraph.
    QTest::newRow("across paragraphs") << 7 << 13 << 0 << 17;
    QTest::newRow("soft break ends a line") << 18 << 19 << 17 << 23;
    // End 11 is exclusive, so the ¶ at 10 is the last character selected. The next line begins at
    // 11 but must not be drawn in.
    QTest::newRow("ends with its terminator selected") << 2 << 11 << 0 << 11;
    // With no ¶ to include, the range stops at 28, the position after the final "a".
    QTest::newRow("last line has no terminator") << 24 << 25 << 23 << 28;
}

void tst_ParagraphFormatting::effectiveRange()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, expectedStart);
    QFETCH(int, expectedEnd);
    QTextDocument document;
    fill(document);
    QCOMPARE(effectiveParagraphRange(&document, start, end), std::make_pair(expectedStart, expectedEnd));
}

void tst_ParagraphFormatting::alignmentCoversEveryTouchedParagraph()
{
    QTextDocument document;
    fill(document);
    // 7 lies in block 0 and 13 in block 1. Block 2 begins at 23 and must stay as it was.
    QVERIFY(setAlignment(&document, 7, 13, Qt::AlignHCenter));
    QCOMPARE(document.findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(document.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignHCenter);
    // alignment() reports left when nothing is set, so only hasProperty() can show that the block
    // was not touched.
    QVERIFY(!document.findBlockByNumber(2).blockFormat().hasProperty(QTextFormat::BlockAlignment));
    // A caret is the paragraph it stands in.
    QVERIFY(setAlignment(&document, 25, 25, Qt::AlignRight));
    QCOMPARE(document.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignRight);
    // Setting the value already there changes nothing, and the result says so.
    QVERIFY(!setAlignment(&document, 25, 25, Qt::AlignRight));
}

void tst_ParagraphFormatting::backgroundOverLinesAndItsRemoval()
{
    QTextDocument document;
    fill(document);
    // Positions 2 to 4 widen to 0 to 11, the whole first line with its ¶.
    const auto [start, end] = effectiveParagraphRange(&document, 2, 4);
    QVERIFY(setBackground(&document, start, end, QColor(Qt::yellow)));
    QTextCursor probe(&document);
    // charFormat() describes the character before the cursor. Position 10 therefore reads the last
    // letter of "beta", and position 12 below reads the "g" at 11, the first character outside the
    // range.
    probe.setPosition(10);
    QCOMPARE(probe.charFormat().background().color(), QColor(Qt::yellow));
    probe.setPosition(12);
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::BackgroundBrush));
    // An empty optional takes the property away instead of setting a colour, which is why the
    // check looks for a missing property.
    QVERIFY(setBackground(&document, start, end, std::nullopt));
    probe.setPosition(5);
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::BackgroundBrush));
    // A second removal finds no background left and reports no change.
    QVERIFY(!setBackground(&document, start, end, std::nullopt));
}

void tst_ParagraphFormatting::pageBreakReplacesSelection()
{
    QTextDocument document;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor(&document).insertText(QStringLiteral("keep cut tail"), bold);
    // Characters 5 to 8, "cut ", are replaced. "keep " keeps 0 to 4, then come a ¶ at 5, the form
    // feed at 6 and a ¶ at 7, so the returned position 8 is where "tail" begins.
    const int after = insertPageBreak(&document, 5, 9);
    QCOMPARE(after, 8);
    QCOMPARE(document.toPlainText(), QStringLiteral("keep \n\f\ntail"));
    const QTextBlock marker = document.findBlockByNumber(1);
    QCOMPARE(marker.text(), QStringLiteral("\f"));
    QCOMPARE(marker.blockFormat().alignment(), Qt::AlignHCenter);
    // The marker's tiny size is set on its own character and must not reach the text around it,
    // which is bold from the start.
    QCOMPARE(marker.begin().fragment().charFormat().fontPointSize(), 1.0);
    // No colour goes with the note: the marker draws nothing of its own.
    QVERIFY(!marker.begin().fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush));
    // The text after the break keeps its own paragraph and format.
    const QTextBlock rest = document.findBlockByNumber(2);
    QVERIFY(!rest.blockFormat().hasProperty(QTextFormat::BlockAlignment));
    QCOMPARE(rest.begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

void tst_ParagraphFormatting::metricsSetOnlyWhatIsGiven()
{
    QTextBlockFormat indented;
    // The first number is the first line's indent and the second that of the other lines, as the
    // checks below read them back.
    ParagraphStyleValues::setIndents(indented, 30, 10);
    indented.setTopMargin(5);

    ParagraphMetrics spacingOnly;
    spacingOnly.lineSpacing = 6;
    // applied() returns a changed copy, so the same source format serves again further down.
    const QTextBlockFormat spaced = spacingOnly.applied(indented);
    QCOMPARE(ParagraphStyleValues::lineSpacing(spaced), 6.0);
    QCOMPARE(ParagraphStyleValues::firstLineHeadIndent(spaced), 30.0);
    QCOMPARE(ParagraphStyleValues::headIndent(spaced), 10.0);
    QCOMPARE(spaced.topMargin(), 5.0);

    ParagraphMetrics all;
    all.headIndent = -12; // taken as posted
    all.tailIndent = -36;
    all.paragraphSpacingAfter = 9;
    all.defaultTabInterval = 40;
    all.hyphenationFactor = 0.3;
    all.keepsLinesTogether = true;
    all.keepWithNext = true;
    all.widowControl = true;
    const QTextBlockFormat set = all.applied(indented);
    QCOMPARE(ParagraphStyleValues::headIndent(set), -12.0);
    QCOMPARE(ParagraphStyleValues::firstLineHeadIndent(set), 30.0);
    QCOMPARE(ParagraphStyleValues::tailIndent(set), -36.0);
    QCOMPARE(set.bottomMargin(), 9.0);
    QCOMPARE(ParagraphStyleValues::defaultTabInterval(set), 40.0);
    // The factor comes back with float precision. 0.3f widened to double is about 0.30000001,
    // which would not compare equal to 0.3.
    QCOMPARE(ParagraphStyleValues::hyphenationFactor(set), double(0.3f));
    QVERIFY(ParagraphStyleValues::keepsLinesTogether(set));
    QVERIFY(ParagraphStyleValues::keepWithNext(set));
    QVERIFY(ParagraphStyleValues::widowControl(set));

    ParagraphMetrics off;
    // False is not the same as unset: it switches a flag off. keepsLinesTogether is left unset
    // here and so stays on.
    off.keepWithNext = false;
    off.widowControl = false;
    const QTextBlockFormat cleared = off.applied(set);
    QVERIFY(!ParagraphStyleValues::keepWithNext(cleared));
    QVERIFY(!ParagraphStyleValues::widowControl(cleared));
    QVERIFY(ParagraphStyleValues::keepsLinesTogether(cleared));

    // Tab stops come sorted and once each; a stop left where it was keeps its kind.
    QTextBlockFormat tabbed;
    tabbed.setTabPositions({QTextOption::Tab(72, QTextOption::RightTab), QTextOption::Tab(144, QTextOption::LeftTab)});
    ParagraphMetrics tabs;
    // 200 is given twice and out of order. The result holds 72, still a right tab from the source,
    // and a single 200 as a left tab; the source's 144 goes because the list replaces the old
    // stops.
    tabs.tabStops = QList<TabStop>{{200, {}}, {72, {}}, {200, {}}};
    const QList<QTextOption::Tab> moved = tabs.applied(tabbed).tabPositions();
    QCOMPARE(moved, (QList<QTextOption::Tab>{QTextOption::Tab(72, QTextOption::RightTab),
                                             QTextOption::Tab(200, QTextOption::LeftTab)}));
    // A stop given with its kind takes it; a decimal stop lines up on the locale's decimal point.
    const QLocale locale;
    // The delimiter is taken from the default locale, a process-wide setting, so the one saved
    // above is put back after the checks.
    QLocale::setDefault(QLocale(QLocale::German));
    // Here the kind is given, so 72 turns from right to centre and 144 from left to decimal.
    tabs.tabStops = QList<TabStop>{{144, QTextOption::DelimiterTab}, {72, QTextOption::CenterTab}};
    QCOMPARE(tabs.applied(tabbed).tabPositions(),
             (QList<QTextOption::Tab>{QTextOption::Tab(72, QTextOption::CenterTab),
                                      QTextOption::Tab(144, QTextOption::DelimiterTab, QLatin1Char(','))}));
    QLocale::setDefault(QLocale::c());
    QCOMPARE(ParagraphStyleValues::tabStop(10, QTextOption::DelimiterTab).delimiter, QLatin1Char('.'));
    QLocale::setDefault(locale);
    for (const QTextOption::TabType type :
         {QTextOption::LeftTab, QTextOption::CenterTab, QTextOption::RightTab, QTextOption::DelimiterTab})
        QCOMPARE(tabTypeNamed(tabTypeName(type)), std::optional(type));
    // Names must match exactly; a capitalised one gives no type.
    QCOMPARE(tabTypeNamed(QStringLiteral("Right")), std::nullopt);
    // An empty list is a value too: it clears the stops, whereas an unset one would keep them.
    tabs.tabStops = QList<TabStop>{};
    QVERIFY(tabs.applied(tabbed).tabPositions().isEmpty());
}

// Laid out, the text after a tab lines up on the stop as its kind says: its
// start, end, middle or decimal point at 100 points, whatever its width.
void tst_ParagraphFormatting::tabStopsLineTextUpByTheirKind_data()
{
    // The three numbers are weights for the measured x of the text's start, its end and its
    // decimal point. Centre uses 0.5 and 0.5, which gives the midpoint.
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("point");
    QTest::newRow("left") << int(QTextOption::LeftTab) << 1.0 << 0.0 << 0.0;
    QTest::newRow("right") << int(QTextOption::RightTab) << 0.0 << 1.0 << 0.0;
    QTest::newRow("center") << int(QTextOption::CenterTab) << 0.5 << 0.5 << 0.0;
    QTest::newRow("decimal") << int(QTextOption::DelimiterTab) << 0.0 << 0.0 << 1.0;
}

void tst_ParagraphFormatting::tabStopsLineTextUpByTheirKind()
{
    QFETCH(int, type);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, point);
    QTextDocument document;
    // Without a margin, x in the line and the tab position count from the same edge.
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    // The newline starts a second paragraph. The two numbers differ in width and in digits before
    // the point, so a wrong kind of alignment cannot pass by chance in both.
    cursor.insertText(QStringLiteral("\t12.5\n\t1234.75"));
    ParagraphMetrics metrics;
    metrics.tabStops = QList<TabStop>{{100, QTextOption::TabType(type)}};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        QTextCursor(block).setBlockFormat(metrics.applied(block.blockFormat()));
    document.setTextWidth(400);
    // Layout is lazy; asking for the size finishes it, so that the lines read below exist.
    document.documentLayout()->documentSize();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLine line = block.layout()->lineAt(0);
        const double left = line.cursorToX(1);
        // length() counts the block's separator as well. For "\t12.5" it is 6, so the text ends at
        // cursor position 5, while position 1 is just after the tab.
        const double right = line.cursorToX(block.length() - 1);
        const double decimal = line.cursorToX(block.text().indexOf(QLatin1Char('.')));
        const double at = start * left + end * right + point * decimal;
        QVERIFY2(std::abs(at - 100) <= 1, qPrintable(QStringLiteral("%1: %2").arg(block.text()).arg(at)));
    }
}

QUILLSTEAD_TEST_MAIN(tst_ParagraphFormatting)
#include "tst_ParagraphFormatting.moc"
