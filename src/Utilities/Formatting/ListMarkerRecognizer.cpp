/*
 * Reads list markers at the start of paragraphs, writes them out again, and turns Qt's own lists
 * into marker text with matching paragraph formats. matchedPrefix classifies the text after the
 * leading tabs, and readLineContextFree and readLine combine that with the level. A letter marker
 * can be alphabetical or Roman, so a match may carry an alternate style, which ListRunTracker
 * settles from the numbered line before it at the same level. The tracker has to be given the
 * lines in document order.
 */
#include "ListMarkerRecognizer.h"

#include "Models/Editor/CustomBulletLibrary.h"
#include "ParagraphStyleValues.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextList>

#include <cmath>

namespace {

struct FixedPrefix {
    QString text;
    EditorListStyle style;
};

// Each prefix includes its space, so a bullet character alone is no marker. Several spellings may
// share one style: both dashes give dash, and both box characters give checkbox.
const QList<FixedPrefix> &fixedPrefixes()
{
    static const QList<FixedPrefix> prefixes = {
        {QStringLiteral("\u2022 "), EditorListStyle::disc},      {QStringLiteral("\u25CF "), EditorListStyle::largeBullet},
        {QStringLiteral("\u25B8 "), EditorListStyle::arrow},     {QStringLiteral("\u2013 "), EditorListStyle::dash},
        {QStringLiteral("- "), EditorListStyle::dash},           {QStringLiteral("\u25CB "), EditorListStyle::circle},
        {QStringLiteral("\u25A0 "), EditorListStyle::square},    {QStringLiteral("\u25C6 "), EditorListStyle::diamond},
        {QStringLiteral("\u2605 "), EditorListStyle::star},      {QStringLiteral("\u2713 "), EditorListStyle::checkmark},
        {QStringLiteral("\u2610 "), EditorListStyle::checkbox},  {QStringLiteral("\u2611 "), EditorListStyle::checkbox},
    };
    return prefixes;
}

// Tests only which letters occur, not whether they form a valid numeral: "iiii" and "vx" pass as
// well.
bool spellsRoman(const QString &letters, bool upper)
{
    const QLatin1String numerals = upper ? QLatin1String("IVXLCDM") : QLatin1String("ivxlcdm");
    for (QChar c : letters) {
        if (!QString(numerals).contains(c))
            return false;
    }
    return true;
}

// A trailing carriage return has to go before matching, because the patterns accept any whitespace
// after the dot and "1.\r" would count as a marker.
QString trimmedLineText(const QTextBlock &block)
{
    QString text = block.text();
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

int leadingTabCount(const QString &text)
{
    int tabs = 0;
    while (tabs < text.size() && text.at(tabs) == QLatin1Char('\t'))
        ++tabs;
    return tabs;
}

} // namespace

// Settles an ambiguous letter marker and records the result for the next line. After "h." at the
// same level, "i." arrives as lowerRoman with lowerAlpha as its alternate; the stored lowerAlpha
// equals the alternate, so "i." continues the alphabet.
EditorListStyle ListRunTracker::noteNumbered(const ListPrefixMatch &match, int level)
{
    // Forgetting deeper levels first makes a nested list under a new parent start afresh.
    dropDeeperThan(level);
    EditorListStyle style = match.style;
    if (match.alternateStyle) {
        const auto previous = m_styles.constFind(level);
        // An earlier style counts only if it is one of the two readings; after a decimal line the
        // match's own first choice stands.
        if (previous != m_styles.constEnd() && (*previous == match.style || *previous == *match.alternateStyle))
            style = *previous;
    }
    m_styles.insert(level, style);
    return style;
}

// A bullet ends the lists nested below it but leaves the style at its own level, so a numbered
// list goes on in the same style after it.
void ListRunTracker::noteBullet(int level)
{
    dropDeeperThan(level);
}

void ListRunTracker::dropDeeperThan(int level)
{
    m_styles.removeIf([level](const QHash<int, EditorListStyle>::iterator &it) { return it.key() > level; });
}

namespace ListMarkerRecognizer {

// Expects text whose leading tabs are already removed. The first match wins: fixed prefixes, then
// custom bullets, then decimals, then letters, so a custom bullet cannot take over a built-in
// prefix.
std::optional<ListPrefixMatch> matchedPrefix(const QString &text)
{
    for (const FixedPrefix &prefix : fixedPrefixes()) {
        if (text.startsWith(prefix.text))
            return ListPrefixMatch{prefix.style, int(prefix.text.size()), std::nullopt, std::nullopt};
    }

    // A custom bullet is reported as disc with the bullet itself attached; the added 1 counts the
    // character that follows it.
    if (std::optional<CustomBullet> bullet = CustomBulletLibrary::shared().matchingBullet(text))
        return ListPrefixMatch{EditorListStyle::disc, int(bullet->character.size()) + 1, bullet, std::nullopt};

    // The length covers digits, dot and one whitespace character, so "12. x" gives 4.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+\\.\\s"));
    if (const QRegularExpressionMatch m = decimal.match(text); m.hasMatch())
        return ListPrefixMatch{EditorListStyle::decimal, int(m.capturedLength()), std::nullopt, std::nullopt};

    // A word of any length counts if it is all in one case: "ab. " matches, "Ab. " does not.
    static const QRegularExpression letters(QStringLiteral("^([a-z]+|[A-Z]+)\\.\\s"));
    const QRegularExpressionMatch m = letters.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString word = m.captured(1);
    const bool upper = word.at(0).isUpper();
    const EditorListStyle alpha = upper ? EditorListStyle::upperAlpha : EditorListStyle::lowerAlpha;
    const EditorListStyle roman = upper ? EditorListStyle::upperRoman : EditorListStyle::lowerRoman;
    ListPrefixMatch match{alpha, int(m.capturedLength()), std::nullopt, std::nullopt};
    if (spellsRoman(word, upper)) {
        // More than one letter, or a lone "i", is taken as Roman first, and any other single
        // numeral letter as alphabetical first. So "ii" is Roman with an alphabetical alternate,
        // "c" the reverse, and "b" has no alternate.
        const bool romanFirst = word.size() > 1 || word.compare(QLatin1String("i"), Qt::CaseInsensitive) == 0;
        match.style = romanFirst ? roman : alpha;
        match.alternateStyle = romanFirst ? alpha : roman;
    }
    return match;
}

// Subtracts the largest value that fits until nothing is left: 1994 gives M, CM, XC, IV. Listing
// the subtractive pairs as values of their own yields IV instead of IIII. Numbers below 1 count as
// 1, and from 4000 on M simply repeats.
QString romanString(int number)
{
    static const std::pair<int, const char *> numerals[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"},
    };
    int rest = std::max(number, 1);
    QString result;
    for (const auto &[value, text] : numerals) {
        while (rest >= value) {
            result += QLatin1String(text);
            rest -= value;
        }
    }
    return result;
}

// Counts A to Z, then AA, AB and so on. This system has no zero digit, so 1 is taken off before
// both the remainder and the division. For 28, 27 % 26 = 1 gives B and 27 / 26 = 1 leaves A,
// making "AB"; 26 gives Z and stops.
QString alphaString(int number)
{
    int rest = std::max(number, 1);
    QString result;
    while (rest > 0) {
        const int digit = (rest - 1) % 26;
        result.prepend(QChar(u'A' + digit));
        rest = (rest - 1) / 26;
    }
    return result;
}

// The text that matchedPrefix reads back, with one tab per level in front: lowerRoman at level 2
// with number 4 gives two tabs and "iv. ". Bullets ignore the number, and a missing number counts
// as 1.
QString markerPrefix(EditorListStyle style, int level, std::optional<int> number)
{
    const int n = number.value_or(1);
    QString marker;
    switch (style) {
    case EditorListStyle::decimal: marker = QString::number(n) + QLatin1Char('.'); break;
    case EditorListStyle::upperRoman: marker = romanString(n) + QLatin1Char('.'); break;
    case EditorListStyle::lowerRoman: marker = romanString(n).toLower() + QLatin1Char('.'); break;
    case EditorListStyle::upperAlpha: marker = alphaString(n) + QLatin1Char('.'); break;
    case EditorListStyle::lowerAlpha: marker = alphaString(n).toLower() + QLatin1Char('.'); break;
    default: marker = EditorListStyles::bulletMarker(style); break;
    }
    return QString(std::max(level, 0), QLatin1Char('\t')) + marker + QLatin1Char(' ');
}

// Reverses the head indent that listParagraphStyle computes, level * 24 + 18, so the constants in
// both must agree: 66 gives (66 - 18) / 24 = 2. At 18 or less the margin says nothing about
// nesting and the tabs decide.
int listLevel(const QTextBlockFormat &format, int leadingTabs)
{
    const double headIndent = format.leftMargin();
    if (headIndent > 18)
        return std::max(0, int(std::lround((headIndent - 18) / 24)));
    return leadingTabs;
}

QTextBlockFormat listParagraphStyle(EditorListStyle style, int level)
{
    constexpr double levelIndent = 24;
    constexpr double markerIndent = 18;
    const int safeLevel = std::max(level, 0);
    QTextBlockFormat format;
    ParagraphStyleValues::setIndents(format, levelIndent * safeLevel, levelIndent * safeLevel + markerIndent);
    // Qt measures tab stops from the start of the line, which already stands at
    // the level's indent: the leading level tabs get hair-width stops, and a tab
    // after the marker reaches the head indent, where wrapped lines start.
    QList<QTextOption::Tab> tabs;
    // The bound keeps the hair-width stops below the marker stop, so the list stays ascending at
    // any depth. Level 2 gives stops at 0.25, 0.5 and 18.
    for (int i = 1; i <= safeLevel && i * 0.25 < markerIndent; ++i)
        tabs.append(QTextOption::Tab(i * 0.25, QTextOption::LeftTab));
    tabs.append(QTextOption::Tab(markerIndent, QTextOption::LeftTab));
    format.setTabPositions(tabs);
    ParagraphStyleValues::setDefaultTabInterval(format, levelIndent);
    ParagraphStyleValues::setTextList(format, EditorListStyles::isNumbered(style) ? ParagraphStyleValues::TextList::numbered
                                                                                 : ParagraphStyleValues::TextList::bullet);
    return format;
}

// Starts from a copy of `existing`, so properties other than the indents and the list kind are
// carried over.
QTextBlockFormat plainParagraphStyle(const std::optional<QTextBlockFormat> &existing)
{
    QTextBlockFormat format = existing.value_or(QTextBlockFormat());
    ParagraphStyleValues::setIndents(format, 0, 0);
    ParagraphStyleValues::setTextList(format, ParagraphStyleValues::TextList::none);
    return format;
}

// Works in two passes: the first records style, level and number of each list item, the second
// takes the items out of their lists and writes the markers as text.
void convertNativeLists(QTextDocument *document)
{
    struct Item {
        int blockNumber;
        EditorListStyle style;
        int level;
        int number;
    };
    // Numbers are read before any item leaves its list, which would renumber the rest.
    QList<Item> items;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextList *list = block.textList();
        if (!list)
            continue;
        const QTextListFormat listFormat = list->format();
        // Styles not named in the switch, the plain disc among them, stay disc.
        EditorListStyle style = EditorListStyle::disc;
        switch (listFormat.style()) {
        case QTextListFormat::ListCircle: style = EditorListStyle::circle; break;
        case QTextListFormat::ListSquare: style = EditorListStyle::square; break;
        case QTextListFormat::ListDecimal: style = EditorListStyle::decimal; break;
        case QTextListFormat::ListLowerAlpha: style = EditorListStyle::lowerAlpha; break;
        case QTextListFormat::ListUpperAlpha: style = EditorListStyle::upperAlpha; break;
        case QTextListFormat::ListLowerRoman: style = EditorListStyle::lowerRoman; break;
        case QTextListFormat::ListUpperRoman: style = EditorListStyle::upperRoman; break;
        default: break;
        }
        // Qt's list indent starts at 1 and its item numbers at 0, while levels here start at 0 and
        // markers at 1.
        items.append({block.blockNumber(), style, std::max(listFormat.indent() - 1, 0), list->itemNumber(block) + 1});
    }
    // A document without lists is left untouched and gains no undo step.
    if (items.isEmpty())
        return;
    QTextCursor cursor(document);
    // One edit block makes the whole conversion a single undo step.
    cursor.beginEditBlock();
    for (auto item = items.crbegin(); item != items.crend(); ++item) {
        // The recorded block numbers stay valid throughout, because an inserted marker contains no
        // paragraph break.
        const QTextBlock block = document->findBlockByNumber(item->blockNumber);
        // The item leaves its list first, since QTextList::remove adds the list's indent to the
        // block format, which setBlockFormat below then replaces whole.
        if (QTextList *list = block.textList())
            list->remove(block);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(listParagraphStyle(item->style, item->level));
        // The marker takes the character format found at the paragraph's start.
        cursor.insertText(markerPrefix(item->style, item->level, item->number), cursor.charFormat());
    }
    cursor.endEditBlock();
}

namespace {

// A block's leading tabs and the list marker after them.
struct BlockMarker {
    int tabs = 0;
    ListPrefixMatch match;
};

std::optional<BlockMarker> blockMarker(const QTextBlock &block)
{
    if (!block.isValid())
        return std::nullopt;
    const QString text = trimmedLineText(block);
    const int tabs = leadingTabCount(text);
    const std::optional<ListPrefixMatch> match = matchedPrefix(text.mid(tabs));
    if (!match)
        return std::nullopt;
    return BlockMarker{tabs, *match};
}

ListLine lineOf(const QTextBlock &block, const BlockMarker &marker)
{
    // The prefix length handed on includes the tabs: two tabs and "1. " give 2 + 3 = 5.
    return ListLine{marker.match.style, listLevel(block.blockFormat(), marker.tabs), marker.tabs,
                    marker.tabs + marker.match.prefixLength, marker.match.customBullet};
}

} // namespace

// Looks at this paragraph alone, so an ambiguous letter marker keeps the first reading from
// matchedPrefix.
std::optional<ListLine> readLineContextFree(const QTextBlock &block)
{
    const std::optional<BlockMarker> marker = blockMarker(block);
    if (!marker)
        return std::nullopt;
    return lineOf(block, *marker);
}

// Like readLineContextFree, but an ambiguous letter marker is settled by the lines above it. Only
// such markers pay for the walk back through the list.
std::optional<ListLine> readLine(const QTextBlock &block)
{
    const std::optional<BlockMarker> marker = blockMarker(block);
    if (!marker)
        return std::nullopt;
    ListLine line = lineOf(block, *marker);
    if (!marker->match.alternateStyle)
        return line;

    // Walk back to the start of this list, then replay it forward as renumbering does.
    QTextBlock start = block;
    // The list reaches up through paragraphs with a marker of any style or level and ends at the
    // first one without.
    while (start.previous().isValid() && readLineContextFree(start.previous()))
        start = start.previous();
    ListRunTracker tracker;
    for (QTextBlock b = start; b != block; b = b.next()) {
        // The walk back found a marker on each of these paragraphs, so the match can be
        // dereferenced without a test.
        const std::optional<BlockMarker> m = blockMarker(b);
        const int level = listLevel(b.blockFormat(), m->tabs);
        if (EditorListStyles::isNumbered(m->match.style))
            tracker.noteNumbered(m->match, level);
        else
            tracker.noteBullet(level);
    }
    // After "g." and "h." the line "i." comes out as lowerAlpha; standing alone it stays
    // lowerRoman.
    line.style = tracker.noteNumbered(marker->match, line.level);
    return line;
}

} // namespace ListMarkerRecognizer
