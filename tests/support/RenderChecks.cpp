/*
 * Measures rendered images pixel by pixel, so tests can judge what is visible instead of comparing
 * whole pictures. The region scans cut their rectangle to the image, blend translucent pixels over
 * the window colour, and then count, bound or tally them. Contrast is the common yardstick: it
 * rests on luminance, which rests on linearised channels. The ring check differs in sampling a few
 * single points without clipping or blending.
 */
#include "RenderChecks.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace RenderChecks {

namespace {

double linear(double channel)
{
    // Undoes the sRGB encoding, with its straight segment near black; 0.5 becomes about 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QRect clipped(const QImage &image, const QRect &region)
{
    // A region wholly outside gives an empty rectangle whose bottom lies above its top, so the
    // callers' loops do not run.
    return region.intersected(image.rect());
}

// A pixel as it shows: a translucent one over the window colour it would
// sit on in its window.
QColor shownPixel(const QImage &image, int x, int y)
{
    const QColor pixel = image.pixelColor(x, y);
    if (pixel.alpha() == 255)
        return pixel;
    // Plain source-over blending: black at half alpha over a white window reads as mid grey. The
    // result is opaque, and depends on the palette at the time of the call.
    const QColor backdrop = QGuiApplication::palette().color(QPalette::Window);
    const double a = pixel.alphaF();
    return QColor::fromRgbF(float(pixel.redF() * a + backdrop.redF() * (1 - a)),
                            float(pixel.greenF() * a + backdrop.greenF() * (1 - a)),
                            float(pixel.blueF() * a + backdrop.blueF() * (1 - a)));
}

} // namespace

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // The weights add up to 1, so white gives 1. Alpha is ignored: a translucent colour counts as
    // its opaque one.
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor dominantColor(const QImage &image, const QRect &region)
{
    QHash<QRgb, int> counts;
    const QRect area = clipped(image, region);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shownPixel(image, x, y).rgb()];
    QRgb best = 0;
    // Starts below any real count; with an empty region nothing replaces `best`, and the answer is
    // black.
    int bestCount = -1;
    // Between equally common colours the first one met wins, and the hash's order is not fixed.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor::fromRgb(best);
}

int inkPixels(const QImage &image, const QRect &region, const QColor &background, double ratio)
{
    int count = 0;
    const QRect area = clipped(image, region);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (contrast(shownPixel(image, x, y), background) >= ratio)
                ++count;
    return count;
}

QRect inkBounds(const QImage &image, const QRect &region, const QColor &background, double ratio)
{
    // Starts null, and uniting with a null rectangle yields the other one, so the first ink pixel
    // sets the bounds. They are in image coordinates, not relative to the region.
    QRect bounds;
    const QRect area = clipped(image, region);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (contrast(shownPixel(image, x, y), background) >= ratio)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool showsLegibleInk(const QImage &image, const QRect &region, int minimum)
{
    // The background is whatever covers most of the region, so the region should be chosen with
    // more background than ink.
    return inkPixels(image, region, dominantColor(image, region)) >= minimum;
}

int pixelsNear(const QImage &image, const QRect &region, const QColor &color, int tolerance)
{
    int count = 0;
    const QRect area = clipped(image, region);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = shownPixel(image, x, y);
            if (std::abs(pixel.red() - color.red()) <= tolerance && std::abs(pixel.green() - color.green()) <= tolerance
                && std::abs(pixel.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

FocusChange focusChange(const QImage &unfocused, const QImage &focused, const QRect &control)
{
    FocusChange change;
    // For a 40 × 40 control: a circle's perimeter of about 125.7, two wide, times 0.75, gives 188.
    // The control's full size counts even where the image cuts it off.
    change.needed = int(2 * std::numbers::pi / 2 * (control.width() + control.height()) * 0.75);
    // The margin of 6 takes in a ring drawn outside the control; cutting to both images keeps each
    // read in range.
    const QRect area = clipped(unfocused, control.adjusted(-6, -6, 6, 6)).intersected(focused.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (contrast(shownPixel(unfocused, x, y), shownPixel(focused, x, y)) >= 3.0)
                ++change.changed;
    return change;
}

QStringList ringFaults(const QImage &shown, const QImage &behind, const QRect &ring, const QPoint &origin)
{
    // Each pair is a point two pixels in from the edge, on the ring, and one on the edge itself,
    // in the halo. For a ring from row 10 to row 30, the top pair reads rows 12 and 10, the bottom
    // pair 28 and 30.
    const std::pair<QPoint, QPoint> sides[] = {
        {{ring.center().x(), ring.top() + 2}, {ring.center().x(), ring.top()}},
        {{ring.center().x(), ring.bottom() - 2}, {ring.center().x(), ring.bottom()}},
        {{ring.left() + 2, ring.center().y()}, {ring.left(), ring.center().y()}},
        {{ring.right() - 2, ring.center().y()}, {ring.right(), ring.center().y()}}};
    QStringList faults;
    for (const auto &[on, outside] : sides) {
        // Read without blending, so the images should be opaque, and the sampled points must lie
        // inside both.
        const QColor drawn = shown.pixelColor(on);
        for (const auto &[against, other] : {std::pair(QStringLiteral("behind it"), behind.pixelColor(on)),
                                             std::pair(QStringLiteral("its halo"), shown.pixelColor(outside))}) {
            const double ratio = contrast(drawn, other);
            // Up to two entries per side; an empty list means the ring passed. `origin` only
            // shifts the reported position, not the point read.
            if (ratio < 3.0)
                faults.append(QStringLiteral("at %1,%2: %3 against %4 %5 is %6:1")
                                  .arg(origin.x() + on.x())
                                  .arg(origin.y() + on.y())
                                  .arg(drawn.name(), against, other.name(), QString::number(ratio, 'f', 2)));
        }
    }
    return faults;
}

} // namespace RenderChecks
