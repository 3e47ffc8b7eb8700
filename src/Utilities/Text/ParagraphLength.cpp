#include "ParagraphLength.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace ParagraphLength {

namespace {

// Characters either side of a position that decide whether it is a grapheme
// boundary; a cluster longer than that is cut where the limit falls.
constexpr qsizetype clusterContext = 32;

// White space a line may wrap after; no-break spaces hold words together.
bool breaksAfter(QChar c)
{
    return c.isSpace() && c != QChar::Nbsp && c != QChar(0x2007) && c != QChar(0x202F);
}

bool splitsSurrogatePair(QStringView text, qsizetype position)
{
    return position > 0 && position < text.size() && text.at(position).isLowSurrogate()
        && text.at(position - 1).isHighSurrogate();
}

// The grapheme boundary at or before `position` within the context around
// it, never at or before `floor`; -1 when there is none.
qsizetype clusterBoundaryAtOrBefore(QStringView text, qsizetype position, qsizetype floor)
{
    const qsizetype start = std::max(floor, position - clusterContext);
    const qsizetype end = std::min(text.size(), position + clusterContext);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data() + start, end - start);
    finder.setPosition(position - start);
    if (finder.isAtBoundary())
        return position;
    // The window's start counts as a boundary too, but only `floor` is a real one.
    const qsizetype previous = finder.toPreviousBoundary();
    return previous > 0 ? start + previous : -1;
}

} // namespace

QList<qsizetype> breakPositions(QStringView paragraph, qsizetype limit)
{
    Q_ASSERT(limit >= 2);
    QList<qsizetype> breaks;
    qsizetype start = 0;
    while (paragraph.size() - start > limit) {
        const qsizetype mark = start + limit;
        qsizetype at = -1;
        for (qsizetype i = mark - 1; i >= start && at < 0; --i) {
            if (breaksAfter(paragraph.at(i)) && clusterBoundaryAtOrBefore(paragraph, i + 1, start) == i + 1)
                at = i + 1;
        }
        if (at < 0)
            at = clusterBoundaryAtOrBefore(paragraph, mark, start);
        if (at <= start)
            at = splitsSurrogatePair(paragraph, mark) ? mark - 1 : mark;
        breaks.append(at);
        start = at;
    }
    return breaks;
}

QString bounded(const QString &text, qsizetype limit)
{
    const auto endsParagraph = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
    };
    QString result;
    qsizetype copied = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !endsParagraph(text.at(i)))
            continue;
        if (i - start > limit) {
            if (result.isNull())
                result.reserve(text.size() + text.size() / limit + 1);
            const QStringView paragraph = QStringView(text).mid(start, i - start);
            qsizetype from = 0;
            result.append(QStringView(text).mid(copied, start - copied));
            for (const qsizetype at : breakPositions(paragraph, limit)) {
                result.append(paragraph.mid(from, at - from));
                result.append(QLatin1Char('\n'));
                from = at;
            }
            result.append(paragraph.mid(from));
            copied = i;
        }
        start = i + 1;
    }
    if (result.isNull())
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}

int breakLongParagraphs(QTextDocument &document, int from, int to, qsizetype limit)
{
    int made = 0;
    QTextCursor cursor(&document);
    for (QTextBlock block = document.findBlock(std::max(from, 0)); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.length() - 1 <= limit)
            continue;
        const QString text = block.text();
        const QList<qsizetype> breaks = breakPositions(text, limit);
        const int start = block.position();
        QTextBlockFormat format = block.blockFormat();
        if (const QTextList *list = block.textList()) {
            format.setObjectIndex(-1);
            format.setIndent(format.indent() + list->format().indent());
        }
        const QTextCharFormat blockCharFormat = block.charFormat();
        // Last to first, so the earlier positions stay where they were.
        for (auto it = breaks.crbegin(); it != breaks.crend(); ++it) {
            cursor.setPosition(start + int(*it));
            cursor.insertBlock(format, blockCharFormat);
        }
        made += int(breaks.size());
        if (to != INT_MAX)
            to += int(breaks.size());
        block = document.findBlock(start + int(text.size() + breaks.size()));
    }
    return made;
}

} // namespace ParagraphLength
