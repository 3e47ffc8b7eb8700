#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>

class BrainMapViewModel;
class QPainter;

// The brain map's edges, drawn in one pass: each curve flattened into a few
// segments, and the edges of one colour, opacity and width stroked as one
// path. Kept as an image while only chips change (hover, selection, labels).
class BrainMapEdgeLayer {
public:
    // Drops the kept image: the graph, the transform or a setting changed.
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }
    // Draws the kept image at the origin, rendering it first when needed.
    void draw(QPainter &painter, const BrainMapViewModel &vm, QSizeF viewSize, double zoom, QPointF pan,
              qreal devicePixelRatio);
    // Strokes the active edges straight onto the painter.
    static void render(QPainter &painter, const BrainMapViewModel &vm, QSizeF viewSize, double zoom, QPointF pan);

private:
    QImage m_image;
    bool m_valid = false;
};
