#pragma once

#include <QString>

// Words as the status bar, the inspector and version history count them.
namespace WordCount {

// Runs of characters between white space and line breaks, per grapheme. Any
// thread; on the main thread a count kept for this very text is given back.
qint64 of(const QString &text);
// Keeps a count made elsewhere (a note read ahead of its showing) for that very
// text, so that showing the note does not count its words again. Main thread only.
void keep(const QString &text, qint64 words);

} // namespace WordCount
