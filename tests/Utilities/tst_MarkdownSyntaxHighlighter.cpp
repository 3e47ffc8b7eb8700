/*
 * Loads Markdown into a QTextDocument with a MarkdownSyntaxHighlighter attached and reads back the
 * formats laid over single characters. init builds a new document and highlighter for every test
 * and data row, load replaces the text, which triggers the highlighting, and formatAt collects the
 * result from the block's layout. Expected colours come from the theme computed for the same text
 * and surface colours, so the tests check which role a character gets and not a fixed hue. Further
 * tests hold the inline scanners against regular expressions, measure contrast, and feed in very
 * long input.
 */
#include "support/TestEnvironment.h"

#include "Utilities/Formatting/EditorFont.h"
#include "Utilities/Formatting/MarkdownInlineRules.h"
#include "Utilities/Formatting/MarkdownSyntaxHighlighter.h"
#include "Utilities/Painting/ColorContrast.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

class tst_MarkdownSyntaxHighlighter : public QObject {
    Q_OBJECT

private slots:
    // QTest runs init before and cleanup after each test function and each data row, so no text,
    // undo history or base style carries over.
    void init();
    void cleanup();
    void lineFormats_data();
    void lineFormats();
    void fencedCodeCarriesAcrossLines();
    void marksReadOnTheirSurface_data();
    void marksReadOnTheirSurface();
    void editsRecolourWithoutTouchingTheText();
    void inlineRulesFindWhatTheirExpressionsFind();
    void hostileLinesDoNotFreeze_data();
    void hostileLinesDoNotFreeze();

private:
    void load(const QString &text);
    QTextCharFormat formatAt(int position) const;

    std::unique_ptr<QTextDocument> m_document;
    // Owned by hand: init creates it and cleanup deletes it ahead of the document it works on.
    MarkdownSyntaxHighlighter *m_highlighter = nullptr;
    QFont m_base;
    // The text and surface colours init gives the highlighter. Tests that call theme() must pass
    // the same pair, or their expected colours will differ from the painted ones.
    QColor m_text{20, 30, 40};
    QColor m_surface{Qt::white};
};

void tst_MarkdownSyntaxHighlighter::init()
{
    m_document = std::make_unique<QTextDocument>();
    // A document reports its changes, and so is highlighted, once it has a layout.
    m_document->documentLayout();
    m_base = QFont(QStringLiteral("DejaVu Sans"));
    // The sizes in the lineFormats rows follow from this base: 13.0 for a level three heading and
    // 10.0 for code.
    m_base.setPointSizeF(10);
    m_highlighter = new MarkdownSyntaxHighlighter(m_document.get(), m_base, m_text, m_surface);
}

void tst_MarkdownSyntaxHighlighter::cleanup()
{
    // The highlighter goes first, while the document it is attached to still exists.
    delete m_highlighter;
    m_document.reset();
}

void tst_MarkdownSyntaxHighlighter::load(const QString &text)
{
    // The tests read formats right after this call without running an event loop, so highlighting
    // has to be finished when setPlainText returns.
    m_document->setPlainText(text);
}

// The layout formats the highlighter laid over one character.
QTextCharFormat tst_MarkdownSyntaxHighlighter::formatAt(int position) const
{
    // Positions count through the whole document, while layout ranges are relative to their block,
    // hence the offset.
    const QTextBlock block = m_document->findBlock(position);
    const int offset = position - block.position();
    QTextCharFormat merged;
    // Several ranges may cover one character. They are merged in order, so a later range wins
    // where both set a property and the rest adds up. A range of start 2 and length 3 covers
    // offsets 2, 3 and 4.
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (offset >= range.start && offset < range.start + range.length)
            merged.merge(range.format);
    }
    return merged;
}

namespace {

// What one character should look like. The defaults of weight, size and codeFont mean "not
// checked", but italic, underline and strike are compared every time, so leaving them false
// asserts that the character has none of them.
struct Expect {
    int position;
    // "none", "punct", "text", "code", "link", "link60", "marker", "box", "quote"
    const char *colour;
    int weight = -1;
    double size = 0;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool codeFont = false;
};

} // namespace

Q_DECLARE_METATYPE(QList<Expect>)

void tst_MarkdownSyntaxHighlighter::lineFormats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Expect>>("expects");
    // Position 3 is the space after the marks: it already belongs to the heading text, so it takes
    // the text colour and not that of the marks.
    QTest::newRow("level three heading") << QStringLiteral("### Title")
        << QList<Expect>{{0, "punct", QFont::Bold, 13.0}, {2, "punct"}, {3, "text", QFont::Bold, 13.0}, {4, "text", QFont::Bold, 13.0}};
    QTest::newRow("seven marks are no heading") << QStringLiteral("####### Title") << QList<Expect>{{0, "none"}, {8, "none"}};
    // The label is characters 1 to 4 and the target 7 to 16, with the brackets and parentheses at
    // 0, 5, 6 and 17 as punctuation.
    QTest::newRow("link") << QStringLiteral("[site](http://x.y)")
        << QList<Expect>{{0, "punct"}, {1, "link", -1, 0, false, true}, {5, "punct"}, {6, "punct"}, {7, "link60"}, {17, "punct"}};
    QTest::newRow("task") << QStringLiteral("- [x] done")
        << QList<Expect>{{0, "marker"}, {2, "box"}, {3, "box"}, {4, "box"}, {6, "none"}};
    QTest::newRow("ordered") << QStringLiteral("12. item") << QList<Expect>{{0, "marker"}, {2, "marker"}, {4, "none"}};
    // The line also starts like a bold or italic run; as a rule all three characters are
    // punctuation.
    QTest::newRow("three asterisks are a rule") << QStringLiteral("***")
        << QList<Expect>{{0, "punct"}, {1, "punct", -1}, {2, "punct"}};
    QTest::newRow("bold and italic") << QStringLiteral("a **b** _c_")
        << QList<Expect>{{2, "punct"}, {4, "none", QFont::Bold}, {5, "punct"}, {8, "punct"}, {9, "none", -1, 0, true}, {10, "punct"}};
    // Position 6 is the c of case. The underscores around it touch word characters on both sides,
    // so the word must come out neither italic nor coloured.
    QTest::newRow("italic needs a word edge") << QStringLiteral("snake_case_name") << QList<Expect>{{6, "none"}};
    QTest::newRow("strikethrough") << QStringLiteral("~~gone~~")
        << QList<Expect>{{0, "punct"}, {2, "none", -1, 0, false, false, true}, {6, "punct"}};
    // Code has to state the normal weight itself, since the bold around it covers the same
    // characters: c at 5 is normal while b at 8 is bold again. The backtick at 4 keeps the
    // punctuation colour but takes the code font.
    QTest::newRow("inline code inside bold takes the code font") << QStringLiteral("**a `c` b**")
        << QList<Expect>{{4, "punct", QFont::Normal, 10.0, false, false, false, true}, {5, "code", QFont::Normal, 10.0, false, false, false, true}, {8, "none", QFont::Bold}};
    // The space after the mark is coloured with it, and the quoted text begins at 2.
    QTest::newRow("blockquote") << QStringLiteral("> said") << QList<Expect>{{0, "punct"}, {1, "punct"}, {2, "quote"}};
}

void tst_MarkdownSyntaxHighlighter::lineFormats()
{
    QFETCH(QString, text);
    QFETCH(QList<Expect>, expects);
    load(text);
    const MarkdownSyntaxHighlighter::Theme theme = MarkdownSyntaxHighlighter::theme(m_text, m_surface);
    // Maps the names used in Expect to theme colours. A name missing here looks up an invalid
    // colour, which does not equal a painted one.
    const QHash<QString, QColor> colours{{"punct", theme.syntaxPunctuationColor}, {"text", m_text},
                                         {"code", theme.codeColor}, {"link", theme.linkColor}, {"link60", theme.linkTargetColor},
                                         {"marker", theme.listMarkerColor}, {"box", theme.taskCheckboxColor},
                                         {"quote", theme.blockquoteColor}};
    const QFont code = editorFont(theme.codeFontName, 10);
    for (const Expect &e : expects) {
        const QTextCharFormat f = formatAt(e.position);
        const QString where = QStringLiteral("at %1").arg(e.position);
        // The property itself is tested, because foreground() on a format without one returns a
        // default brush whose colour is black and would look like a real answer.
        if (QLatin1String(e.colour) == QLatin1String("none"))
            QVERIFY2(!f.hasProperty(QTextFormat::ForegroundBrush), qPrintable(where));
        else
            QVERIFY2(f.foreground().color() == colours.value(QLatin1String(e.colour)), qPrintable(where));
        // fontWeight() reports normal for a format that sets no weight, so hasProperty is needed
        // to prove that code really overrides the bold.
        if (e.weight >= 0)
            QVERIFY2(f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() == e.weight, qPrintable(where));
        if (e.size > 0)
            QVERIFY2(qFuzzyCompare(f.fontPointSize(), e.size), qPrintable(where));
        QCOMPARE(f.fontItalic(), e.italic);
        QCOMPARE(f.fontUnderline(), e.underline);
        QCOMPARE(f.fontStrikeOut(), e.strike);
        // The code font is a list of families; the first is the one the editor font resolves to.
        if (e.codeFont)
            QCOMPARE(f.fontFamilies().toStringList().value(0), code.family());
    }
}

void tst_MarkdownSyntaxHighlighter::marksReadOnTheirSurface_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("surface");
    QTest::newRow("dark text on white") << QColor(20, 30, 40) << QColor(Qt::white);
    QTest::newRow("light text on a dark canvas") << QColor(232, 234, 237) << QColor(32, 33, 36);
    QTest::newRow("on a pale yellow paper") << QColor(40, 30, 10) << QColor(255, 248, 200);
    // A fully transparent canvas shows the palette's base colour, so that is what the marks have
    // to stand out from.
    QTest::newRow("on a clear canvas over the base") << QColor(20, 30, 40) << QColor(0, 0, 0, 0);
}

// Every colour the highlighter lays on text, the faded marks (#, *, >) and
// the fixed hues of code and links included, reads at 4.5:1 on the surface
// the text is drawn on, and a change of surface colours the text again.
void tst_MarkdownSyntaxHighlighter::marksReadOnTheirSurface()
{
    QFETCH(QColor, text);
    QFETCH(QColor, surface);
    // The colour actually seen behind the text: a translucent surface is laid over the palette
    // base, and an opaque one stays as it is.
    const QColor ground = ColorContrast::composited(surface, QGuiApplication::palette().color(QPalette::Base));
    const MarkdownSyntaxHighlighter::Theme theme = MarkdownSyntaxHighlighter::theme(text, surface);
    const std::pair<const char *, QColor> colours[] = {
        {"punctuation", theme.syntaxPunctuationColor}, {"code", theme.codeColor}, {"link", theme.linkColor},
        {"link target", theme.linkTargetColor}, {"quote", theme.blockquoteColor}, {"list marker", theme.listMarkerColor},
        {"task box", theme.taskCheckboxColor}};
    for (const auto &[name, colour] : colours) {
        // Marks may be translucent too, so each is flattened onto the ground before its contrast
        // is measured.
        const double ratio = ColorContrast::ratio(ColorContrast::composited(colour, ground), ground);
        QVERIFY2(ratio >= ColorContrast::textMinimum, qPrintable(u"%1 %2 on %3 is %4:1"_qs.arg(QLatin1String(name), colour.name(), ground.name()).arg(ratio, 0, 'f', 2)));
    }
    // init gave the highlighter the fixture's colours, so it needs the row's pair before its marks
    // can match the theme computed above.
    m_highlighter->setBaseStyle(m_base, text, surface);
    load(u"# Heading"_qs);
    QCOMPARE(formatAt(0).foreground().color(), theme.syntaxPunctuationColor);
}

void tst_MarkdownSyntaxHighlighter::fencedCodeCarriesAcrossLines()
{
    load(QStringLiteral("```cpp\n**not bold**\n\n# not a heading\n````\n```\nafter **bold**"));
    const QColor code = MarkdownSyntaxHighlighter::theme(m_text, m_surface).codeColor;
    // A longer run of backticks does not close the block; the same length does.
    for (int line = 0; line < 6; ++line) {
        const QTextBlock block = m_document->findBlockByNumber(line);
        // A block's length includes its separator, so an empty line has length 1 and no character
        // whose colour could be read.
        if (block.length() > 1)
            QCOMPARE(formatAt(block.position()).foreground().color(), code);
    }
    const QTextBlock bold = m_document->findBlockByNumber(1);
    QVERIFY(formatAt(bold.position() + 2).fontWeight() != QFont::Bold);
    QCOMPARE(formatAt(bold.position()).foreground().color(), code);
    const QTextBlock after = m_document->findBlockByNumber(6);
    QCOMPARE(formatAt(after.position() + 8).fontWeight(), int(QFont::Bold));

    // Removing the opening fence makes the former contents plain Markdown again,
    // down to lines far from the edit.
    QTextCursor cursor(m_document.get());
    // A new cursor stands at the start of the document, so this selects the whole opening fence,
    // language name included.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("plain"));
    const QTextBlock heading = m_document->findBlockByNumber(3);
    QCOMPARE(formatAt(heading.position() + 2).fontWeight(), int(QFont::Bold));
    QVERIFY(formatAt(heading.position() + 2).foreground().color() != code);
}

void tst_MarkdownSyntaxHighlighter::editsRecolourWithoutTouchingTheText()
{
    load(QStringLiteral("## Heading\nbody"));
    QVERIFY(formatAt(3).fontWeight() == QFont::Bold);
    // Taken after highlighting, to be compared again once the text has been edited and restored.
    const QString before = m_document->toHtml();
    QTextCursor cursor(m_document.get());
    cursor.deleteChar();
    cursor.deleteChar();
    // With its marks gone the line is plain text again, font included.
    QCOMPARE(m_document->firstBlock().text(), QStringLiteral(" Heading"));
    QVERIFY(m_document->firstBlock().layout()->formats().isEmpty());
    // Two undos suffice whether Qt holds the deletions as one step or two. setPlainText resets the
    // history, so a spare undo has nothing to take back and cannot remove the loaded text.
    m_document->undo();
    m_document->undo();
    QCOMPARE(m_document->toPlainText(), QStringLiteral("## Heading\nbody"));
    // The colours never reached the document's own formats.
    QCOMPARE(m_document->toHtml(), before);
    // The heading shows as bold, yet the character format stored at its start has no weight: the
    // styling lives in the layout alone.
    QVERIFY(!QTextCursor(m_document.get()).charFormat().hasProperty(QTextFormat::FontWeight));
}

// The scanners against the expressions they stand for, on chosen lines and on
// random ones over the characters that matter.
void tst_MarkdownSyntaxHighlighter::inlineRulesFindWhatTheirExpressionsFind()
{
    using Scan = std::vector<MarkdownInlineRules::Match> (*)(const QString &);
    // Makes \w cover all Unicode letters, so é and U+1D400 count as word characters at the edges
    // of italics.
    const auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    // Pairs each expression with its scanner. The expression is the reference, so a change to a
    // rule has to be made in both.
    const struct {
        const char *name;
        QRegularExpression expression;
        Scan scan;
    } rules[] = {
        {"bold", QRegularExpression(QStringLiteral("(\\*\\*|__)(.+?)\\1"), unicode), MarkdownInlineRules::bold},
        {"italic",
         QRegularExpression(QStringLiteral("(?<!\\*|\\w)(\\*|_)(?!\\*|\\s)(.+?)(?<!\\*|\\s)\\1(?!\\*|\\w)"), unicode),
         MarkdownInlineRules::italic},
        {"strikethrough", QRegularExpression(QStringLiteral("~~(.+?)~~"), unicode), MarkdownInlineRules::strikethrough},
        {"code", QRegularExpression(QStringLiteral("`([^`\\n]+?)`"), unicode), MarkdownInlineRules::inlineCode},
        {"link", QRegularExpression(QStringLiteral("\\[([^\\]]+)\\]\\(([^)]+)\\)"), unicode), MarkdownInlineRules::link},
    };
    // Chosen for edge cases: runs of marks only, nested and empty brackets, spaces inside the
    // marks, letters outside ASCII, and an empty line. In "*****" bold matches 0 to 5, with the
    // mark at 0 to 2 and the content at 2 to 3.
    QStringList lines = {QStringLiteral("a **b** _c_ *d* __e__ ~~f~~ `g` [h](i)"), QStringLiteral("*****"),
                         QStringLiteral("snake_case_name _x_y_ *a**b*"), QStringLiteral("``a`` ` ` [](x) [a]() [[a](b)](c)"),
                         QStringLiteral("_\u00e9_ _a_\u00e9 *\U0001D400* _a_\U0001D400 \u00e9_a_"),
                         QStringLiteral("~~~~~ ** ** _ a_ *a *"), QString()};
    const QString alphabet = QStringLiteral("*_~`[]() a\u00e9\U0001D400");
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    QRandomGenerator random(62);
    for (int n = 0; n < 3000; ++n) {
        QString line;
        const int length = random.bounded(1, 14);
        while (line.size() < length) {
            const int pick = random.bounded(int(alphabet.size()));
            // The last letter of the alphabet is a surrogate pair, two of its 13 code units.
            // Picking either half appends both, so no line holds half a character, though it may
            // end one unit over the chosen length.
            line += alphabet.at(pick).isSurrogate() ? alphabet.mid(alphabet.size() - 2) : QString(alphabet.at(pick));
        }
        lines << line;
    }
    for (const auto &rule : rules) {
        for (const QString &line : std::as_const(lines)) {
            QList<QList<qsizetype>> expected;
            QRegularExpressionMatchIterator it = rule.expression.globalMatch(line);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                // Each match is flattened to the start and end of the whole, then of each group,
                // so a scanner must agree on the marks and the content and not just on the extent.
                QList<qsizetype> spans{m.capturedStart(), m.capturedEnd(), m.capturedStart(1), m.capturedEnd(1)};
                if (rule.expression.captureCount() > 1)
                    spans << m.capturedStart(2) << m.capturedEnd(2);
                expected << spans;
            }
            QList<QList<qsizetype>> found;
            for (const MarkdownInlineRules::Match &m : rule.scan(line)) {
                QList<qsizetype> spans{m.start, m.end, m.start1, m.end1};
                // The strikethrough and code expressions have one group, so the second span is
                // compared only for the others.
                if (rule.expression.captureCount() > 1)
                    spans << m.start2 << m.end2;
                found << spans;
            }
            QVERIFY2(found == expected, qPrintable(QStringLiteral("%1 on \"%2\"").arg(QLatin1String(rule.name), line)));
        }
    }
}

void tst_MarkdownSyntaxHighlighter::hostileLinesDoNotFreeze_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("1 MB line") << QString(1 << 20, u'x');
    // Each underscore can open italics but none can close them, as a space stands before every
    // one. A scanner that searches on to the end of the line from each opening does quadratic work
    // over a million characters.
    QTest::newRow("underscore starts") << QStringLiteral("x _a").repeated(250000);
    // Every "[a](" starts a link, and no closing parenthesis ever comes.
    QTest::newRow("open brackets") << QStringLiteral("[a](b").repeated(200000);
    QTest::newRow("asterisk run") << QString(200000, u'*');
    QTest::newRow("underscore run") << QString(200000, u'_');
    // Many short lines instead of one long one: the fence state passes from line to line through
    // 15,000 of them, and the edit at the top can change it for those below.
    QTest::newRow("many fences") << QStringLiteral("```\ncode\n```\n").repeated(5000);
}

void tst_MarkdownSyntaxHighlighter::hostileLinesDoNotFreeze()
{
    QFETCH(QString, text);
    // Loading highlights every line and the edit highlights its line again;
    // a scan that is not linear in the line runs for minutes, into the test's
    // time limit (bench_HostileInputs measures the speed).
    load(text);
    QTextCursor cursor(m_document.get());
    cursor.insertText(QStringLiteral("_"));
    // One more for the underscore and one for the final paragraph separator, which characterCount
    // includes and the text does not.
    QCOMPARE(m_document->characterCount(), text.size() + 2);
    QCOMPARE(m_document->toPlainText().front(), QLatin1Char('_'));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output is included below, after the
// class it refers to.
QUILLSTEAD_TEST_MAIN(tst_MarkdownSyntaxHighlighter)
#include "tst_MarkdownSyntaxHighlighter.moc"
