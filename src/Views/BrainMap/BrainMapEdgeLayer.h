#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>

class BrainMapViewModel;
class QPainter;

// The brain map's edges, drawn in one pass: each curve flattened into a few
// segments, the edges of one colour, opacity and width stroked as one path,
// and those of one opacity laid on the canvas together (where two of them
// cross, the crossing is no darker than either). While the graph or the transform keeps changing (a layout, a pan)
// the edges are drawn straight onto the canvas; once a repaint finds them
// unchanged they are kept as an image, which serves while only chips change
// (hover, selection, labels).
class BrainMapEdgeLayer {
public:
    // Drops the kept image: the graph, the transform or a setting changed.
    void invalidate()
    {
        m_valid = false;
        m_drawnUnchanged = false;
    }
    bool isValid() const { return m_valid; }
    // Draws the edges at the origin.
    void draw(QPainter &painter, const BrainMapViewModel &vm, QSizeF viewSize, double zoom, QPointF pan,
              qreal devicePixelRatio);
    // Strokes the active edges straight onto the painter.
    static void render(QPainter &painter, const BrainMapViewModel &vm, QSizeF viewSize, double zoom, QPointF pan);

private:
    QImage m_image;
    bool m_valid = false;
    // The last draw went straight to the canvas, and nothing changed since.
    bool m_drawnUnchanged = false;
};
