/*
 * Maps paragraph-style values onto a QTextBlockFormat and reads them back. Indents and line
 * spacing use Qt's own margins, text indent and line height; the other values are kept under the
 * ids of TextFormatProperties. A property that was never set reads as 0, false or none, which is
 * what Qt's typed property getters return for it. The functions share no state and change only the
 * format passed in, so a caller still has to apply that format to a block.
 */
#include "ParagraphStyleValues.h"

#include "TextFormatProperties.h"

#include <QLocale>

namespace ParagraphStyleValues {

double headIndent(const QTextBlockFormat &format)
{
    return format.leftMargin();
}

double firstLineHeadIndent(const QTextBlockFormat &format)
{
    return format.leftMargin() + format.textIndent();
}

// Both indents are set together because the text indent is relative to the head: a first line at
// 10 with a head of 30 gives a left margin of 30 and a text indent of -20, which
// firstLineHeadIndent() adds up to 10 again.
void setIndents(QTextBlockFormat &format, double firstLine, double head)
{
    format.setLeftMargin(head);
    format.setTextIndent(firstLine - head);
}

// A right margin of 24 reads as -24; the separate zero case gives 0 rather than a negative zero.
double tailIndent(const QTextBlockFormat &format)
{
    return format.rightMargin() > 0 ? -format.rightMargin() : 0;
}

void setTailIndent(QTextBlockFormat &format, double tailIndent)
{
    format.setRightMargin(tailIndent < 0 ? -tailIndent : 0);
}

void setLineSpacing(QTextBlockFormat &format, double spacing)
{
    format.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
}

double lineSpacing(const QTextBlockFormat &format)
{
    // A line height of another type, such as a proportional one, is not a distance between lines
    // and reads as 0.
    return format.lineHeightType() == QTextBlockFormat::LineDistanceHeight ? format.lineHeight() : 0;
}

double defaultTabInterval(const QTextBlockFormat &format)
{
    return format.doubleProperty(TextFormatProperties::DefaultTabInterval);
}

void setDefaultTabInterval(QTextBlockFormat &format, double interval)
{
    format.setProperty(TextFormatProperties::DefaultTabInterval, interval);
}

QTextOption::Tab tabStop(double position, QTextOption::TabType type)
{
    if (type != QTextOption::DelimiterTab)
        return QTextOption::Tab(position, type);
    // A tab holds one character as its delimiter, but the locale gives a string; one that is not
    // exactly one character long falls back to a full stop.
    const QString point = QLocale().decimalPoint();
    return QTextOption::Tab(position, type, point.size() == 1 ? point.front() : QLatin1Char('.'));
}

double hyphenationFactor(const QTextBlockFormat &format)
{
    return format.doubleProperty(TextFormatProperties::HyphenationFactor);
}

void setHyphenationFactor(QTextBlockFormat &format, double factor)
{
    // A factor of 0.1 reads back as about 0.1000000015, so comparing it with the unrounded double
    // fails.
    format.setProperty(TextFormatProperties::HyphenationFactor, double(float(factor)));
}

void setKeepsLinesTogether(QTextBlockFormat &format, bool keep)
{
    format.setProperty(TextFormatProperties::KeepLinesTogether, keep);
}

void setKeepWithNext(QTextBlockFormat &format, bool keep)
{
    format.setProperty(TextFormatProperties::KeepWithNextLevel, keep ? 1 : 0);
}

void setWidowControl(QTextBlockFormat &format, bool control)
{
    format.setProperty(TextFormatProperties::WidowControlFactor, control ? 0.05 : 0.0);
}

bool keepsLinesTogether(const QTextBlockFormat &format)
{
    return format.boolProperty(TextFormatProperties::KeepLinesTogether);
}

bool keepWithNext(const QTextBlockFormat &format)
{
    return format.intProperty(TextFormatProperties::KeepWithNextLevel) > 0;
}

bool widowControl(const QTextBlockFormat &format)
{
    return format.doubleProperty(TextFormatProperties::WidowControlFactor) > 0;
}

TextList textList(const QTextBlockFormat &format)
{
    // A stored number other than 1 or 2 reads as no list.
    switch (format.intProperty(TextFormatProperties::TextList)) {
    case 1: return TextList::bullet;
    case 2: return TextList::numbered;
    default: return TextList::none;
    }
}

void setTextList(QTextBlockFormat &format, TextList list)
{
    // None removes the property instead of storing 0, so the format compares equal to one that
    // never had a list.
    if (list == TextList::none)
        format.clearProperty(TextFormatProperties::TextList);
    else
        format.setProperty(TextFormatProperties::TextList, int(list));
}

} // namespace ParagraphStyleValues
