/*
 * Turns one line of Markdown at a time into character formats for Qt's highlighter. The
 * constructor and setBaseStyle() derive a theme and a code font from the base style;
 * highlightBlock() then reads both for every line it is given. The block state carries an open
 * fence from line to line, so lines have to be processed top to bottom. Outside a fence, matches
 * from the block expressions and the inline scanners are layered in a LineFormats, where a later
 * rule overrides the properties it shares with an earlier one, and the finished runs are handed to
 * Qt at the end.
 */
#include "MarkdownSyntaxHighlighter.h"

#include "EditorFont.h"
#include "MarkdownInlineRules.h"

#include "Utilities/Painting/ColorContrast.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QRegularExpression>
#include <QTextCharFormat>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The Unicode option widens \s and \d beyond ASCII, so digits of other scripts also number an
// ordered list.
constexpr auto anchored = QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
constexpr auto unanchored = QRegularExpression::UseUnicodePropertiesOption;

// The block-level expressions, compiled together. Capture numbers are used by highlightBlock() to
// place colours, so a group added or removed here changes what is coloured there.
struct Rules {
    // The end is left open, so "```cpp" opens a fence too; the capture takes the whole run of
    // backticks, whose length becomes the block state.
    QRegularExpression fenceOpen{QStringLiteral("^(`{3,})"), anchored};
    QRegularExpression heading{QStringLiteral("^(#{1,6})\\s(.+)$"), anchored};
    QRegularExpression blockquote{QStringLiteral("^(>\\s?)(.*)$"), anchored};
    QRegularExpression unorderedList{QStringLiteral("^(\\s*)([-*+])\\s"), anchored};
    QRegularExpression orderedList{QStringLiteral("^(\\s*)(\\d+\\.)\\s"), anchored};
    QRegularExpression taskList{QStringLiteral("^(\\s*[-*+]\\s)\\[([ xX])\\]\\s"), anchored};
    // The character class repeats, not the character it matched, so a mixed run such as "-*-" also
    // matches.
    QRegularExpression horizontalRule{QStringLiteral("^([-*_]){3,}\\s*$"), anchored};

    Rules()
    {
        for (QRegularExpression *rule :
             {&fenceOpen, &heading, &blockquote, &unorderedList, &orderedList, &taskList, &horizontalRule})
            rule->optimize();
    }
};

const Rules &rules()
{
    // Built on the first call and shared by every highlighter afterwards.
    static const Rules compiled;
    return compiled;
}

// Indexed by heading level minus one, as a factor on the base point size.
constexpr std::array<double, 6> headingScale{1.8, 1.5, 1.3, 1.15, 1.05, 1.0};

// The formats of one line as the rules lay them over each other: each unit
// points at one of a few distinct formats, so a long line stays cheap.
class LineFormats {
public:
    // Index 0 is the empty format, and every unit starts there; forEachRun() relies on this to
    // recognise untouched text.
    explicit LineFormats(int length) : m_index(size_t(length), 0) { m_formats.append(QTextCharFormat()); }

    // Lays a format over a range, clamped to the line. Properties the format sets win, the others
    // stay. The local map sends each old index to one new format, so a range over indices 0, 0, 1
    // appends two formats rather than three, and units outside the range keep the old ones.
    void merge(int start, int count, const QTextCharFormat &format)
    {
        const int end = std::min<int>(int(m_index.size()), start + count);
        QHash<int, int> merged;
        for (int i = std::max(0, start); i < end; ++i) {
            const int from = m_index[size_t(i)];
            auto found = merged.constFind(from);
            if (found == merged.constEnd()) {
                // A copy, because the append below may move the list's storage.
                QTextCharFormat combined = m_formats.at(from);
                combined.merge(format);
                m_formats.append(combined);
                found = merged.insert(from, int(m_formats.size()) - 1);
            }
            m_index[size_t(i)] = *found;
        }
    }

    template <typename Apply>
    void forEachRun(Apply apply) const
    {
        int runStart = 0;
        // Runs one past the last unit so that the final run is closed as well. Indices 0, 0, 1, 1,
        // 2 give apply(2, 2) and apply(4, 1); an empty line gives no call.
        for (int i = 1; i <= int(m_index.size()); ++i) {
            if (i < int(m_index.size()) && m_index[size_t(i)] == m_index[size_t(runStart)])
                continue;
            if (m_index[size_t(runStart)] != 0)
                apply(runStart, i - runStart, m_formats.at(m_index[size_t(runStart)]));
            runStart = i;
        }
    }

private:
    std::vector<int> m_index;
    QList<QTextCharFormat> m_formats;
};

QTextCharFormat colored(const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    return format;
}

// Sets every font property, so merging the result replaces size, weight and slant set by earlier
// rules instead of adding to them.
QTextCharFormat withFont(const QFont &font)
{
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    return format;
}

// Scales the alpha the colour already has: 0.5 faded by 0.6 becomes 0.3.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

// The cast selects the base constructor that takes a parent object, leaving the highlighter
// without a document at first. It also has no parent, so its creator is responsible for its
// lifetime.
MarkdownSyntaxHighlighter::MarkdownSyntaxHighlighter(QTextDocument *document, const QFont &baseFont,
                                                     const QColor &textColor, const QColor &surface)
    : QSyntaxHighlighter(static_cast<QObject *>(nullptr))
{
    m_baseFont = baseFont;
    m_textColor = textColor;
    m_surface = surface;
    m_theme = theme(textColor, surface);
    m_codeFont = editorFont(m_theme.codeFontName, baseFont.pointSizeF());
    // Attached last, so the first pass already has the style.
    setDocument(document);
}

void MarkdownSyntaxHighlighter::setBaseStyle(const QFont &baseFont, const QColor &textColor, const QColor &surface)
{
    // A full rehighlight visits every block, so an unchanged style stops here.
    if (baseFont == m_baseFont && textColor == m_textColor && surface == m_surface)
        return;
    m_baseFont = baseFont;
    m_textColor = textColor;
    m_surface = surface;
    m_theme = theme(textColor, surface);
    m_codeFont = editorFont(m_theme.codeFontName, baseFont.pointSizeF());
    rehighlight();
}

MarkdownSyntaxHighlighter::Theme MarkdownSyntaxHighlighter::theme(const QColor &textColor, const QColor &surface)
{
    // A translucent surface is first flattened onto the palette's base colour, because contrast
    // can only be judged against the colour that is really seen.
    const QColor ground = ColorContrast::composited(surface, QGuiApplication::palette().color(QPalette::Base));
    const bool dark = ColorContrast::blackOrWhiteOn(ground) == QColor(Qt::white);
    // The marks are fainter than the words, yet still read.
    const auto readable = [&ground](const QColor &color) { return ColorContrast::readableOn(color, ground); };
    Theme theme;
    theme.headingColor = textColor;
    theme.boldColor = textColor;
    theme.emphasisColor = textColor;
    theme.codeColor = readable(dark ? QColor(255, 159, 10) : QColor(255, 149, 0));
    theme.codeFontName = QStringLiteral("Menlo");
    theme.linkColor = readable(dark ? QColor(10, 132, 255) : QColor(0, 122, 255));
    // Fades the link colour after its own contrast adjustment, then adjusts the result again,
    // since fading lowers contrast.
    theme.linkTargetColor = readable(withAlpha(theme.linkColor, 0.6));
    theme.blockquoteColor = readable(withAlpha(textColor, 0.55));
    theme.listMarkerColor = readable(dark ? QColor(191, 90, 242) : QColor(175, 82, 222));
    theme.taskCheckboxColor = readable(dark ? QColor(48, 209, 88) : QColor(52, 199, 89));
    theme.syntaxPunctuationColor = readable(withAlpha(textColor, 0.3));
    return theme;
}

void MarkdownSyntaxHighlighter::highlightBlock(const QString &text)
{
    const Rules &r = rules();
    const int length = int(text.size());
    // Qt reports -1 when there is no earlier state, which counts as no open fence here.
    const int openFence = std::max(0, previousBlockState());
    // Cleared up front, so only the paths that leave a fence open have to set it. A changed state
    // makes Qt go on to the next block, which is how opening or closing a fence recolours the
    // lines below.
    setCurrentBlockState(0);

    // A fenced block runs from its opening line to a line of the same backticks
    // alone; every line of it, fences included, is code and nothing else.
    QTextCharFormat code = withFont(m_codeFont);
    code.setForeground(m_theme.codeColor);
    if (openFence > 0) {
        static const QRegularExpression closing(QStringLiteral("^(`+)\\s*$"), unanchored);
        const QRegularExpressionMatch close = closing.match(text);
        // The count has to be equal: after an opening "````", both "```" and "`````" are still
        // code.
        if (!close.hasMatch() || close.capturedLength(1) != openFence)
            setCurrentBlockState(openFence);
        setFormat(0, length, code);
        return;
    }
    if (const QRegularExpressionMatch open = r.fenceOpen.match(text); open.hasMatch()) {
        setCurrentBlockState(int(open.capturedLength(1)));
        setFormat(0, length, code);
        return;
    }

    LineFormats formats(length);
    const QTextCharFormat punctuation = colored(m_theme.syntaxPunctuationColor);
    const double baseSize = m_baseFont.pointSizeF();

    if (const QRegularExpressionMatch m = r.heading.match(text); m.hasMatch()) {
        QFont font = m_baseFont;
        font.setBold(true);
        // With a 12 pt base, "##" captures two characters, picks index 1 and gives 12 * 1.5 = 18
        // pt.
        font.setPointSizeF(baseSize * headingScale[size_t(std::min<qsizetype>(m.capturedLength(1), 6) - 1)]);
        QTextCharFormat heading = withFont(font);
        heading.setForeground(m_theme.headingColor);
        formats.merge(int(m.capturedStart()), int(m.capturedLength()), heading);
        formats.merge(int(m.capturedStart(1)), int(m.capturedLength(1)), punctuation);
    }

    using Match = MarkdownInlineRules::Match;
    // The marker width comes from the first capture, 2 for bold and 1 for italic. In "**ab**" the
    // trait covers offsets 2 and 3, and the punctuation colour covers 0-1 and 4-5.
    auto emphasis = [&](const std::vector<Match> &matches, const QTextCharFormat &trait) {
        for (const Match &m : matches) {
            const int open = int(m.end1 - m.start1);
            formats.merge(int(m.start2), int(m.end2 - m.start2), trait);
            formats.merge(int(m.start1), open, punctuation);
            formats.merge(int(m.end2), open, punctuation);
        }
    };
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    emphasis(MarkdownInlineRules::bold(text), bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    emphasis(MarkdownInlineRules::italic(text), italic);

    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    // These matches carry the content as their first capture and no marker capture, so the marker
    // width is fixed at 2.
    for (const Match &m : MarkdownInlineRules::strikethrough(text)) {
        formats.merge(int(m.start1), int(m.end1 - m.start1), struck);
        formats.merge(int(m.start), 2, punctuation);
        formats.merge(int(m.end1), 2, punctuation);
    }
    for (const Match &m : MarkdownInlineRules::inlineCode(text)) {
        // The code format brings a complete font, so inline code in a heading takes the code
        // font's size and weight.
        formats.merge(int(m.start), int(m.end - m.start), code);
        formats.merge(int(m.start), 1, punctuation);
        formats.merge(int(m.end) - 1, 1, punctuation);
    }
    QTextCharFormat linkText = colored(m_theme.linkColor);
    linkText.setFontUnderline(true);
    const QTextCharFormat linkTarget = colored(m_theme.linkTargetColor);
    for (const Match &m : MarkdownInlineRules::link(text)) {
        formats.merge(int(m.start1), int(m.end1 - m.start1), linkText);
        formats.merge(int(m.start2), int(m.end2 - m.start2), linkTarget);
        formats.merge(int(m.start), 1, punctuation);
        // Covers the "](" between the two parts. In "[a](b)" that is offsets 2 and 3, with the
        // outer brackets at 0 and 5.
        formats.merge(int(m.end1), 2, punctuation);
        formats.merge(int(m.end) - 1, 1, punctuation);
    }

    if (const QRegularExpressionMatch m = r.blockquote.match(text); m.hasMatch()) {
        // Merged after the inline rules, so the quote colour replaces link and code colours, while
        // their fonts and underlines remain.
        formats.merge(int(m.capturedStart()), int(m.capturedLength()), colored(m_theme.blockquoteColor));
        formats.merge(int(m.capturedStart(1)), int(m.capturedLength(1)), punctuation);
    }
    const QTextCharFormat marker = colored(m_theme.listMarkerColor);
    if (const QRegularExpressionMatch m = r.unorderedList.match(text); m.hasMatch())
        formats.merge(int(m.capturedStart(2)), int(m.capturedLength(2)), marker);
    if (const QRegularExpressionMatch m = r.orderedList.match(text); m.hasMatch())
        formats.merge(int(m.capturedStart(2)), int(m.capturedLength(2)), marker);
    // The first capture ends right before the bracket: in "- [x] done" it ends at 2, and the three
    // units "[x]" are coloured. The dash has its colour from the unordered list rule.
    if (const QRegularExpressionMatch m = r.taskList.match(text); m.hasMatch())
        formats.merge(int(m.capturedEnd(1)), 3, colored(m_theme.taskCheckboxColor));
    if (const QRegularExpressionMatch m = r.horizontalRule.match(text); m.hasMatch())
        formats.merge(int(m.capturedStart()), int(m.capturedLength()), punctuation);

    // setFormat() replaces rather than merges, which is why the layers are combined first and
    // handed over as runs that do not overlap.
    formats.forEachRun([this](int start, int count, const QTextCharFormat &format) { setFormat(start, count, format); });
}
