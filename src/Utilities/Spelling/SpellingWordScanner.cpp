/*
 * Works in two steps: the text is cut into tokens at white space and object characters, and each
 * token that does not look like code is then cut into runs of letters. Positions count UTF-16
 * units from the start of the text. Words and excluded ranges are walked forward together, once,
 * which is why the ranges must come sorted.
 */
#include "SpellingWordScanner.h"

namespace SpellingWordScanner {

namespace {

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

bool isWordCharacter(QChar c)
{
    // Marks count so that a letter followed by a separate combining accent does not split its
    // word.
    return c.isLetter() || c.isMark();
}

// Characters that end a token: space, line and paragraph breaks, object characters.
bool isTokenBreak(QChar c)
{
    return c.isSpace() || c == QChar::ObjectReplacementCharacter || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator || c == QChar(0x2028) || c == QLatin1Char('\f');
}

// One sign of code condemns the whole token, so "3rd" and "camelCase" yield no words at all, while
// "USA" passes, having no small letter before a capital. A dot counts only between letters or
// digits: "file.txt" is skipped, "end." is not.
bool isCodeLike(QStringView token)
{
    static const QString codeCharacters = QStringLiteral("_/\\=<>{}#$%^&*|~`@+");
    if (token.startsWith(u"www.", Qt::CaseInsensitive) || token.contains(u"://"))
        return true;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const QChar c = token.at(i);
        if (c.isDigit() || codeCharacters.contains(c))
            return true;
        // A dot or colon between letters: a file name, a host, a scope.
        if ((c == QLatin1Char('.') || c == QLatin1Char(':')) && i > 0 && i + 1 < token.size()
            && token.at(i - 1).isLetterOrNumber() && token.at(i + 1).isLetterOrNumber())
            return true;
        // A capital after a small letter: camelCase.
        if (c.isUpper() && i > 0 && token.at(i - 1).isLower())
            return true;
    }
    // The loop misses a double colon, as neither colon has a letter on both sides, so
    // "std::string" is caught here.
    return token.contains(u"()") || token.contains(u"->") || token.contains(u"::");
}

} // namespace

QList<Word> words(QStringView text, const QList<Range> &excluded)
{
    QList<Word> found;
    qsizetype nextExcluded = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && isTokenBreak(text.at(i)))
            ++i;
        const qsizetype tokenStart = i;
        while (i < text.size() && !isTokenBreak(text.at(i)))
            ++i;
        const QStringView token = text.mid(tokenStart, i - tokenStart);
        if (token.isEmpty() || isCodeLike(token))
            continue;
        for (qsizetype w = 0; w < token.size();) {
            if (!isWordCharacter(token.at(w))) {
                ++w;
                continue;
            }
            qsizetype end = w;
            // An apostrophe belongs to the word only when a letter or mark follows: "don't" is one
            // word of 5, "dogs'" gives "dogs".
            while (end < token.size()
                   && (isWordCharacter(token.at(end))
                       || (isApostrophe(token.at(end)) && end + 1 < token.size() && isWordCharacter(token.at(end + 1)))))
                ++end;
            const int start = int(tokenStart + w);
            const int length = int(end - w);
            // Moves on before the tests below, so that each continue resumes after this word.
            w = end;
            if (length < 2 || length > maximumWordLength)
                continue;
            // Word starts only grow, so a range that ends at or before this one can be left behind
            // for good.
            while (nextExcluded < excluded.size()
                   && excluded.at(nextExcluded).start + excluded.at(nextExcluded).length <= start)
                ++nextExcluded;
            // An overlap of any size drops the word. With a range at 4 of length 6, a word at 8 is
            // dropped, while one at 10 is kept because the range was passed above.
            if (nextExcluded < excluded.size() && excluded.at(nextExcluded).start < start + length)
                continue;
            found.append(Word{start, length});
        }
    }
    return found;
}

} // namespace SpellingWordScanner
