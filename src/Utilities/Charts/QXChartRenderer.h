#pragma once

#include "Models/Records/QXChartModels.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// Draws a chart block into a bitmap: a rounded card with an optional title
// and caption, and a bar, line, pie or donut chart. An image of width x height
// points is backed by scale times as many pixels.
//
// layout() is the whole geometry as plain data, so drawing only paints it.
// Its rectangles are in points with the origin at the bottom-left corner and
// y growing upward; drawing flips each one (never the painter, which would
// mirror the text).
namespace QXChartRenderer {

struct Text {
    QRectF rect;
    QString text;
    int pixelSize = 10;
    bool semibold = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor color;
};

struct Bar {
    QRectF rect;
    QColor color;
};

struct LinePoint {
    QPointF point;
    QColor color;
};

// Degrees, counter-clockwise from three o'clock; slices run clockwise, so
// every sweep is negative or zero.
struct Slice {
    double startAngle = 90;
    double sweep = 0;
    QColor color;
};

struct LegendRow {
    QRectF swatch;
    QColor color;
    Text text;
};

struct Style {
    QColor background;
    QColor primaryText;
    QColor secondaryText;
    QColor border;
    QColor grid;
    QColor plotOverlay;
    bool usesLightBackground = false;
};

struct Layout {
    QSizeF size;
    Style style;
    // The card: the full rectangle inset by 1, corner radius 10.
    QRectF card;
    // Whether the background is opaque enough to fill the card, the plot
    // overlay and the donut hole; otherwise they stay transparent.
    bool fillsBackground = true;
    std::optional<Text> title;
    std::optional<Text> caption;
    QRectF plotArea;

    // Bar and line charts.
    QRectF axisPlot;
    double scaleMin = 0;
    double scaleMax = 1;
    QList<double> gridLines;
    QList<Text> axisLabels;
    QList<Text> pointLabels;
    double zeroLine = 0;
    QList<Bar> bars;
    QList<LinePoint> linePoints;

    // Pie and donut charts.
    double legendWidth = 0;
    QRectF pieRect;
    double radius = 0;
    QPointF centre;
    QList<Slice> slices;
    std::optional<QRectF> hole;
    QList<LegendRow> legendRows;
    std::optional<Text> compactLegend;
};

// The geometry of the normalised block.
Layout layout(const QXChartBlock &block);

// Always an image of the normalised block's size; a non-finite or
// non-positive scale draws at scale 1. A null image when the bitmap could not
// be allocated.
QImage image(const QXChartBlock &block, double scale);
// PNG bytes of image(), or absent when rendering or encoding fails.
std::optional<QByteArray> pngData(const QXChartBlock &block, double scale);
std::optional<QByteArray> pngData(const QImage &image);

// Axis and legend numbers: a whole number as an integer ("-21", "147"), any
// other value with one decimal ("2.5"). A whole number beyond the 64-bit range
// takes three significant digits with an exponent ("1e+308").
QString numberText(double value);

// WCAG 2.0 relative luminance of an sRGB colour.
double relativeLuminance(const QXChartRGBAColor &color);

} // namespace QXChartRenderer
