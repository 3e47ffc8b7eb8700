#include "ParagraphLength.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <utility>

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

// Whether the character at `position` joins the one before it into a grapheme
// cluster when that one is white space: a mark, or a format character such as
// the zero-width joiner. Read without a boundary finder, so text full of white
// space before marks costs no more than other text.
bool extendsCluster(QStringView text, qsizetype position)
{
    char32_t code = text.at(position).unicode();
    if (QChar::isHighSurrogate(code) && position + 1 < text.size() && text.at(position + 1).isLowSurrogate())
        code = QChar::surrogateToUcs4(text.at(position), text.at(position + 1));
    const QChar::Category category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing || category == QChar::Other_Format
        || (code >= 0x1F3FB && code <= 0x1F3FF);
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
            if (breaksAfter(paragraph.at(i)) && !extendsCluster(paragraph, i + 1))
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
    const QStringView all(text);
    QString result;
    // Text before this is in `result`, once a break has been made.
    qsizetype copied = 0;
    const auto breakParagraph = [&](qsizetype start, qsizetype end) {
        if (end - start <= limit)
            return;
        if (result.isNull())
            result.reserve(text.size() + text.size() / limit + 1);
        for (const qsizetype at : breakPositions(all.mid(start, end - start), limit)) {
            result.append(all.mid(copied, start + at - copied));
            result.append(QLatin1Char('\n'));
            copied = start + at;
        }
    };
    // Found with Qt's fast search: line feeds, and only inside a line too
    // long the carriage returns and paragraph separators that end paragraphs too.
    const auto next = [&all](QChar c, qsizetype from, qsizetype end) {
        const qsizetype found = all.mid(from, end - from).indexOf(c);
        return found < 0 ? end : from + found;
    };
    for (qsizetype start = 0; start <= all.size();) {
        const qsizetype end = next(QLatin1Char('\n'), start, all.size());
        if (end - start > limit) {
            qsizetype from = start;
            qsizetype carriageReturn = next(QLatin1Char('\r'), from, end);
            qsizetype separator = next(QChar::ParagraphSeparator, from, end);
            while (from <= end) {
                const qsizetype stop = std::min(carriageReturn, separator);
                breakParagraph(from, stop);
                from = stop + 1;
                if (carriageReturn == stop && from <= end)
                    carriageReturn = next(QLatin1Char('\r'), from, end);
                if (separator == stop && from <= end)
                    separator = next(QChar::ParagraphSeparator, from, end);
            }
        }
        start = end + 1;
    }
    if (result.isNull())
        return text;
    result.append(all.mid(copied));
    return result;
}

int breakLongParagraphs(QTextDocument &document, int from, int to, qsizetype limit)
{
    int made = 0;
    QTextCursor cursor(&document);
    // Each break outside an edit block would have Qt redo its bookkeeping (and
    // a layout its layout) of the rest of the long paragraph: quadratic.
    bool editing = false;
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
        if (!std::exchange(editing, true))
            cursor.beginEditBlock();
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
    if (editing)
        cursor.endEditBlock();
    return made;
}

} // namespace ParagraphLength
