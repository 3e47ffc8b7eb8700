#include "WordCount.h"

#include "Platform/MainThread.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Characters that nothing joins to a neighbour in one grapheme (CR LF aside,
// both white space): a text made only of them is counted per character, with
// the same result and without the boundary pass over a long note.
bool standsAlone(char16_t c)
{
    return c < 0x300 || (c >= 0x2000 && c <= 0x206f && c != 0x200c && c != 0x200d) || c == 0xfffc || c == 0xfffd;
}

qint64 counted(const QString &text)
{
    qint64 words = 0;
    bool inWord = false;
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return standsAlone(c.unicode()); })) {
        for (const QChar c : text) {
            const bool separator = c.isSpace();
            if (!separator && !inWord)
                ++words;
            inWord = !separator;
        }
        return words;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        // The cluster's first code point, read in place: this runs once per character.
        char32_t first = text.at(start).unicode();
        if (QChar::isHighSurrogate(first) && start + 1 < end && text.at(start + 1).isLowSurrogate())
            first = QChar::surrogateToUcs4(text.at(start), text.at(start + 1));
        const bool separator = QChar::isSpace(first);
        if (!separator && !inWord)
            ++words;
        inWord = !separator;
        start = end;
    }
    return words;
}

struct Kept {
    // Held, so that its characters cannot be freed and another text take their place.
    QString text;
    qint64 words = 0;
};

// As many as notes are read ahead and kept.
constexpr qsizetype countsKept = 4;

QList<Kept> &kept()
{
    static QList<Kept> counts;
    return counts;
}

} // namespace

namespace WordCount {

qint64 of(const QString &text)
{
    if (!text.isEmpty() && isMainThread()) {
        for (const Kept &each : std::as_const(kept())) {
            if (each.text.isSharedWith(text))
                return each.words;
        }
    }
    return counted(text);
}

void keep(const QString &text, qint64 words)
{
    assertMainThread();
    if (text.isEmpty())
        return;
    QList<Kept> &counts = kept();
    counts.removeIf([&](const Kept &each) { return each.text.isSharedWith(text); });
    counts.append(Kept{text, words});
    while (counts.size() > countsKept)
        counts.removeFirst();
}

} // namespace WordCount
