#include "BrainMapEdgeLayer.h"

#include "BrainMapCanvasGeometry.h"

#include "State/BrainMap/BrainMapViewModel.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Edges of one colour and width at one opacity.
struct Batch {
    QColor color; // opaque
    int alpha = 255;
    double width = 1;
    QPainterPath path;
};

// Points along the quadratic curve s→t around c, close enough that the
// segments stay within a quarter point of the curve.
void addFlattenedCurve(QPainterPath &path, QPointF s, QPointF c, QPointF t)
{
    const QPointF mid = (s + t) / 2;
    const double bend = std::hypot(c.x() - mid.x(), c.y() - mid.y());
    const int segments = std::max(1, static_cast<int>(std::ceil(std::sqrt(bend))));
    path.moveTo(s);
    for (int k = 1; k <= segments; ++k) {
        const double u = static_cast<double>(k) / segments;
        const double a = (1 - u) * (1 - u), b = 2 * (1 - u) * u, e = u * u;
        path.lineTo(a * s.x() + b * c.x() + e * t.x(), a * s.y() + b * c.y() + e * t.y());
    }
}

} // namespace

namespace BrainMapEdgeLayer {

void render(QPainter &painter, const BrainMapViewModel &vm, QSizeF viewSize, const QRectF &area, double zoom, QPointF pan)
{
    using namespace BrainMapCanvasGeometry;
    const QList<BrainMapRenderEdge> &edges = vm.activeRenderEdges();
    if (edges.isEmpty() || area.isEmpty())
        return;
    const QList<BrainMapNode> &nodes = vm.nodes();
    const double density = densityFactor(edges.size());
    const double noteWidth = sameNoteWidth(zoom);
    const double tagWidth = sameTagWidth(zoom);
    const QColor grey(Qt::gray);
    const bool grayscale = vm.grayscaleMode();

    std::vector<Batch> batches;
    QHash<quint64, size_t> batchIndex;
    for (const BrainMapRenderEdge &edge : edges) {
        if (edge.sourceIndex < 0 || edge.targetIndex < 0 || edge.sourceIndex >= nodes.size() ||
            edge.targetIndex >= nodes.size())
            continue;
        const BrainMapNode &source = nodes[edge.sourceIndex];
        const BrainMapNode &target = nodes[edge.targetIndex];
        const bool sameTag = edge.edgeType == BrainMapEdge::EdgeType::sameTag;
        const double opacity = density * baseOpacity(edge.edgeType, source.tagName, target.tagName, vm.highlightedTag(),
                                                     vm.sameNoteEdgeOpacity(), vm.sameTagEdgeOpacity());
        QColor color = grayscale ? grey : (sameTag ? source.color : QColor(Qt::white));
        const int alpha = qRound(std::clamp(color.alphaF() * opacity, 0.0, 1.0) * 255);
        color.setAlpha(255);
        // Every edge takes its batch, drawn or not, so the batches keep one
        // order whatever the area.
        const quint64 key = (quint64(color.rgb() & 0xFFFFFF) << 10) | (quint64(alpha) << 1) | (sameTag ? 1 : 0);
        auto found = batchIndex.constFind(key);
        size_t at = 0;
        if (found == batchIndex.constEnd()) {
            at = batches.size();
            batchIndex.insert(key, at);
            batches.push_back({color, alpha, sameTag ? tagWidth : noteWidth, QPainterPath()});
        } else {
            at = *found;
        }
        const QPointF s = screenPoint(source.position, viewSize, zoom, pan);
        const QPointF t = screenPoint(target.position, viewSize, zoom, pan);
        if (!edgeBounds(s, t, batches[at].width).intersects(area))
            continue;
        addFlattenedCurve(batches[at].path, s, controlPoint(s, t), t);
    }

    // Blending every pixel of a translucent stroke is several times slower
    // than an opaque one; so the edges of each opacity are stroked opaque
    // into one image, which is laid on the canvas once at that opacity. The
    // image covers the area's device pixels exactly.
    QList<int> alphas;
    for (const Batch &batch : batches) {
        if (batch.alpha > 0 && !batch.path.isEmpty() && !alphas.contains(batch.alpha))
            alphas.append(batch.alpha);
    }
    const QTransform toDevice = painter.deviceTransform();
    const QRect device = toDevice.mapRect(area).toAlignedRect();
    const qreal deviceRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage layer;
    for (int alpha : std::as_const(alphas)) {
        QPainter *target = &painter;
        std::optional<QPainter> layerPainter;
        if (alpha < 255) {
            if (layer.isNull())
                layer = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            layerPainter.emplace(&layer);
            layerPainter->setTransform(toDevice * QTransform::fromTranslate(-device.left(), -device.top()));
            target = &*layerPainter;
        }
        target->save();
        target->setRenderHint(QPainter::Antialiasing, true);
        target->setBrush(Qt::NoBrush);
        for (const Batch &batch : batches) {
            if (batch.alpha != alpha || batch.path.isEmpty())
                continue;
            QPen pen(batch.color, batch.width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            target->setPen(pen);
            target->drawPath(batch.path);
        }
        target->restore();
        if (layerPainter) {
            layerPainter->end();
            painter.save();
            // Back in device pixels, where the image was drawn.
            painter.setTransform(QTransform());
            painter.setOpacity(painter.opacity() * alpha / 255.0);
            painter.drawImage(QRectF(QPointF(device.topLeft()) / deviceRatio, QSizeF(device.size()) / deviceRatio),
                              layer);
            painter.restore();
        }
    }
}

} // namespace BrainMapEdgeLayer
