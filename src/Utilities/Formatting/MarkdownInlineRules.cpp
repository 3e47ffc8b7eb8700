#include "MarkdownInlineRules.h"

namespace MarkdownInlineRules {

namespace {

// For every offset, the first offset at or after it where `at` holds; the
// line's length where it never does.
template <typename Predicate>
std::vector<qsizetype> nextWhere(qsizetype length, Predicate at)
{
    std::vector<qsizetype> next(std::size_t(length) + 1, length);
    for (qsizetype i = length - 1; i >= 0; --i)
        next[std::size_t(i)] = at(i) ? i : next[std::size_t(i) + 1];
    return next;
}

// The code point that starts at i, and the one that ends just before i.
char32_t codePointAt(const QString &line, qsizetype i)
{
    const QChar c = line.at(i);
    if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, line.at(i + 1));
    return c.unicode();
}

char32_t codePointBefore(const QString &line, qsizetype i)
{
    const QChar c = line.at(i - 1);
    if (c.isLowSurrogate() && i >= 2 && line.at(i - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(line.at(i - 2), c);
    return c.unicode();
}

// \w of a Unicode-aware expression: letters, digits and the underscore.
bool isWord(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); }

// A doubled marker around content of at least one character, closed by the
// same marker.
std::vector<Match> paired(const QString &line, QChar first, QChar second = QChar())
{
    const qsizetype n = line.size();
    const auto markerAt = [&line, n](qsizetype i, QChar marker) {
        return i + 1 < n && line.at(i) == marker && line.at(i + 1) == marker;
    };
    const std::vector<qsizetype> nextFirst = nextWhere(n, [&](qsizetype i) { return markerAt(i, first); });
    std::vector<qsizetype> nextSecond;
    if (!second.isNull())
        nextSecond = nextWhere(n, [&](qsizetype i) { return markerAt(i, second); });
    std::vector<Match> matches;
    qsizetype p = 0;
    while (p + 5 <= n) {
        const bool isFirst = markerAt(p, first);
        const bool isSecond = !second.isNull() && markerAt(p, second);
        if (!isFirst && !isSecond) {
            ++p;
            continue;
        }
        // The content's first character may itself be a marker character,
        // and may be the first half of a surrogate pair.
        qsizetype from = p + 3;
        if (line.at(p + 2).isHighSurrogate() && p + 3 < n && line.at(p + 3).isLowSurrogate())
            ++from;
        const std::vector<qsizetype> &next = isFirst ? nextFirst : nextSecond;
        const qsizetype close = from <= n ? next[std::size_t(from)] : n;
        if (close >= n) {
            ++p;
            continue;
        }
        matches.push_back({p, close + 2, p, p + 2, p + 2, close});
        p = close + 2;
    }
    return matches;
}

} // namespace

std::vector<Match> bold(const QString &line)
{
    return paired(line, u'*', u'_');
}

std::vector<Match> strikethrough(const QString &line)
{
    std::vector<Match> matches = paired(line, u'~');
    // Its one capture is the content.
    for (Match &m : matches) {
        m.start1 = m.start2;
        m.end1 = m.end2;
        m.start2 = m.end2 = 0;
    }
    return matches;
}

std::vector<Match> italic(const QString &line)
{
    const qsizetype n = line.size();
    // A closing marker at q: the marker, no '*' or space before it, no '*'
    // or word character after it.
    const auto closesAt = [&line, n](qsizetype q, QChar marker) {
        if (line.at(q) != marker || q == 0)
            return false;
        const char32_t before = codePointBefore(line, q);
        if (before == U'*' || QChar::isSpace(before))
            return false;
        if (q + 1 < n) {
            const char32_t after = codePointAt(line, q + 1);
            if (after == U'*' || isWord(after))
                return false;
        }
        return true;
    };
    const std::vector<qsizetype> nextStar = nextWhere(n, [&](qsizetype q) { return closesAt(q, u'*'); });
    const std::vector<qsizetype> nextUnderscore = nextWhere(n, [&](qsizetype q) { return closesAt(q, u'_'); });
    std::vector<Match> matches;
    qsizetype p = 0;
    while (p + 2 < n) {
        const QChar marker = line.at(p);
        const bool opens = (marker == u'*' || marker == u'_')
            && (p == 0 || (codePointBefore(line, p) != U'*' && !isWord(codePointBefore(line, p))))
            && line.at(p + 1) != u'*' && !QChar::isSpace(codePointAt(line, p + 1));
        if (!opens) {
            ++p;
            continue;
        }
        const qsizetype from = p + 1 + (QChar::requiresSurrogates(codePointAt(line, p + 1)) ? 2 : 1);
        const std::vector<qsizetype> &next = marker == u'*' ? nextStar : nextUnderscore;
        const qsizetype close = from < n ? next[std::size_t(from)] : n;
        if (close >= n) {
            ++p;
            continue;
        }
        matches.push_back({p, close + 1, p, p + 1, p + 1, close});
        p = close + 1;
    }
    return matches;
}

std::vector<Match> inlineCode(const QString &line)
{
    std::vector<Match> matches;
    qsizetype p = line.indexOf(u'`');
    while (p >= 0) {
        const qsizetype close = line.indexOf(u'`', p + 1);
        if (close < 0)
            break;
        // Two backticks in a row hold nothing; the second may open the next span.
        if (close == p + 1) {
            p = close;
            continue;
        }
        matches.push_back({p, close + 1, p + 1, close});
        p = line.indexOf(u'`', close + 1);
    }
    return matches;
}

std::vector<Match> link(const QString &line)
{
    const qsizetype n = line.size();
    const std::vector<qsizetype> nextBracket = nextWhere(n, [&line](qsizetype i) { return line.at(i) == u']'; });
    const std::vector<qsizetype> nextParen = nextWhere(n, [&line](qsizetype i) { return line.at(i) == u')'; });
    std::vector<Match> matches;
    for (qsizetype p = 0; p + 6 <= n; ++p) {
        if (line.at(p) != u'[')
            continue;
        // Neither part may hold its closing character, so each ends at the first one.
        const qsizetype bracket = nextBracket[std::size_t(p + 1)];
        if (bracket == p + 1 || bracket + 2 >= n || line.at(bracket + 1) != u'(')
            continue;
        const qsizetype paren = nextParen[std::size_t(bracket + 2)];
        if (paren == bracket + 2 || paren >= n)
            continue;
        matches.push_back({p, paren + 1, p + 1, bracket, bracket + 2, paren});
        p = paren;
    }
    return matches;
}

} // namespace MarkdownInlineRules
