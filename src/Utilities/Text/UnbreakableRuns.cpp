#include "UnbreakableRuns.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>

namespace UnbreakableRuns {

namespace {

// White space a line may break after; no-break spaces hold their neighbours together.
bool breaksAfter(QChar c)
{
    return c.isSpace() && c != QChar::Nbsp && c != QChar(0x2007) && c != QChar(0x202F);
}

// The last place strictly inside `window` where a line may break; 0 when there is none.
qsizetype lastBreakInside(QStringView window)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, window.data(), window.size());
    finder.toEnd();
    return std::max<qsizetype>(finder.toPreviousBoundary(), 0);
}

} // namespace

bool holdsLongRun(QStringView text, qsizetype limit)
{
    // White space ends a stretch at a glance; only a stretch without any that
    // grows past the limit is read by Unicode's rules, `limit` characters at a
    // time, so text of any kind costs time linear in its length.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (breaksAfter(text.at(i))) {
            start = i + 1;
            continue;
        }
        if (i - start < limit)
            continue;
        const qsizetype inside = lastBreakInside(text.mid(start, limit + 1));
        if (inside == 0)
            return true;
        start += inside;
    }
    return false;
}

bool changeHoldsLongRun(const QTextDocument &document, int from, int added, qsizetype limit)
{
    const qsizetype to = qsizetype(from) + added;
    for (QTextBlock block = document.findBlock(std::max(from, 0)); block.isValid() && block.position() <= to;
         block = block.next()) {
        const qsizetype length = block.length() - 1;
        if (length <= limit)
            continue;
        // A stretch longer than `limit` that reaches into the change has more
        // than `limit` of its characters within `limit` of it.
        const qsizetype start = std::clamp<qsizetype>(from - block.position() - limit, 0, length);
        const qsizetype end = std::clamp<qsizetype>(to - block.position() + limit, 0, length);
        if (end - start > limit && holdsLongRun(QStringView(block.text()).mid(start, end - start), limit))
            return true;
    }
    return false;
}

} // namespace UnbreakableRuns
