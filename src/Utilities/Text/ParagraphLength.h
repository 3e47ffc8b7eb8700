#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <climits>

class QTextDocument;

// Qt lays a paragraph out as one piece, about half a second per million
// characters, and again at every keystroke in it. Text coming into a shown
// document is held to paragraphs short enough to lay out at once: a longer
// one is broken into several, keeping every character and its format.
namespace ParagraphLength {

// About 50 ms of layout in a Debug build on a loaded machine.
inline constexpr qsizetype maximumCharacters = 100'000;

// Where `paragraph` breaks so that no piece is longer than `limit`: after the
// last white space before each limit mark, else at the mark, moved back so a
// piece never ends inside a surrogate pair or a grapheme cluster. Ascending;
// empty when the paragraph fits.
QList<qsizetype> breakPositions(QStringView paragraph, qsizetype limit = maximumCharacters);

// `text` with a line feed at every break of each paragraph (between line
// feeds, carriage returns and paragraph separators) that is too long.
QString bounded(const QString &text, qsizetype limit = maximumCharacters);

// Breaks every paragraph of `document` that holds a position in from…to.
// Each break is a new paragraph with the broken one's paragraph format (a list
// item's continuation keeps its indent without a marker of its own). Returns
// how many were made; with an edit block open they join its undo step.
int breakLongParagraphs(QTextDocument &document, int from = 0, int to = INT_MAX,
                        qsizetype limit = maximumCharacters);

} // namespace ParagraphLength
