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
// Extra space between lines, in points.
double lineSpacing(const QTextBlockFormat &format);
double defaultTabInterval(const QTextBlockFormat &format);
void setDefaultTabInterval(QTextBlockFormat &format, double interval);
double hyphenationFactor(const QTextBlockFormat &format);

bool keepsLinesTogether(const QTextBlockFormat &format);
bool keepWithNext(const QTextBlockFormat &format);
bool widowControl(const QTextBlockFormat &format);

TextList textList(const QTextBlockFormat &format);
void setTextList(QTextBlockFormat &format, TextList list);

} // namespace ParagraphStyleValues
