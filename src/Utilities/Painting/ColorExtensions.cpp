/*
 * Converts colours to and from six-digit hex text, brings them into sRGB, scales their opacity and
 * tints icon images. Hex text is trimmed by whole code points before its digits are checked, so a
 * surrogate pair is never split.
 */
#include "ColorExtensions.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ColorExtensions {

namespace {

// Letters, digits and marks, of any script: what trimming keeps.
bool isAlphanumeric(char32_t codePoint)
{
    return QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint);
}

// `length` reports the code units read, 1 or 2, so the caller can step over them. A surrogate
// without its partner counts as one unit. `index` must lie inside the text.
char32_t codePointAt(QStringView text, qsizetype index, qsizetype &length)
{
    const QChar first = text.at(index);
    if (first.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(first, text.at(index + 1));
    }
    length = 1;
    return first.unicode();
}

// The same, backwards from `end`, which must be at least 1.
char32_t codePointBefore(QStringView text, qsizetype end, qsizetype &length)
{
    const QChar last = text.at(end - 1);
    if (last.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(text.at(end - 2), last);
    }
    length = 1;
    return last.unicode();
}

QStringView trimmed(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    qsizetype length = 0;
    // Text with nothing to keep, such as "##", brings start up to end; the second loop then does
    // not run and the result is empty.
    while (start < end && !isAlphanumeric(codePointAt(text, start, length)))
        start += length;
    while (end > start && !isAlphanumeric(codePointBefore(text, end, length)))
        end -= length;
    return text.mid(start, end - start);
}

// Rounds to the nearest step: 0.5 becomes 127.5, then 128, written as 80.
int hexComponent(float component)
{
    return int(std::clamp(std::round(double(component) * 255.0), 0.0, 255.0));
}

} // namespace

std::optional<QColor> colorFromHex(const QString &text)
{
    // Six user-perceived characters that are all hexadecimal digits are six
    // code units, so counting code units after the digit test is the same rule.
    const QString digits = trimmed(text).toString();
    if (digits.size() != 6)
        return std::nullopt;
    for (const QChar c : digits) {
        // Trimming keeps digits of any script, so ASCII is tested here; after this toUInt() cannot
        // fail.
        const bool isHex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!isHex)
            return std::nullopt;
    }
    // "FFAA00" splits into 255, 170 and 0.
    const uint value = digits.toUInt(nullptr, 16);
    return QColor::fromRgbF(float(((value >> 16) & 0xFF) / 255.0), float(((value >> 8) & 0xFF) / 255.0),
                            float((value & 0xFF) / 255.0), 1.0f);
}

QString toHex(const QColor &color)
{
    const QColor rgb = color.toExtendedRgb();
    return QStringLiteral("#%1%2%3")
        .arg(hexComponent(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(hexComponent(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(hexComponent(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor inRgbSpace(const QColor &color)
{
    // Plain toRgb() has no room for components outside 0…1, so a colour that equals its extended
    // form is returned untouched.
    return color == color.toExtendedRgb() ? color : color.toRgb();
}

QPixmap tintedForChromeIcon(const QPixmap &image, const QColor &color)
{
    if (image.isNull())
        return image;
    QImage tinted = image.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painter before the image it paints on is moved away.
        QPainter painter(&tinted);
        // SourceAtop keeps the alpha of the image, so clear pixels stay clear; a translucent
        // colour mixes with the image's own.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(tinted.rect(), color);
    }
    return QPixmap::fromImage(std::move(tinted));
}

QColor withAlphaScaled(QColor color, double factor)
{
    // The product has to stay within 0…1, the range setAlphaF() takes.
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

} // namespace ColorExtensions
