/*
 * Maps a caret to the range around it, taking either the caret's block or one sentence found by
 * Qt's boundary finder within that block. Sentence ranges are built per block in document
 * coordinates, in ascending order, which the search in compute() relies on to stop early.
 */
#include "FocusedTextRange.h"

#include <QList>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace FocusedTextRange {

namespace {

// Sentences never cross a paragraph break, so one block's text is enough.
QList<Range> sentencesOf(const QTextBlock &block)
{
    QList<Range> sentences;
    const QString text = block.text();
    if (text.isEmpty())
        return sentences;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    int start = 0;
    while (finder.toNextBoundary() != -1) {
        const int end = finder.position();
        int trimmedEnd = end;
        while (trimmedEnd > start && text.at(trimmedEnd - 1).isSpace())
            --trimmedEnd;
        // "Hi. Yes. " has boundaries at 4 and 9 and gives {0, 3} and {4, 4}, relative to the
        // block. A stretch of white space alone gives no range.
        if (trimmedEnd > start)
            sentences.append(Range{block.position() + start, trimmedEnd - start});
        start = end;
    }
    return sentences;
}

// Walks backwards so that blank paragraphs at the end are passed over.
std::optional<Range> lastSentence(const QTextDocument *document)
{
    for (QTextBlock block = document->lastBlock(); block.isValid(); block = block.previous()) {
        const QList<Range> sentences = sentencesOf(block);
        if (!sentences.isEmpty())
            return sentences.last();
    }
    return std::nullopt;
}

} // namespace

std::optional<Range> compute(const QTextDocument *document, int caret, const QString &granularity)
{
    const int length = document->characterCount() - 1;
    if (caret < 0 || caret > length)
        return std::nullopt;

    if (granularity != sentenceGranularity) {
        const QTextBlock block = document->findBlock(std::min(std::max(length - 1, 0), caret));
        const int start = block.position();
        // block.length() counts the separator, which for the last block lies outside the text. In
        // "ab\ncd" with the caret at 4, 3 + 3 is cut to 5, giving {3, 2}.
        const int end = std::min(start + block.length(), length);
        return Range{start, end - start};
    }

    const QTextBlock block = document->findBlock(caret);
    for (const Range &sentence : sentencesOf(block)) {
        if (sentence.start > caret)
            break;
        // The end is exclusive, so a caret right behind a sentence's last character is not in it.
        if (caret < sentence.start + sentence.length)
            return sentence;
    }
    if (caret == length && length > 0)
        return lastSentence(document);
    return std::nullopt;
}

} // namespace FocusedTextRange
