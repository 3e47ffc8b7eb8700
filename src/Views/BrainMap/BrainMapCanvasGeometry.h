#pragma once

#include "State/BrainMap/BrainMapEdge.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// How the brain map canvas places the graph and draws its edges.
namespace BrainMapCanvasGeometry {

inline constexpr double maximumBend = 24;
// A highlighted tag leaves the edges that do not touch it this faint.
inline constexpr double offHighlightOpacity = 0.05;

// The canvas centre + world × zoom + pan.
QPointF screenPoint(QPointF world, QSizeF viewSize, double zoom, QPointF pan);
// Dense graphs draw fainter: 1.0, 0.78 from 1,500 edges, 0.58 from 5,000.
double densityFactor(qsizetype activeEdgeCount);
double sameNoteWidth(double zoom);
double sameTagWidth(double zoom);
// The control point of an edge's quadratic curve: at most maximumBend from
// the midpoint, a quarter turn clockwise (on screen) from the direction s→t.
QPointF controlPoint(QPointF source, QPointF target);
// Where an edge's curve and a stroke of `width` can reach: a quadratic curve
// stays within the triangle of its ends and control point. An edge is drawn
// where this meets what is in view.
QRectF edgeBounds(QPointF source, QPointF target, double width);
// The edge's opacity before the density factor.
double baseOpacity(BrainMapEdge::EdgeType type, const QString &sourceTag, const QString &targetTag,
                   const std::optional<QString> &highlightedTag, double sameNoteOpacity, double sameTagOpacity);

} // namespace BrainMapCanvasGeometry
