#pragma once

#include <QImage>
#include <QRect>

class QPainter;
class QPainterPath;

// The blur of the glass material, for what the app itself draws beneath a
// glass surface. The surface paints after everything under it, in the same
// pass and into the same image (the window's backing store, or the image a
// render or a grab fills): paint() reads those pixels back from under the
// shape, blurs them and lays them back inside the shape, for the tint to go
// on after. Only the part of the surface being repainted is read: the rest
// of what lay beneath is kept from earlier reads, so a repaint that finds
// the same pixels beneath does no blur work at all. A device that cannot be
// read back (a printer, a picture) is left as it is.
class BackdropBlur {
public:
    // The blur's reach, in device pixels, and how far the backdrop is shrunk
    // before it is blurred (blurring a quarter of the pixels costs a
    // sixteenth and looks the same at this reach).
    static constexpr int radius = 24;
    static constexpr int downscale = 4;

    void paint(QPainter &painter, const QPainterPath &shape);
    // How many times the backdrop was blurred afresh.
    int blurCount() const { return m_blurCount; }

private:
    void blur();

    // What lay beneath the surface, in device pixels, and where.
    QImage m_beneath;
    QRect m_deviceRect;
    QImage m_blurred;
    int m_blurCount = 0;
};
