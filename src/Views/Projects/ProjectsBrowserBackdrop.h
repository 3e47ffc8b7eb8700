#pragma once

#include <QRect>
#include <QRectF>

class QPainter;
class QPalette;

namespace QuillPaneSurface {
struct Settings;
}

// What the projects browser draws behind its widgets: the locked glass (the
// glass material, opaque here without a compositor to show through, under
// the window colour at 0.18), a diagonal shade over it, and the frosted
// card's surface. Below the glass's highlight, the glass, its tint and the
// shade are even colours laid over each other, and the one gradient they
// make is drawn instead: each was a blend of the whole window, which the
// raster engine hands to its thread pool and waits for.
namespace ProjectsBrowserBackdrop {

void paint(QPainter &painter, const QRect &window, const QRectF &card, const QPalette &palette,
           const QuillPaneSurface::Settings &cardSurface);

} // namespace ProjectsBrowserBackdrop
