#include "CaselessTextSearch.h"

#include <QTextBoundaryFinder>

namespace CaselessTextSearch {

namespace {

QString folded(QStringView text, Folding folding)
{
    const QString cased = folding == Folding::lowerCase ? text.toString().toLower() : text.toString().toCaseFolded();
    return cased.normalized(QString::NormalizationForm_D);
}

bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        // CR LF is one character; anything past ASCII may combine or decompose.
        if (c.unicode() >= 0x80 || c == u'\r')
            return false;
    }
    return true;
}

// The text folded one character (grapheme) at a time, with the original
// position of every character boundary of the folded text.
struct FoldedText {
    QString text;
    // Folded offset → original offset, present only at character boundaries.
    QHash<qsizetype, qsizetype> boundaries;
};

FoldedText foldByCharacter(const QString &text, Folding folding)
{
    FoldedText result;
    result.text.reserve(text.size());
    result.boundaries.insert(0, 0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end == start)
            continue;
        result.text += folded(QStringView(text).mid(start, end - start), folding);
        result.boundaries.insert(result.text.size(), end);
        start = end;
    }
    return result;
}

} // namespace

PreparedQuery::PreparedQuery(const QString &query, Folding folding)
    : m_folding(folding), m_needle(folded(query, folding)), m_plainAscii(isPlainAscii(query))
{
}

QList<Range> matches(const QString &text, const PreparedQuery &query, bool firstOnly)
{
    QList<Range> found;
    const QString &needle = query.m_needle;
    if (needle.isEmpty() || text.isEmpty())
        return found;

    if (query.m_plainAscii && isPlainAscii(text)) {
        // Folding keeps ASCII's length, so a longer query cannot be inside.
        if (needle.size() > text.size())
            return found;
        const QString haystack = folded(text, query.m_folding);
        for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size())) {
            found.append({at, needle.size()});
            if (firstOnly)
                break;
        }
        return found;
    }

    // Cheap refusal first: most texts do not hold the query at all.
    if (!folded(text, query.m_folding).contains(needle))
        return found;
    const FoldedText haystack = foldByCharacter(text, query.m_folding);
    qsizetype from = 0;
    while (from <= haystack.text.size() - needle.size()) {
        const qsizetype at = haystack.text.indexOf(needle, from);
        if (at < 0)
            break;
        const auto start = haystack.boundaries.constFind(at);
        const auto end = haystack.boundaries.constFind(at + needle.size());
        if (start == haystack.boundaries.cend() || end == haystack.boundaries.cend()) {
            ++from;
            continue;
        }
        found.append({*start, *end - *start});
        if (firstOnly)
            break;
        from = at + needle.size();
    }
    return found;
}

QList<Range> matches(const QString &text, const QString &query, Folding folding, bool firstOnly)
{
    return matches(text, PreparedQuery(query, folding), firstOnly);
}

bool contains(const QString &text, const QString &query, Folding folding)
{
    return contains(text, PreparedQuery(query, folding));
}

bool contains(const QString &text, const PreparedQuery &query)
{
    return !matches(text, query, true).isEmpty();
}

} // namespace CaselessTextSearch
