#include "ProjectsBrowserBackdrop.h"

#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/Painting/PaintInTiles.h"
#include "Utilities/Painting/QuillPaneChrome.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace ProjectsBrowserBackdrop {

namespace {

constexpr double tintOpacity = 0.18;
constexpr double shadeAtTopLeft = 0.18;
constexpr double shadeAtBottomRight = 0.08;
// White under the card's surface.
constexpr double cardLift = 0.02;

// An opacity as the raster engine blends it: in 255ths.
double blended(double opacity)
{
    return std::round(std::clamp(opacity, 0.0, 1.0) * 255) / 255;
}

struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;

    static Rgb of(const QColor &color) { return {color.redF() * 255.0, color.greenF() * 255.0, color.blueF() * 255.0}; }

    Rgb beneath(const Rgb &top, double opacity) const
    {
        const double a = blended(opacity);
        return {r + (top.r - r) * a, g + (top.g - g) * a, b + (top.b - b) * a};
    }

    QColor color() const { return QColor::fromRgbF(float(r / 255), float(g / 255), float(b / 255)); }
};

const Rgb black{0, 0, 0};

// The locked glass where it is even: the window colour, its tint (the same
// colour) and the shade at one end.
Rgb lockedGlass(const Rgb &window, double shade)
{
    return window.beneath(window, tintOpacity).beneath(black, shade);
}

// Along the shade's diagonal, as it was laid: from the top-left pixel to the bottom-right one.
QLinearGradient diagonal(const QRect &window, const QColor &atTopLeft, const QColor &atBottomRight)
{
    QLinearGradient gradient(window.topLeft(), window.bottomRight());
    gradient.setColorAt(0, atTopLeft);
    gradient.setColorAt(1, atBottomRight);
    return gradient;
}

// The locked glass layer by layer, inside `clip`.
void paintLockedGlassLayers(QPainter &painter, const QRect &window, const QRectF &clip, const QColor &colour)
{
    QPainterPath shape;
    shape.addRect(QRectF(window));
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.fillRect(window, colour);
    GlassPainter::paintLight(painter, shape, 1.0);
    QColor tint = colour;
    tint.setAlphaF(float(tintOpacity));
    painter.fillRect(window, tint);
    painter.fillRect(window, diagonal(window, QColor::fromRgbF(0, 0, 0, float(shadeAtTopLeft)),
                                      QColor::fromRgbF(0, 0, 0, float(shadeAtBottomRight))));
    painter.restore();
}

void paintLockedGlass(QPainter &painter, const QRect &window, const QPalette &palette)
{
    const QColor colour = palette.color(QPalette::Window);
    const Rgb even = Rgb::of(colour);
    painter.fillRect(window, diagonal(window, lockedGlass(even, shadeAtTopLeft).color(),
                                      lockedGlass(even, shadeAtBottomRight).color()));
    // The highlight along the top and the light edge lie under the tint and
    // the shade, and change in other directions than the shade: their
    // pixels are drawn layer by layer. The edge's sides in bands short
    // enough that no blend goes to the thread pool.
    const QRectF band = GlassPainter::highlightBand(QRectF(window));
    paintLockedGlassLayers(painter, window, band, colour);
    const int top = int(std::ceil(band.bottom()));
    const QRect sides[] = {QRect(window.left(), top, 1, window.bottom() + 1 - top),
                           QRect(window.right(), top, 1, window.bottom() + 1 - top)};
    for (const QRect &side : sides) {
        PaintInTiles::paint(painter, side, QSize(0, 95),
                            [&] { paintLockedGlassLayers(painter, window, QRectF(window), colour); });
    }
    paintLockedGlassLayers(painter, window, QRectF(window.left(), window.bottom(), window.width(), 1), colour);
}

} // namespace

void paint(QPainter &painter, const QRect &window, const QRectF &card, const QPalette &palette,
           const QuillPaneSurface::Settings &cardSurface)
{
    paintLockedGlass(painter, window, palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(QuillPaneSurface::shape(cardSurface).path(card), QColor::fromRgbF(1, 1, 1, cardLift));
    QuillPaneSurface::paintBackground(painter, card, palette, cardSurface, QuillPaneSurface::reducesTransparency());
    painter.restore();
}

} // namespace ProjectsBrowserBackdrop
