#include "BrainMapEdgeLayer.h"

#include "BrainMapCanvasGeometry.h"

#include "State/BrainMapViewModel.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <vector>

namespace {

struct Batch {
    QColor color;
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

void BrainMapEdgeLayer::draw(QPainter &painter, const BrainMapViewModel &vm, QSizeF viewSize, double zoom, QPointF pan,
                             qreal devicePixelRatio)
{
    const QSize pixels = (viewSize * devicePixelRatio).toSize();
    if (!m_valid || m_image.size() != pixels || m_image.devicePixelRatio() != devicePixelRatio) {
        if (m_image.size() != pixels) {
            m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_image.setDevicePixelRatio(devicePixelRatio);
        }
        m_image.fill(Qt::transparent);
        QPainter imagePainter(&m_image);
        render(imagePainter, vm, viewSize, zoom, pan);
        m_valid = true;
    }
    painter.drawImage(QPointF(0, 0), m_image);
}

void BrainMapEdgeLayer::render(QPainter &painter, const BrainMapViewModel &vm, QSizeF viewSize, double zoom,
                               QPointF pan)
{
    using namespace BrainMapCanvasGeometry;
    const QList<BrainMapRenderEdge> &edges = vm.activeRenderEdges();
    if (edges.isEmpty())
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
        const QPointF s = screenPoint(source.position, viewSize, zoom, pan);
        const QPointF t = screenPoint(target.position, viewSize, zoom, pan);
        if (!isEdgeVisible(s, t, viewSize))
            continue;
        const bool sameTag = edge.edgeType == BrainMapEdge::EdgeType::sameTag;
        const double opacity = density * baseOpacity(edge.edgeType, source.tagName, target.tagName, vm.highlightedTag(),
                                                     vm.sameNoteEdgeOpacity(), vm.sameTagEdgeOpacity());
        QColor color = grayscale ? grey : (sameTag ? source.color : QColor(Qt::white));
        color.setAlphaF(std::clamp(color.alphaF() * opacity, 0.0, 1.0));
        const quint64 key = (quint64(color.rgba()) << 1) | (sameTag ? 1 : 0);
        auto found = batchIndex.constFind(key);
        size_t at = 0;
        if (found == batchIndex.constEnd()) {
            at = batches.size();
            batchIndex.insert(key, at);
            batches.push_back({color, sameTag ? tagWidth : noteWidth, QPainterPath()});
        } else {
            at = *found;
        }
        addFlattenedCurve(batches[at].path, s, controlPoint(s, t), t);
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    for (const Batch &batch : batches) {
        if (batch.color.alpha() == 0)
            continue;
        QPen pen(batch.color, batch.width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawPath(batch.path);
    }
    painter.restore();
}
