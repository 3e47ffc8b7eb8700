/*
 * Parses hexadecimal colour text and recolours pixmaps through their alpha channel.
 */
#include "ColorExtensions.h"

#include <QPainter>

namespace ColorExtensions {

std::optional<QColor> colorFromHex(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && !text.at(start).isLetterOrNumber())
        ++start;
    while (end > start && !text.at(end - 1).isLetterOrNumber())
        --end;
    const QString digits = text.mid(start, end - start);
    if (digits.size() != 6)
        return std::nullopt;
    // Checked by hand because letters such as "G" survive the trimming, and a failed toUInt
    // returns 0, which would read as black.
    for (const QChar c : digits) {
        const bool isHex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!isHex)
            return std::nullopt;
    }
    // "#FFAA00" gives bytes 255, 170 and 0, so about 1.0, 0.667 and 0.
    const uint value = digits.toUInt(nullptr, 16);
    return QColor::fromRgbF(float(((value >> 16) & 0xFF) / 255.0), float(((value >> 8) & 0xFF) / 255.0),
                            float((value & 0xFF) / 255.0), 1.0f);
}

QPixmap tintedForChromeIcon(const QPixmap &image, const QColor &color)
{
    QPixmap tinted = image;
    if (tinted.isNull())
        return tinted;
    QPainter painter(&tinted);
    // SourceIn scales the fill by the alpha already there, so transparent pixels stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    return tinted;
}

} // namespace ColorExtensions
