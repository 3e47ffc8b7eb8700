/*
 * Checks how documents survive RTF writing and reading. The round-trip tests build a
 * QTextDocument, pass it through RtfWriter and RtfDocumentReader with roundTrip(), then compare
 * the result with the source. Structure is compared as the one-line text that dump() makes of
 * frames, tables and blocks; character formats are fetched with formatAt(). Other tests feed
 * hand-written RTF straight to the reader, to pin down clamped metrics, pictures, fields, lists
 * and broken input. The data-driven tests take their rows from the matching _data() slot, and no
 * document is shared between tests.
 */
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/RichText/BinderRTF.h"
#include "Utilities/Formatting/ListMarkerRecognizer.h"
#include "Utilities/Formatting/ParagraphStyleValues.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/Images/PictureIntake.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"
#include "Utilities/Text/TextMetricLimits.h"

#include <QAbstractTextDocumentLayout>

#include <QBuffer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>

namespace {

// One line per structural element, so a failed comparison shows where the
// documents part ways.
QString dump(QTextFrame *frame);

// A real QTextList shows up in the dump, while the editor's own lists are plain paragraphs with a
// marker in their text. A reader that produced a QTextList for one of those would therefore fail
// the comparison.
QString dumpBlock(const QTextBlock &block)
{
    // The block's text goes in last and the list part is built from its own literal, so a "%2" in
    // the text is never taken for a placeholder.
    QString line = QStringLiteral("P[%1]").arg(block.text());
    if (QTextList *list = block.textList())
        line += QStringLiteral(" list(style %1, indent %2)").arg(int(list->format().style())).arg(list->format().indent());
    return line;
}

// Walks the direct children of a frame or cell and calls dump() for nested frames, which calls
// back here; hence the forward declaration of dump(). An empty paragraph still gives "P[]", so
// stray or lost paragraphs around tables are noticed.
QString dumpChildren(QTextFrame::iterator it)
{
    QStringList lines;
    for (; !it.atEnd(); ++it)
        lines << (it.currentFrame() ? dump(it.currentFrame()) : dumpBlock(it.currentBlock()));
    return lines.join(QStringLiteral(" / "));
}

// Renders a table as "T<rows>x<columns>{...}" and any other frame as just its children. A nested
// table appears inside the text of its cell.
QString dump(QTextFrame *frame)
{
    QTextTable *table = qobject_cast<QTextTable *>(frame);
    if (!table)
        return dumpChildren(frame->begin());
    QStringList cells;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt() returns the same merged cell for each position it covers. Listing it just
            // at its origin gives one entry with its spans: a cell merged over (0,0) and (0,1)
            // appears once as "(0,0 1x2: ...)", and (0,1) adds nothing.
            if (cell.row() == r && cell.column() == c)
                cells << QStringLiteral("(%1,%2 %3x%4: %5)").arg(r).arg(c).arg(cell.rowSpan()).arg(cell.columnSpan())
                             .arg(dumpChildren(cell.begin()));
        }
    }
    return QStringLiteral("T%1x%2{%3}").arg(table->rows()).arg(table->columns()).arg(cells.join(u' '));
}

// Returns null when the reader rejects what the writer produced, so callers check the result
// before using it. The RTF is printed in that case, as the test itself no longer has it. An
// invalid writtenBackground, the default, means that no page colour is written; background, if
// given, receives the colour that was read.
std::unique_ptr<QTextDocument> roundTrip(const QTextDocument &document, QColor *background = nullptr,
                                         const QColor &writtenBackground = QColor())
{
    const QByteArray rtf = RtfWriter::write(document, writtenBackground);
    auto read = RtfDocumentReader::read(rtf, background);
    if (!read)
        qWarning("unreadable: %s", rtf.constData());
    return read;
}

QByteArray pngBytes(int width, int height)
{
    return TestImages::encoded(QSize(width, height), Qt::red);
}

// Gives the format of the character at position. QTextCursor::charFormat() describes the character
// before the cursor, hence the step to position + 1. The const_cast is needed because a cursor
// takes a mutable document, though nothing is changed here.
QTextCharFormat formatAt(const QTextDocument &document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

enum class CharCase { Bold, Italic, Underline, Strike, Family, Size, Foreground, Background, Super, Sub, Link };
enum class BlockCase { Center, Right, Justify, LeftMargin, RightMargin, TextIndent, Top, Bottom, Proportional, Fixed, Minimum, TabStops };

} // namespace

// The macro specialises a template in the global namespace, so it has to stand outside the
// anonymous one. Without it the enums could not be stored in the QVariant-based columns that
// addColumn() and QFETCH use.
Q_DECLARE_METATYPE(CharCase)
Q_DECLARE_METATYPE(BlockCase)

class RtfDocumentTest : public QObject {
    Q_OBJECT
private slots:
    // Pairs each attribute with the QTextFormat property that carries it, so one test body can
    // compare them generically. Superscript and subscript share a property and differ just in its
    // value.
    void characterAttributesRoundTrip_data()
    {
        QTest::addColumn<CharCase>("which");
        QTest::addColumn<int>("property");
        QTest::newRow("bold") << CharCase::Bold << int(QTextFormat::FontWeight);
        QTest::newRow("italic") << CharCase::Italic << int(QTextFormat::FontItalic);
        QTest::newRow("underline") << CharCase::Underline << int(QTextFormat::TextUnderlineStyle);
        QTest::newRow("strike") << CharCase::Strike << int(QTextFormat::FontStrikeOut);
        QTest::newRow("family") << CharCase::Family << int(QTextFormat::FontFamilies);
        QTest::newRow("size") << CharCase::Size << int(QTextFormat::FontPointSize);
        QTest::newRow("foreground") << CharCase::Foreground << int(QTextFormat::ForegroundBrush);
        QTest::newRow("background") << CharCase::Background << int(QTextFormat::BackgroundBrush);
        QTest::newRow("superscript") << CharCase::Super << int(QTextFormat::TextVerticalAlignment);
        QTest::newRow("subscript") << CharCase::Sub << int(QTextFormat::TextVerticalAlignment);
        QTest::newRow("link") << CharCase::Link << int(QTextFormat::AnchorHref);
    }
    void characterAttributesRoundTrip()
    {
        QFETCH(CharCase, which);
        QFETCH(int, property);
        QTextCharFormat format;
        switch (which) {
        case CharCase::Bold: format.setFontWeight(QFont::Bold); break;
        case CharCase::Italic: format.setFontItalic(true); break;
        case CharCase::Underline: format.setFontUnderline(true); break;
        case CharCase::Strike: format.setFontStrikeOut(true); break;
        case CharCase::Family: format.setFontFamilies({QStringLiteral("Noto Serif CJK JP")}); break;
        // A half point is as fine as RTF font sizes go: 17.5 points becomes \fs35 and comes back
        // exactly.
        case CharCase::Size: format.setFontPointSize(17.5); break;
        case CharCase::Foreground: format.setForeground(QColor(204, 0, 51)); break;
        case CharCase::Background: format.setBackground(QColor(255, 240, 10)); break;
        case CharCase::Super: format.setVerticalAlignment(QTextCharFormat::AlignSuperScript); break;
        case CharCase::Sub: format.setVerticalAlignment(QTextCharFormat::AlignSubScript); break;
        case CharCase::Link:
            format.setAnchor(true);
            format.setAnchorHref(QStringLiteral("quillstead://note/6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
            break;
        }
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("plain "));
        cursor.insertText(QStringLiteral("styled"), format);
        // The explicit empty format ends the styling; inserting without one would continue the
        // format of the preceding text.
        cursor.insertText(QStringLiteral(" plain"), QTextCharFormat());

        auto read = roundTrip(document);
        QVERIFY(read);
        QCOMPARE(read->toPlainText(), document.toPlainText());
        // In "plain styled plain" the styled run covers positions 6 to 11, so 8 lies inside it,
        // while 1 and 14 fall in the plain runs before and after.
        QCOMPARE(formatAt(*read, 8).property(property), formatAt(document, 8).property(property));
        // Asks for the property to be absent, not merely to have a default value. A reader that
        // spelled out, say, a normal weight on plain text would fail here.
        QVERIFY(!formatAt(*read, 1).hasProperty(property));
        QVERIFY(!formatAt(*read, 14).hasProperty(property));
        // The property column covers just the address of a link, so the anchor flag needs a check
        // of its own.
        if (which == CharCase::Link)
            QVERIFY(formatAt(*read, 8).isAnchor());
    }

    void paragraphAttributesRoundTrip_data()
    {
        QTest::addColumn<BlockCase>("which");
        QTest::newRow("center") << BlockCase::Center;
        QTest::newRow("right") << BlockCase::Right;
        QTest::newRow("justify") << BlockCase::Justify;
        QTest::newRow("left margin") << BlockCase::LeftMargin;
        QTest::newRow("right margin") << BlockCase::RightMargin;
        QTest::newRow("hanging indent") << BlockCase::TextIndent;
        QTest::newRow("space before") << BlockCase::Top;
        QTest::newRow("space after") << BlockCase::Bottom;
        QTest::newRow("proportional line height") << BlockCase::Proportional;
        QTest::newRow("fixed line height") << BlockCase::Fixed;
        QTest::newRow("minimum line height") << BlockCase::Minimum;
        QTest::newRow("tab stops") << BlockCase::TabStops;
    }
    void paragraphAttributesRoundTrip()
    {
        QFETCH(BlockCase, which);
        QTextBlockFormat format;
        switch (which) {
        case BlockCase::Center: format.setAlignment(Qt::AlignHCenter); break;
        case BlockCase::Right: format.setAlignment(Qt::AlignRight); break;
        case BlockCase::Justify: format.setAlignment(Qt::AlignJustify); break;
        case BlockCase::LeftMargin: format.setLeftMargin(36); break;
        // RTF measures paragraphs in twips, twentieths of a point. Values such as 18.5 (370 twips)
        // and 144.5 (2890 twips) are whole twips, so they can be compared for equality after the
        // round trip.
        case BlockCase::RightMargin: format.setRightMargin(18.5); break;
        // A negative first-line indent makes a hanging paragraph and needs a signed RTF parameter.
        case BlockCase::TextIndent: format.setTextIndent(-12); break;
        case BlockCase::Top: format.setTopMargin(6); break;
        case BlockCase::Bottom: format.setBottomMargin(10); break;
        case BlockCase::Proportional: format.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
        case BlockCase::Fixed: format.setLineHeight(20, QTextBlockFormat::FixedHeight); break;
        case BlockCase::Minimum: format.setLineHeight(14, QTextBlockFormat::MinimumHeight); break;
        case BlockCase::TabStops:
            // Mixes the tab kinds in ascending order. The comparison below covers position, type
            // and delimiter of each stop, so a kind lost on the way shows even when the position
            // is right.
            format.setTabPositions({QTextOption::Tab(36, QTextOption::LeftTab), QTextOption::Tab(144.5, QTextOption::LeftTab),
                                    QTextOption::Tab(200, QTextOption::CenterTab),
                                    ParagraphStyleValues::tabStop(250, QTextOption::DelimiterTab),
                                    QTextOption::Tab(300, QTextOption::RightTab)});
            break;
        }
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("first"));
        cursor.insertBlock(format);
        cursor.insertText(QStringLiteral("second"));
        // A fresh block format keeps the third paragraph from inheriting the one under test.
        // Paragraph properties in RTF stay in force until they are reset, so this paragraph shows
        // whether writer and reader end them.
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("third"));

        auto read = roundTrip(document);
        QVERIFY(read);
        QCOMPARE(read->blockCount(), 3);
        // Compares the full set of metrics in each row, not just the one set by it, so a property
        // that leaks into another is caught too.
        const QTextBlockFormat written = document.findBlockByNumber(1).blockFormat();
        const QTextBlockFormat back = read->findBlockByNumber(1).blockFormat();
        QCOMPARE(back.alignment(), written.alignment());
        QCOMPARE(back.leftMargin(), written.leftMargin());
        QCOMPARE(back.rightMargin(), written.rightMargin());
        QCOMPARE(back.textIndent(), written.textIndent());
        QCOMPARE(back.topMargin(), written.topMargin());
        QCOMPARE(back.bottomMargin(), written.bottomMargin());
        QCOMPARE(back.lineHeightType(), written.lineHeightType());
        QCOMPARE(back.lineHeight(), written.lineHeight());
        QCOMPARE(back.tabPositions(), written.tabPositions());
        QVERIFY(read->findBlockByNumber(2).blockFormat().tabPositions().isEmpty());
        QCOMPARE(read->findBlockByNumber(2).blockFormat().alignment(), Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(read->findBlockByNumber(2).blockFormat().lineHeightType(), int(QTextBlockFormat::SingleHeight));
    }

    // Outside RTF gets the metrics the app's own controls can set, whatever
    // its parameters say (and without overflowing on the way).
    void metricsAreHeldToTheirRanges_data()
    {
        QTest::addColumn<QByteArray>("controls");
        QTest::addColumn<int>("property");
        QTest::addColumn<double>("expected");
        const int height = QTextFormat::LineHeight;
        QTest::newRow("least line height") << QByteArray("\\sl2147483647") << height << TextMetricLimits::maximumLineHeight;
        // A negative \sl means an exact height of that absolute value, and the absolute value of
        // -2147483648 does not fit in an int.
        QTest::newRow("exact line height") << QByteArray("\\sl-2147483648") << height << TextMetricLimits::maximumLineHeight;
        QTest::newRow("multiple") << QByteArray("\\sl2147483647\\slmult1") << height << TextMetricLimits::maximumProportionalLineHeight;
        QTest::newRow("left indent") << QByteArray("\\li2147483647") << int(QTextFormat::BlockLeftMargin) << TextMetricLimits::maximumHeadIndent;
        QTest::newRow("negative left indent") << QByteArray("\\li-400") << int(QTextFormat::BlockLeftMargin) << 0.0;
        QTest::newRow("right indent") << QByteArray("\\ri2147483647") << int(QTextFormat::BlockRightMargin) << TextMetricLimits::maximumTailIndent;
        // The limit applies to the first line's distance from the page margin, while TextIndent is
        // relative to the left margin. \li2400 is 120 points, so the smallest allowed TextIndent
        // is the limit minus 120.
        QTest::newRow("first line") << QByteArray("\\li2400\\fi-2147483648") << int(QTextFormat::TextIndent)
                                    << TextMetricLimits::minimumFirstLineHeadIndent - 120;
        QTest::newRow("space before") << QByteArray("\\sb2147483647") << int(QTextFormat::BlockTopMargin) << TextMetricLimits::maximumParagraphSpacing;
        QTest::newRow("space after") << QByteArray("\\sa-20") << int(QTextFormat::BlockBottomMargin) << 0.0;
        // \fs counts half points, so \fs99999 asks for 49999.5 points and \fs1 for 0.5; they are
        // held to the upper and lower limit.
        QTest::newRow("font size") << QByteArray("\\fs99999") << int(QTextFormat::FontPointSize) << TextMetricLimits::maximumFontSize;
        QTest::newRow("smallest font size") << QByteArray("\\fs1") << int(QTextFormat::FontPointSize) << TextMetricLimits::minimumFontSize;
    }
    void metricsAreHeldToTheirRanges()
    {
        QFETCH(QByteArray, controls);
        QFETCH(int, property);
        QFETCH(double, expected);
        // The space after the controls ends the last control word, so "text" is not read as part
        // of it.
        auto document = RtfDocumentReader::read("{\\rtf1\\ansi\\pard" + controls + " text\\par}");
        QVERIFY(document);
        const QTextBlock block = document->begin();
        // Font size is a character property and is taken from the first fragment; the other rows
        // read the block format.
        const QTextFormat format =
            property == QTextFormat::FontPointSize ? QTextFormat(block.begin().fragment().charFormat()) : block.blockFormat();
        QCOMPARE(format.doubleProperty(property), expected);
    }

    void hostileTablesLayOutAtOnce()
    {
        // A line of 1.07e8 points before a table once sent Qt's layout into a
        // loop, and cell edges at the ends of the int range overflowed.
        auto document = RtfDocumentReader::read("{\\rtf1\\ansi \\pard\\sl2147483647 text\\par "
                                                "\\trowd\\cellx-2147483648\\cellx2147483647 a\\cell b\\cell\\row}");
        QVERIFY(document);
        // value(0) gives null when there is no child frame, so a missing table fails the next
        // check and does not crash the test.
        auto *table = qobject_cast<QTextTable *>(document->rootFrame()->childFrames().value(0));
        QVERIFY(table);
        // The distance between the two cell edges is 4294967295 twips, more than an int holds.
        // Each column must still come out with a positive, bounded width.
        for (const QTextLength &width : table->format().columnWidthConstraints())
            QVERIFY(width.rawValue() > 0 && width.rawValue() <= TextMetricLimits::maximumObjectLength);
        // Layout is done on demand: fixing the width and asking for the size makes it run here.
        document->setTextWidth(765);
        const QSizeF size = document->documentLayout()->documentSize();
        // The paragraph alone takes the maximum line height. RTF keeps its line spacing in force
        // until the next \pard, so the row may be tall as well; the factor of four leaves room for
        // that and still bounds the total.
        QVERIFY(size.height() > TextMetricLimits::maximumLineHeight);
        QVERIFY(size.height() < 4 * TextMetricLimits::maximumLineHeight);
    }

    // The rows cover places where RTF syntax can eat or add characters: \par as terminator or
    // separator, escaped braces and backslashes next to control words, and spaces, the first of
    // which is swallowed after a control word.
    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty last paragraph") << QStringLiteral("one\ntwo\n");
        QTest::newRow("leading empty paragraphs") << QStringLiteral("\n\nthree");
        QTest::newRow("rtf specials") << QStringLiteral("a {b} c\\d");
        QTest::newRow("specials ending runs") << QStringLiteral("{plain run}\\") + QChar(0x00E9) + QStringLiteral("{");
        QTest::newRow("tabs and line breaks") << QStringLiteral("a\tb") + QChar(QChar::LineSeparator) + QStringLiteral("c");
        QTest::newRow("unicode") << QString::fromUtf8("Grüße — 日本語 😀 \u00A0x");
        QTest::newRow("only spaces") << QStringLiteral("   ");
    }
    void textRoundTrip()
    {
        QFETCH(QString, text);
        QTextDocument document;
        // insertText() starts a new block at each "\n", so "one\ntwo\n" makes three paragraphs,
        // the last one empty.
        QTextCursor(&document).insertText(text);
        auto read = roundTrip(document);
        QVERIFY(read);
        QCOMPARE(dump(read->rootFrame()), dump(document.rootFrame()));
        // toPlainText() would turn a no-break space into a space and a line separator into a
        // newline, hiding a mix-up between them; the raw text keeps them apart.
        QCOMPARE(read->toRawText(), document.toRawText());
    }

    void tablesRoundTrip()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("before"));
        QTextTableFormat format;
        // RTF stores the right edge of each cell, not its width. Widths of 100, 80 and 120 points
        // become edges at 100, 180 and 300 from the table's left side, and the reader has to
        // subtract to get them back.
        format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                          QTextLength(QTextLength::FixedLength, 80),
                                          QTextLength(QTextLength::FixedLength, 120)});
        QTextTable *table = cursor.insertTable(3, 3, format);
        const char *texts[3][3] = {{"a", "", "c"}, {"d", "e", "f"}, {"g", "h", ""}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                table->cellAt(r, c).firstCursorPosition().insertText(QString::fromLatin1(texts[r][c]));
        // One merge across columns and one down rows, since RTF marks the two in different ways.
        // The cells they absorb, (0,1) and (2,2), were left without text.
        table->mergeCells(0, 0, 1, 2);
        table->mergeCells(1, 2, 2, 1);
        // Gives one cell two paragraphs, which must stay inside the cell and not end it.
        QTextCursor inCell = table->cellAt(2, 0).lastCursorPosition();
        inCell.insertBlock();
        inCell.insertText(QStringLiteral("second line"));
        // insertTable() leaves the cursor in the new table's first cell, so it has to be moved to
        // the end before text can follow the table.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("between"));
        cursor.insertTable(1, 2);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("after"));

        auto read = roundTrip(document);
        QVERIFY(read);
        QCOMPARE(dump(read->rootFrame()), dump(document.rootFrame()));
        auto *readTable = qobject_cast<QTextTable *>(read->rootFrame()->childFrames().first());
        QCOMPARE(readTable->format().columnWidthConstraints(), format.columnWidthConstraints());
    }

    // No text precedes the table and its first row is empty. The empty paragraphs Qt keeps around
    // a table count in the dump, so the reader may neither lose nor double them.
    void tableAtStart()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertTable(2, 1)->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("x"));
        auto read = roundTrip(document);
        QVERIFY(read);
        QCOMPARE(dump(read->rootFrame()), dump(document.rootFrame()));
    }

    void listsRoundTrip()
    {
        // The editor's lists: paragraphs whose marker is their text.
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("intro"));
        // Adds one list paragraph as the editor does: a block format for style and level, then the
        // marker as ordinary text in front of the item.
        const auto item = [&](EditorListStyle style, int level, int number, const QString &text) {
            cursor.insertBlock(ListMarkerRecognizer::listParagraphStyle(style, level));
            cursor.insertText(ListMarkerRecognizer::markerPrefix(style, level, number) + text);
        };
        item(EditorListStyle::disc, 0, 1, QStringLiteral("one"));
        item(EditorListStyle::disc, 0, 1, QStringLiteral("two"));
        item(EditorListStyle::decimal, 1, 3, QStringLiteral("nested"));
        item(EditorListStyle::disc, 0, 1, QStringLiteral("three"));
        item(EditorListStyle::decimal, 0, 1, QStringLiteral("numbered"));
        // A plain block format ends the list; otherwise the closing paragraph would carry the
        // list's paragraph style.
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("outro"));

        // Other readers get lists of the list table, the marker only as the fallback.
        const QByteArray rtf = RtfWriter::write(document);
        // The nested decimal item becomes level 1 of the list around it and starts at its own
        // number, 3. The later decimal item at level 0 cannot share that list, whose level 0 is
        // already a bullet, so it opens list 2.
        QVERIFY(rtf.contains("\\ls1\\ilvl1"));
        QVERIFY(rtf.contains("\\levelstartat3"));
        QVERIFY(rtf.contains("\\ls2\\ilvl0"));
        QCOMPARE(BinderRTF::plainString(rtf),
                 QString::fromUtf8("intro\n•\tone\n•\ttwo\n3.\tnested\n•\tthree\n1.\tnumbered\noutro"));

        auto read = RtfDocumentReader::read(rtf);
        QVERIFY(read);
        QCOMPARE(dump(read->rootFrame()), dump(document.rootFrame()));
        // The dump shows just text, so the list's indents and other paragraph properties are
        // compared block by block.
        for (int i = 0; i < document.blockCount(); ++i)
            QCOMPARE(read->findBlockByNumber(i).blockFormat(), document.findBlockByNumber(i).blockFormat());
    }

    // Forms other readers need: sizes of headings read from HTML, the
    // direction of right-to-left paragraphs, and characters beyond the BMP
    // as two \\uN, each with a hex fallback.
    void formsOtherReadersTake()
    {
        QTextDocument document;
        // HTML headings carry a size relative to the default font, not one in points. With 10
        // points as the base, h1 doubles to 20, which is \fs40 in half points.
        document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
        document.setHtml(QStringLiteral("<h1>Heading</h1><p>\u0645\u0631\u062D\u0628\u0627</p><p>smile \U0001F642</p>"));
        const QByteArray rtf = RtfWriter::write(document);
        QVERIFY2(rtf.contains("\\fs40"), rtf.constData());
        QVERIFY(rtf.contains("\\rtlpar"));
        QVERIFY(rtf.contains("\\u-10179\\'3f\\u-8638\\'3f"));
        // Just the Arabic paragraph may be marked; the heading and the last paragraph run left to
        // right.
        QCOMPARE(rtf.count("\\rtlpar"), 1);
        auto read = RtfDocumentReader::read(rtf);
        QVERIFY(read);
        QCOMPARE(read->toPlainText(), document.toPlainText());
        QCOMPARE(formatAt(*read, 0).fontPointSize(), 20.0);
    }

    void documentBackground()
    {
        QTextDocument document;
        QTextCursor(&document).insertText(QStringLiteral("x"));
        QColor background;
        auto read = roundTrip(document, &background, QColor(250, 240, 230));
        QVERIFY(read);
        QCOMPARE(background, QColor(250, 240, 230));
        // background still holds the colour of the first pass, so this also shows that the reader
        // resets it when the RTF names none.
        read = roundTrip(document, &background);
        QVERIFY(!background.isValid());
        QVERIFY(!RtfWriter::write(document).contains("background"));
    }

    // QuillsteadRTF::data() yields nothing for an empty document, even when a background colour is
    // given, and leaves pictures out of the RTF.
    void quillsteadRtfRules()
    {
        QTextDocument empty;
        QVERIFY(!QuillsteadRTF::data(empty));
        QVERIFY(!QuillsteadRTF::data(empty, QColor(Qt::white)));

        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("a"));
        auto image = std::make_shared<QuillNoteImageAttachment>(pngBytes(4, 4));
        // An attachment is a single object replacement character whose format refers to it. It is
        // inserted between "a" and "b", so the "ab" read back shows that the character went along
        // with the picture.
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
        QTextCharFormat colored;
        // The colour is kept as hue, saturation and value, while RTF needs RGB: a value of 0.8 at
        // hue 0 and full saturation gives red 204 and nothing else.
        colored.setForeground(QColor::fromHsvF(0.0f, 1.0f, 0.8f));
        cursor.insertText(QStringLiteral("b"), colored);
        const auto rtf = QuillsteadRTF::data(document);
        QVERIFY(rtf);
        QVERIFY(!rtf->contains("pict"));
        QVERIFY(rtf->contains("\\red204\\green0\\blue0;"));
        auto read = RtfDocumentReader::read(*rtf);
        QCOMPARE(read->toPlainText(), QStringLiteral("ab"));
    }

    void picturesBecomeImageAttachments()
    {
        // The sizes differ between the two pictures, so mixing them up would show.
        const QByteArray png = pngBytes(40, 20);
        QImage jpegImage(30, 10, QImage::Format_RGB32);
        jpegImage.fill(Qt::blue);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        jpegImage.save(&buffer, "JPG");

        // Holds five pictures: a PNG in \shppict, its \nonshppict metafile alternative, a JPEG, a
        // separate metafile, and data labelled PNG that is not one. The line breaks around the
        // JPEG's hex digits must be skipped.
        const QByteArray rtf = "{\\rtf1\\ansi a{\\*\\shppict{\\pict\\pngblip\\picw40\\pich20\\picwgoal1200\\pichgoal600 "
            + png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}b{\\pict\\jpegblip\n" + jpeg.toHex() + "\n}"
            "c{\\pict\\emfblip 0102}{\\pict\\pngblip 00112233}d}";
        auto document = RtfDocumentReader::read(rtf);
        QVERIFY(document);
        QCOMPARE(document->toPlainText(), QString::fromUtf8("a\uFFFCb\uFFFCcd"));

        // The text is a, picture, b, picture, c, d, so the attachments are at positions 1 and 3.
        auto first = std::dynamic_pointer_cast<QuillNoteImageAttachment>(TextAttachment::fromFormat(formatAt(*document, 1)));
        QVERIFY(first);
        QCOMPARE(first->imageData(), png);
        // The goal size wins over the pixel size: 1200 by 600 twips is 60 by 30 points, though the
        // image has 40 by 20 pixels. The JPEG below has no goal and falls back to its pixel size.
        QCOMPARE(first->renderedSize(), QSizeF(60, 30));
        // The photo keeps its own bytes.
        auto second = std::dynamic_pointer_cast<QuillNoteImageAttachment>(TextAttachment::fromFormat(formatAt(*document, 3)));
        QVERIFY(second);
        QCOMPARE(second->imageData(), jpeg);
        QCOMPARE(second->renderedSize(), QSizeF(30, 10));
        // The metafile and the bytes that are no PNG are left out, and noted so.
        QCOMPARE(PictureIntake::leftOut(*document), (PictureIntake::LeftOut{2, 0}));
    }

    void wordProcessorTableAndList()
    {
        // Row properties repeated after the cells, as some writers do, a bullet
        // list with its listtext fallback in a symbol font (one of the
        // editor's bullet lists), and a hyperlink with a bookmark.
        const QByteArray rtf =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
            "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
            "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
            "{\\*\\listtable{\\list\\listtemplateid100{\\listlevel\\levelnfc23\\levelnfcn23\\levelstartat1"
            "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f2\\fi-360\\li720}\\listid5}}"
            "{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount0\\ls1}}\r\n"
            "\\pard\\plain\\f1\\fs20 Intro \\b bold\\b0\\par\r\n"
            "\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000\r\n"
            "\\pard\\intbl\\plain\\f1 A1\\cell B1\\cell\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\row\r\n"
            "\\trowd\\trgaph108\\clmgf\\cellx2000\\clmrg\\cellx4000\r\n"
            "\\pard\\intbl merged\\cell\\cell\\row\r\n"
            "\\pard\\ls1\\ilvl0\\fi-360\\li720 {\\listtext\\pard\\plain\\f2 \\'b7\\tab}Item one\\par\r\n"
            "{\\listtext\\pard\\plain\\f2 \\'b7\\tab}Item two\\par\r\n"
            "\\pard See {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/page\" \\\\l \"part2\" \\\\o \"tip\"}}"
            "{\\fldrslt{\\ul\\cf2 the page}}}.\r\n}";
        auto document = RtfDocumentReader::read(rtf);
        QVERIFY(document);
        // The first two cells share a row although \trowd comes twice before \row. The row with
        // \clmgf and \clmrg still has two \cell marks but gives one 1x2 cell. The left edge
        // differs between the rows by 108 twips, and no extra column results.
        QCOMPARE(dump(document->rootFrame()),
                 QStringLiteral("P[Intro bold] / T2x2{(0,0 1x1: P[A1]) (0,1 1x1: P[B1]) (1,0 1x2: P[merged])} / "
                                "P[\u2022 Item one] / P[\u2022 Item two] / P[See the page.]"));
        const std::optional<ListLine> item = ListMarkerRecognizer::readLine(document->find(QStringLiteral("Item one")).block());
        QVERIFY(item);
        QCOMPARE(item->style, EditorListStyle::disc);
        // Position 6 is the "b" of "bold" in "Intro bold".
        QCOMPARE(formatAt(*document, 6).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(*document, 0).fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
        QCOMPARE(formatAt(*document, 0).fontPointSize(), 10.0);
        // toPlainText() replaces table and paragraph boundaries one for one, so an index into it
        // is also a document position, even after the table.
        const int link = document->toPlainText().indexOf(QStringLiteral("the page"));
        // The \l switch of the field names a bookmark and is joined to the address as a fragment;
        // the \o tip is not part of the link.
        QCOMPARE(formatAt(*document, link).anchorHref(), QStringLiteral("https://example.com/page#part2"));
        // The colour table opens with an empty entry, index 0 for the automatic colour, so \cf2 is
        // the blue one.
        QCOMPARE(formatAt(*document, link).foreground().color(), QColor(0, 0, 255));
    }

    // Fields that would pull in a picture or a file contribute nothing but their stored result,
    // and the embedded object adds no text or picture. The source of the picture field does not
    // become a link either.
    void unsafeContentIsInert()
    {
        const QByteArray rtf =
            "{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"http://example.com/x.png\" \\\\d}{\\fldrslt shown}}"
            "{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 01050000}{\\result{\\pict\\pngblip 00}}}"
            "{\\field{\\*\\fldinst INCLUDETEXT \"/etc/passwd\"}{\\fldrslt }}}";
        auto document = RtfDocumentReader::read(rtf);
        QVERIFY(document);
        QCOMPARE(document->toPlainText(), QStringLiteral("shown"));
        QVERIFY(!formatAt(*document, 0).isAnchor());
    }

    // Input that is not RTF or ends with groups still open gives null, not a partial document. The
    // last row opens 10000 groups, so it also requires that nesting does not exhaust the stack.
    void malformedInputIsAbsent_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("not rtf") << QByteArray("<html>");
        QTest::newRow("truncated in table") << QByteArray("{\\rtf1\\trowd\\cellx100\\intbl a\\cell");
        QTest::newRow("truncated picture") << QByteArray("{\\rtf1{\\pict\\pngblip 89504e");
        QTest::newRow("deep") << QByteArray("{\\rtf1") + QByteArray(10000, '{');
    }
    void malformedInputIsAbsent()
    {
        QFETCH(QByteArray, rtf);
        QVERIFY(!RtfDocumentReader::read(rtf));
    }

    // Unlike the truncated table above, the braces here are balanced and just \row and the last
    // \cell are missing. The reader closes the cell and the row itself at the end of the document,
    // so "b" is kept in the second column.
    void unterminatedRowStillShows()
    {
        auto document = RtfDocumentReader::read("{\\rtf1 x\\par\\trowd\\cellx100\\cellx200\\intbl a\\cell b}");
        QVERIFY(document);
        QCOMPARE(dump(document->rootFrame()), QStringLiteral("P[x] / T1x2{(0,0 1x1: P[a]) (0,1 1x1: P[b])} / P[]"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included after it, under
// the name of this source file, or its meta-object would be undefined at link time.
QUILLSTEAD_TEST_MAIN(RtfDocumentTest)
#include "tst_RtfDocument.moc"
