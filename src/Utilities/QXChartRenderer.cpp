/*
 * Paints a chart block as a rounded card with a faint border, title and caption on a transparent
 * bitmap, and can encode that bitmap as PNG. pngData() draws through image() and adds only the
 * encoding, so both give the same picture. Nothing is kept between calls.
 */
#include "QXChartRenderer.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QColor toColor(const QXChartRGBAColor &color)
{
    const QXChartRGBAColor c = color.normalized();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// Relative luminance from linearised sRGB channels; alpha plays no part. The cut lies well above
// middle grey: a grey of 0.5 gives about 0.21 and counts as dark, one of 0.75 gives about 0.52 and
// counts as light.
bool isLight(const QXChartRGBAColor &color)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QXChartRGBAColor c = color.normalized();
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue) > 0.5;
}

} // namespace

namespace QXChartRenderer {

QImage image(const QXChartBlock &source, double scale)
{
    const QXChartBlock block = source.normalized();
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    // Rounded up so that no part of a point is cut off: 101 points at scale 1.5 take 152 pixels.
    // With the pixel ratio set below, the painter works in points.
    const QSize pixels(int(std::ceil(block.width * scale)), int(std::ceil(block.height * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in, so that the one-point border, centred on the outline, stays inside the
    // image.
    const QRectF card(0.5, 0.5, block.width - 1, block.height - 1);
    const QColor ink = isLight(block.backgroundColor) ? Qt::black : Qt::white;
    QPainterPath outline;
    outline.addRoundedRect(card, 14, 14);
    painter.fillPath(outline, toColor(block.backgroundColor));
    QColor border = ink;
    border.setAlphaF(0.12f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(outline);

    QColor text = ink;
    text.setAlphaF(0.9f);
    painter.setPen(text);
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QRectF inner = card.adjusted(16, 14, -16, -14);
    if (!block.title.isEmpty())
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, painter.fontMetrics().elidedText(block.title, Qt::ElideRight, int(inner.width())));
    if (!block.caption.isEmpty()) {
        font.setPixelSize(12);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        text.setAlphaF(0.58f);
        painter.setPen(text);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignBottom, painter.fontMetrics().elidedText(block.caption, Qt::ElideRight, int(inner.width())));
    }
    painter.end();
    return image;
}

std::optional<QByteArray> pngData(const QXChartBlock &block, double scale)
{
    const QImage rendered = image(block, scale);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (rendered.isNull() || !rendered.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

} // namespace QXChartRenderer
