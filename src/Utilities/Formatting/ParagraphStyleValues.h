#pragma once

#include <QTextBlockFormat>

// The paragraph-style values of note text as they live in a QTextBlockFormat.
// Head indent is the left margin; the first line starts textIndent further; a
// tail indent of 0 or below is the distance from the right edge.
namespace ParagraphStyleValues {

enum class TextList { none = 0, bullet = 1, numbered = 2 };

double headIndent(const QTextBlockFormat &format);
double firstLineHeadIndent(const QTextBlockFormat &format);
void setIndents(QTextBlockFormat &format, double firstLineHeadIndent, double headIndent);
double tailIndent(const QTextBlockFormat &format);
// Only the distance from the right edge (0 or below) can be kept; a positive
// tail indent, measured from the left, counts as none.
void setTailIndent(QTextBlockFormat &format, double tailIndent);
// Extra space between lines, in points.
double lineSpacing(const QTextBlockFormat &format);
void setLineSpacing(QTextBlockFormat &format, double spacing);
double defaultTabInterval(const QTextBlockFormat &format);
void setDefaultTabInterval(QTextBlockFormat &format, double interval);
// A tab stop of the kind given; a decimal stop (DelimiterTab) lines up on the
// decimal point of the user's locale.
QTextOption::Tab tabStop(double position, QTextOption::TabType type);
double hyphenationFactor(const QTextBlockFormat &format);
// Kept at single precision, as the factor has always been stored.
void setHyphenationFactor(QTextBlockFormat &format, double factor);

bool keepsLinesTogether(const QTextBlockFormat &format);
void setKeepsLinesTogether(QTextBlockFormat &format, bool keep);
bool keepWithNext(const QTextBlockFormat &format);
void setKeepWithNext(QTextBlockFormat &format, bool keep);
bool widowControl(const QTextBlockFormat &format);
void setWidowControl(QTextBlockFormat &format, bool control);

TextList textList(const QTextBlockFormat &format);
void setTextList(QTextBlockFormat &format, TextList list);

} // namespace ParagraphStyleValues
