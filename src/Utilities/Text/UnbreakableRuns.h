#pragma once

#include <QStringView>

class QTextDocument;

// Qt breaks a line by reading on to the next place a line may break, from the
// start of every line; when it finds none within the width it lays the line
// out again character by character. A stretch with no such place (hex
// digits, one long token, a row of ">") thus costs time quadratic in its
// length: a second for 100,000 characters, whatever their paragraphs. Text
// holding one is wrapped at any character instead, which costs no more than
// prose, and its characters stay as they are.
namespace UnbreakableRuns {

// Far longer than any word or link a person writes; Qt lays a paragraph of
// such stretches out in well under a frame.
inline constexpr qsizetype maximumLength = 1'000;

// Whether `text` holds more than `limit` characters in a row with no place
// where a line may break between them (Unicode's line breaking, as Qt's).
bool holdsLongRun(QStringView text, qsizetype limit = maximumLength);

// Whether the paragraphs of `document` that hold a position in from…from+added
// hold such a stretch that reaches into that range.
bool changeHoldsLongRun(const QTextDocument &document, int from, int added, qsizetype limit = maximumLength);

} // namespace UnbreakableRuns
