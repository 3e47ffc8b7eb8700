/*
 * Lists the character-format runs of a document range and rewrites them through a callback.
 * transform() works from the list inRange() has already collected, and its positions hold during
 * the edits because only formats change, never text. Empty blocks have no fragments, so a second
 * pass handles them.
 */
#include "TextRuns.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace TextRuns {

QList<Run> inRange(const QTextDocument *document, int start, int end)
{
    QList<Run> runs;
    if (!document || end <= start)
        return runs;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clips the fragment to the range: one covering 10 to 20 in a range of 15 to 30 gives
            // a run of 15 to 20, and one wholly outside gives from >= to and is dropped.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to)
                runs.append(Run{from, to, fragment.charFormat()});
        }
    }
    return runs;
}

bool transform(QTextDocument *document, int start, int end,
               const std::function<QTextCharFormat(const QTextCharFormat &)> &change)
{
    if (!document || end <= start)
        return false;
    bool changed = false;
    QTextCursor cursor(document);
    for (const Run &run : inRange(document, start, end)) {
        const QTextCharFormat updated = change(run.format);
        // A run whose format comes back equal is left alone, so it causes no edit and does not
        // count as a change.
        if (updated == run.format)
            continue;
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(updated);
        changed = true;
    }
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        // A block's length includes its separator, so a length of 1 means it is empty.
        if (block.length() > 1 || block.position() < start)
            continue;
        const QTextCharFormat updated = change(block.charFormat());
        if (updated == block.charFormat())
            continue;
        cursor.setPosition(block.position());
        cursor.setBlockCharFormat(updated);
        changed = true;
    }
    return changed;
}

} // namespace TextRuns
