#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

// What a rendered view must show, read from its pixels: a region's colour,
// ink that stands out from its background (text or a symbol a user can
// read), so a render check fails when a view draws nothing, draws it
// clipped, or draws it in its background's colour. A translucent pixel is
// read as it shows over the application's window colour.
namespace RenderChecks {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(const QColor &color);
// The contrast ratio of two colours, 1 to 21.
double contrast(const QColor &a, const QColor &b);
// The most common colour of the region (alpha ignored).
QColor dominantColor(const QImage &image, const QRect &region);
// Pixels of the region that contrast with `background` by at least `ratio`.
int inkPixels(const QImage &image, const QRect &region, const QColor &background, double ratio = 3.0);
// The smallest rectangle holding the region's ink; empty when there is none.
QRect inkBounds(const QImage &image, const QRect &region, const QColor &background, double ratio = 3.0);
// Ink against the region's own dominant colour: at least `minimum` pixels
// at a contrast of 3:1 or more.
bool showsLegibleInk(const QImage &image, const QRect &region, int minimum = 20);
// Pixels of the region within `tolerance` of `color` in each channel.
int pixelsNear(const QImage &image, const QRect &region, const QColor &color, int tolerance = 12);

// A focus indicator read from two renders of the same place, without the
// focus and with it: the pixels in and around `control` that changed by 3:1
// or more, against the area of a two-point outline of the control: of the
// round one a round control's ring draws, its perimeter π/4 of the square's,
// held lower by a quarter for anti-aliased edges.
struct FocusChange {
    int changed = 0;
    int needed = 0;
    bool shows() const { return changed >= needed; }
};
FocusChange focusChange(const QImage &unfocused, const QImage &focused, const QRect &control);

// The keyboard ring drawn in `shown` in the rectangle `ring`, two points wide
// inside a one-point halo: at the middle of each side, a point on it against
// the same point in `behind` (the place without the ring) and against its
// halo just outside; each under 3:1 is told, with where it is: in the
// images, which begin at `origin`.
QStringList ringFaults(const QImage &shown, const QImage &behind, const QRect &ring, const QPoint &origin = {});

} // namespace RenderChecks
