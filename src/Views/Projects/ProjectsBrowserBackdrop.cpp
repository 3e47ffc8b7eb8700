#include "ProjectsBrowserBackdrop.h"

#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/Painting/PaintInTiles.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Utilities/Painting/SlantedGradientFill.h"
#include "Utilities/Painting/SoftShadow.h"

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
    SlantedGradientFill::fill(painter, window, diagonal(window, lockedGlass(even, shadeAtTopLeft).color(),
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

// The card's glass where the shadow's middle lies under it: the lift, the
// shadow and the glass's fill over the locked glass.
Rgb cardGlass(const Rgb &lockedGlass, const Rgb &window, double shadow, double glass)
{
    return lockedGlass.beneath(Rgb{255, 255, 255}, cardLift).beneath(black, shadow).beneath(window, glass);
}

struct Card {
    QRectF rect;
    QuillPaneRoundedCornerShape shape;
    QPainterPath outline;
    QColor shadow;
    QColor fill;
};

// The card's glass under its highlight and light edge, layer by layer
// inside `clip`: the lift, the shadow and the glass's fill. Where `clip`
// meets only the card's straight sides, on whole pixels, its fills are the
// card's rectangle, which is quicker to fill than its outline.
void paintCardLayers(QPainter &painter, const Card &card, const QRectF &clip, bool straightSides)
{
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    const auto fill = [&](const QColor &colour) {
        if (straightSides)
            painter.fillRect(card.rect, colour);
        else
            painter.fillPath(card.outline, colour);
    };
    fill(QColor::fromRgbF(1, 1, 1, float(cardLift)));
    SoftShadow::paint(painter, card.shape, card.rect, QuillPaneSurface::shadowRadius,
                      QPointF(0, QuillPaneSurface::shadowOffsetY), card.shadow);
    fill(card.fill);
    painter.restore();
}

void paintCard(QPainter &painter, const QRect &window, const QRectF &rect, const QPalette &palette,
               const QuillPaneSurface::Settings &settings)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool reduce = QuillPaneSurface::reducesTransparency();
    const QPointF offset(0, QuillPaneSurface::shadowOffsetY);
    // The bands and the middle must meet on whole pixels: a scale of 1.5
    // puts their edges inside pixels, which would be drawn twice or not at all.
    const QTransform &transform = painter.deviceTransform();
    const auto whole = [](qreal value) { return value == std::round(value); };
    const bool onWholePixels = transform.type() <= QTransform::TxScale && whole(transform.m11())
        && whole(transform.m22()) && whole(transform.dx()) && whole(transform.dy()) && rect == QRectF(rect.toRect());
    Card card{rect, QuillPaneSurface::shape(settings), QuillPaneSurface::shape(settings).path(rect), {}, {}};
    const QRect middle = SoftShadow::evenMiddle(card.shape, rect, QuillPaneSurface::shadowRadius, offset);
    if (QuillPaneSurface::look(settings.quillEnabled, settings.paneQuillAllowed, reduce, settings.paneOpacity)
            != QuillPaneSurface::Look::glass
        || middle.isEmpty() || !onWholePixels) {
        painter.fillPath(card.outline, QColor::fromRgbF(1, 1, 1, float(cardLift)));
        QuillPaneSurface::paintBackground(painter, rect, palette, settings, reduce);
        painter.restore();
        return;
    }
    const double shadow = QuillPaneSurface::shadowOpacity(QuillPaneSurface::strength(settings));
    const double glass = QuillPaneSurface::glassLayerOpacity(QuillPaneSurface::glassProgress(settings.paneOpacity));
    card.shadow = QColor::fromRgbF(0, 0, 0, float(shadow));
    card.fill = palette.color(QPalette::Window);
    card.fill.setAlphaF(float(glass));

    // Over the shadow's middle every layer is one colour over the locked
    // glass: the one gradient they make. Around it, layer by layer: above
    // and below in bands, and on either side, where the card's sides are
    // straight, in bands short enough that no blend goes to the thread pool.
    const Rgb colour = Rgb::of(palette.color(QPalette::Window));
    SlantedGradientFill::fill(
        painter, middle,
        diagonal(window, cardGlass(lockedGlass(colour, shadeAtTopLeft), colour, shadow, glass).color(),
                 cardGlass(lockedGlass(colour, shadeAtBottomRight), colour, shadow, glass).color()));
    const QRectF reach = rect.translated(offset)
                             .adjusted(-SoftShadow::reach(QuillPaneSurface::shadowRadius),
                                       -SoftShadow::reach(QuillPaneSurface::shadowRadius),
                                       SoftShadow::reach(QuillPaneSurface::shadowRadius),
                                       SoftShadow::reach(QuillPaneSurface::shadowRadius))
                             .united(rect);
    const QRectF even(middle);
    paintCardLayers(painter, card, QRectF(reach.left(), reach.top(), reach.width(), even.top() - reach.top()), false);
    paintCardLayers(painter, card, QRectF(reach.left(), even.bottom(), reach.width(), reach.bottom() - even.bottom()),
                    false);
    const QRect sides[] = {QRectF(reach.left(), even.top(), even.left() - reach.left(), even.height()).toAlignedRect(),
                           QRectF(even.right(), even.top(), reach.right() - even.right(), even.height()).toAlignedRect()};
    for (const QRect &side : sides) {
        PaintInTiles::paint(painter, side, QSize(0, 95),
                            [&] { paintCardLayers(painter, card, QRectF(side), true); });
    }
    GlassPainter::paintLight(painter, card.outline, glass);
    painter.restore();
}

} // namespace

void paint(QPainter &painter, const QRect &window, const QRectF &card, const QPalette &palette,
           const QuillPaneSurface::Settings &cardSurface)
{
    paintLockedGlass(painter, window, palette);
    paintCard(painter, window, card, palette, cardSurface);
}

} // namespace ProjectsBrowserBackdrop
