#pragma once

#include <QList>
#include <QTextCharFormat>

#include <functional>

class QTextDocument;

// The runs of character formatting inside a document range: the document's
// fragments, clipped to the range. Block separators are not runs.
namespace TextRuns {

struct Run {
    int start = 0;
    int end = 0;
    QTextCharFormat format;
};

QList<Run> inRange(const QTextDocument *document, int start, int end);

// Replaces the format of each run of [start, end) by `change` of it, one run at
// a time, so every run is decided by itself. Returns whether any run changed.
// Empty blocks inside the range take the change as their block character
// format, so typing into them continues the new formatting.
bool transform(QTextDocument *document, int start, int end,
               const std::function<QTextCharFormat(const QTextCharFormat &)> &change);

} // namespace TextRuns
