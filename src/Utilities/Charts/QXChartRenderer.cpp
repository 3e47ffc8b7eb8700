/*
 * Turns a chart block into a picture in two stages. layout() works on a normalised copy of the
 * block and computes boxes, ticks, bars, points, slices and text in a y-up coordinate system,
 * without painting. draw() then paints that result, flipping each position to the painter's y-down
 * system as it goes. image() joins the two on a transparent image, and pngData() encodes such an
 * image. Geometry belongs in the first stage and must stay y-up, or the flip puts it in the wrong
 * place.
 */
#include "QXChartRenderer.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cfloat>
#include <cmath>

namespace QXChartRenderer {

namespace {

using Real = long double;

// No text box shows more than a few hundred characters; a longer label is
// cut before it is measured, so a pasted megabyte cannot stall drawing.
constexpr qsizetype maxDrawnTextLength = 2000;

QColor toColor(const QXChartRGBAColor &color)
{
    const QXChartRGBAColor c = color.normalized();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// A point without its own colour takes one from the palette by its index, starting over when the
// palette runs out. Slices and legend rows must pass the same index for a point, or their colours
// part.
QColor pointColor(const QXChartDataPoint &point, qsizetype index)
{
    const auto &palette = QXChartRGBAColor::defaultPointPalette();
    return toColor(point.color.value_or(palette[index % palette.size()]));
}

Style styleFor(const QXChartBlock &block)
{
    Style style;
    style.background = toColor(block.backgroundColor);
    const QXChartRGBAColor background = block.backgroundColor.normalized();
    // Ink is black only on a background that is both opaque enough and bright. A mid grey of 0.5
    // has a luminance of about 0.21 and so gets white ink, as does any background with an alpha of
    // 0.4 or less.
    style.usesLightBackground = background.alpha > 0.4 && relativeLuminance(background) > 0.55;
    const QColor ink = style.usesLightBackground ? QColor(Qt::black) : QColor(Qt::white);
    style.primaryText = withAlpha(ink, 0.9);
    style.secondaryText = withAlpha(ink, 0.58);
    style.border = withAlpha(ink, 0.12);
    style.grid = withAlpha(ink, 0.1);
    style.plotOverlay = style.usesLightBackground ? withAlpha(Qt::black, 0.045) : withAlpha(Qt::white, 0.05);
    return style;
}

Text text(const QRectF &rect, const QString &string, int pixelSize, Qt::Alignment alignment, const QColor &color,
          bool semibold = false)
{
    return Text{rect, string, pixelSize, semibold, alignment, color};
}

// The value axis: from `min` to `max` in `intervals` steps of `step`, each
// tick a round number (1, 2 or 5 times a power of ten).
struct Scale {
    Real min = 0;
    Real max = 1;
    Real step = 0.25;
    int intervals = 4;
    // Never zero, since yFor divides by it.
    Real span() const { return std::max<Real>(max - min, 0.0001L); }
};

// About five steps over [lo, hi], widened out to the round ticks that hold it.
// Spans too wide or too narrow for round numbers keep three equal steps.
Scale roundedScale(Real lo, Real hi)
{
    constexpr int wantedIntervals = 5;
    const Real raw = (hi - lo) / wantedIntervals;
    // The fallback for when round ticks can't be had. The test below is written as a negation so
    // that a NaN span lands here too.
    Scale plain{lo, hi, (hi - lo) / 3, 3};
    if (!(raw > 0) || !std::isfinite(double(raw)))
        return plain;
    // The power of ten at or below the raw step. For 0 to 13.2 the raw step is 2.64 and the
    // magnitude 1; 1 and 2 are too small, so the step is 5 and the axis runs from 0 to 15 in three
    // intervals.
    const Real magnitude = std::pow(10.0L, std::floor(std::log10(raw)));
    // Stands when even five times the magnitude is too small: a raw step of 7 becomes 10.
    Real step = magnitude * 10;
    for (const Real multiple : {1.0L, 2.0L, 5.0L}) {
        if (magnitude * multiple >= raw) {
            step = magnitude * multiple;
            break;
        }
    }
    const Real min = std::floor(lo / step) * step;
    const Real max = std::ceil(hi / step) * step;
    const Real intervals = std::round((max - min) / step);
    // The step is at least a fifth of the span, so widening to round ticks gives six intervals at
    // most. A count beyond twelve means the precision has run out, and the equal steps are used
    // instead. The check also comes before the cast to int, which needs a value in range.
    if (!std::isfinite(double(min)) || !std::isfinite(double(max)) || !(step > 0) || intervals < 1 || intervals > 12)
        return plain;
    return {min, max, step, int(intervals)};
}

// Long double keeps the span of values near the double range finite.
Scale valueScale(const QList<QXChartDataPoint> &points, bool anchorZero)
{
    // The range of a chart without points, which still gets an axis.
    Real lo = 0;
    Real hi = 1;
    if (!points.isEmpty()) {
        lo = hi = points.first().value;
        for (const QXChartDataPoint &point : points) {
            lo = std::min<Real>(lo, point.value);
            hi = std::max<Real>(hi, point.value);
        }
        if (anchorZero) {
            hi = std::max<Real>(hi, 0);
            lo = std::min<Real>(lo, 0);
        }
    }
    // Equal values would leave no span to divide. A line chart with the single value 5 gets 4 to
    // 6, then a pad of 1 on each side, and so an axis from 3 to 7 in steps of 1. Bars that are all
    // zero keep their zero and grow upwards only, ending with an axis from 0 to 2.
    if (std::fabs(hi - lo) < 0.0001L) {
        hi += 1;
        if (!anchorZero)
            lo -= 1;
    }
    // A tenth of the span, but at least 1, so the extreme values of a line stay clear of the
    // plot's edges.
    const Real pad = std::max<Real>(0.1L * std::fabs(hi - lo), 1);
    // Bars stand on zero: an axis of values that are all on one side of it
    // ends at zero there, not at a made-up value beyond it.
    if (anchorZero)
        return roundedScale(lo >= 0 ? 0 : lo - pad, hi <= 0 ? 0 : hi + pad);
    return roundedScale(lo - pad, hi + pad);
}

// A padded axis can pass the range of a double, and converting such a value without the clamp is
// undefined.
double toDouble(Real value)
{
    return double(std::clamp<Real>(value, -DBL_MAX, DBL_MAX));
}

// In the y-up plot the scale's minimum falls on plot.top() and its maximum on plot.bottom(). The
// arithmetic stays in Real until the fraction is known, so extreme values don't overflow on the
// way.
double yFor(const QRectF &plot, const Scale &scale, double value)
{
    return plot.top() + double(Real(plot.height()) * ((Real(value) - scale.min) / scale.span()));
}

// A tick's text: whole numbers as integers, finer steps with the decimals they need.
QString tickText(Real value, Real step)
{
    // Adding steps up to zero can leave a tiny remainder, which would otherwise print as a
    // negative zero.
    if (std::fabs(value) < step / 2)
        value = 0;
    // Steps of whole numbers, and spans too narrow for a step at all.
    if (!(step > 0 && step < 1) || std::fabs(value) >= 1e12L)
        return numberText(toDouble(value));
    // A step of 0.5 needs one decimal and 0.05 needs two. The small addition guards exact powers
    // of ten: should the logarithm of 0.01 come out just under -2, the floor would give three
    // decimals instead of two.
    const int decimals = std::clamp(int(-std::floor(std::log10(step) + 0.0001L)), 1, 12);
    return QString::number(toDouble(value), 'f', decimals);
}

void layoutValueAxis(Layout &out, const Scale &scale, const QRectF &plot)
{
    out.scaleMin = toDouble(scale.min);
    out.scaleMax = toDouble(scale.max);
    for (int i = 0; i <= scale.intervals; ++i) {
        const double y = plot.top() + plot.height() * double(i) / scale.intervals;
        out.gridLines.append(y);
        // The last tick takes the maximum itself, so rounding in the repeated steps can't shift
        // the top label. Each label's box starts 2 above its grid line.
        const Real value = i == scale.intervals ? scale.max : scale.min + scale.step * i;
        out.axisLabels.append(text(QRectF(plot.left() + 6, y + 2, 64, 14), tickText(value, scale.step), 9, Qt::AlignLeft,
                                   out.style.secondaryText));
    }
}

double pointX(const QRectF &plot, qsizetype index, qsizetype count)
{
    // A lone point sits in the middle, which also avoids dividing by zero. Three points on a plot
    // 300 wide stand at 0, 150 and 300 from its left edge.
    return count == 1 ? plot.center().x() : plot.left() + double(index) * plot.width() / double(count - 1);
}

// Under each bar's centre for a bar chart (`inSlots`), else from edge to edge.
void layoutPointLabels(Layout &out, const QList<QXChartDataPoint> &points, const QRectF &plot, bool inSlots)
{
    const qsizetype n = points.size();
    if (n == 0)
        return;
    // Thins the labels to at most six evenly spaced ones, plus the last point's, which is kept in
    // every case. With 14 points the stride is 3, and the labels are those of indexes 0, 3, 6, 9,
    // 12 and 13.
    const qsizetype stride = std::max<qsizetype>((n + 5) / 6, 1);
    for (qsizetype i = 0; i < n; ++i) {
        if (i % stride != 0 && i != n - 1)
            continue;
        const double x = inSlots ? plot.left() + plot.width() * (double(i) + 0.5) / double(n) : pointX(plot, i, n);
        out.pointLabels.append(text(QRectF(x - 40, plot.top() - 22, 80, 16), points[i].label, 10, Qt::AlignHCenter,
                                    out.style.secondaryText));
    }
}

// The rectangles here are y-up, so QRectF::top() is the bottom edge (minY).
void layoutBars(Layout &out, const QList<QXChartDataPoint> &points)
{
    const QRectF plot = out.axisPlot;
    const Scale scale = valueScale(points, true);
    layoutValueAxis(out, scale, plot);
    const qsizetype n = points.size();
    if (n > 0) {
        const double slot = plot.width() / double(n);
        // A bar takes 58% of its slot within fixed limits: a slot of 60 gives 34.8, while one of
        // 100 is held at 42.
        const double barWidth = std::clamp(0.58 * slot, 10.0, 42.0);
        // The scale was made with zero anchored, so this line lies within the plot.
        out.zeroLine = yFor(plot, scale, 0);
        for (qsizetype i = 0; i < n; ++i) {
            const double x = plot.left() + slot * double(i) + (slot - barWidth) / 2;
            const double yv = yFor(plot, scale, points[i].value);
            // The bar spans the zero line and its value whichever is higher, so negative values
            // hang below the line. A height of at least 2 keeps a zero value visible.
            out.bars.append({QRectF(x, std::min(out.zeroLine, yv), barWidth, std::max(std::fabs(yv - out.zeroLine), 2.0)),
                             pointColor(points[i], i)});
        }
    }
    layoutPointLabels(out, points, plot, true);
}

void layoutLine(Layout &out, const QList<QXChartDataPoint> &points)
{
    const QRectF plot = out.axisPlot;
    // Not anchored to zero: a line shows change, so its axis closes in on the values and may leave
    // zero out.
    const Scale scale = valueScale(points, false);
    layoutValueAxis(out, scale, plot);
    const qsizetype n = points.size();
    for (qsizetype i = 0; i < n; ++i)
        out.linePoints.append({QPointF(pointX(plot, i, n), yFor(plot, scale, points[i].value)), pointColor(points[i], i)});
    layoutPointLabels(out, points, plot, false);
}

// Negative values count as nothing: 3, -2 and 1 become 3, 0 and 1. When no value is positive, all
// become 1 and the pie is cut into equal slices. There is one entry for each point, so indexes
// match those of the points.
QList<Real> positivePieValues(const QList<QXChartDataPoint> &points)
{
    QList<Real> values;
    Real total = 0;
    for (const QXChartDataPoint &point : points) {
        values.append(std::max<Real>(point.value, 0));
        total += values.last();
    }
    if (total > 0)
        return values;
    values.fill(1.0L);
    return values;
}

void layoutPie(Layout &out, const QList<QXChartDataPoint> &points, bool donut)
{
    const QRectF area = out.plotArea;
    // A side legend needs an area at least 390 wide. It takes 34% of it, 132.6 at that width, and
    // stops growing at 150. Narrower charts get the single line of labels below instead.
    out.legendWidth = area.width() >= 390 ? std::min(0.34 * area.width(), 150.0) : 0;
    out.pieRect = QRectF(area.left(), area.top(), area.width() - out.legendWidth, area.height()).adjusted(8, 8, -8, -8);
    out.radius = std::max(0.42 * std::min(out.pieRect.width(), out.pieRect.height()), 30.0);
    out.centre = out.pieRect.center();

    const QList<Real> values = positivePieValues(points);
    Real total = 0;
    for (const Real value : values)
        total += value;
    // Starts at twelve o'clock and goes clockwise, as Qt counts positive angles anticlockwise.
    // Values 3 and 1 give a slice from 90 sweeping -270, then one from -180 sweeping -90. Angles
    // already mean what they do on screen, so drawing flips the centre but not these.
    double start = 90;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const double sweep = total > 0 ? double(values[i] / total * 360) : 0;
        out.slices.append({start, -sweep, pointColor(points[i], i)});
        start -= sweep;
    }
    if (donut) {
        const double r = out.radius;
        out.hole = QRectF(out.centre.x() - 0.48 * r, out.centre.y() - 0.48 * r, 0.96 * r, 0.96 * r);
    }

    if (out.legendWidth > 0) {
        const QRectF legend(area.right() - out.legendWidth, area.top() + 12, out.legendWidth, area.height() - 24);
        // As many 18-point rows as fit, and at least one; points beyond them keep their slice but
        // get no row. The empty case is taken out first because a clamp whose upper bound is below
        // its lower one is undefined.
        const qsizetype rows =
            points.isEmpty() ? 0 : std::clamp<qsizetype>(qsizetype(legend.height() / 18), 1, points.size());
        for (qsizetype i = 0; i < rows; ++i) {
            // The y-up bottom() is the upper edge on screen, so the first point gets the highest
            // row.
            const double y = legend.bottom() - 18 * double(i + 1);
            out.legendRows.append({QRectF(legend.left(), y + 4, 9, 9), pointColor(points[i], i),
                                   text(QRectF(legend.left() + 14, y, legend.width() - 14, 18),
                                        points[i].label + QStringLiteral("  ") + numberText(double(values[i])), 10,
                                        Qt::AlignLeft, out.style.secondaryText)});
        }
    } else {
        QStringList labels;
        // Each label is cut before joining, so the joined line stays short however long the labels
        // are.
        for (qsizetype i = 0; i < std::min<qsizetype>(points.size(), 4); ++i)
            labels.append(points[i].label.left(maxDrawnTextLength));
        out.compactLegend = text(QRectF(area.left(), area.top(), area.width(), 16), labels.join(QStringLiteral("  ")),
                                 10, Qt::AlignHCenter, out.style.secondaryText);
    }
}

// --- Drawing ---

QRectF flipped(const QRectF &rect, double height)
{
    // The y-up lower edge becomes the lower edge on screen: at height 100, a rectangle at y 10 and
    // 20 high moves to y 70.
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

QPointF flipped(const QPointF &point, double height)
{
    return QPointF(point.x(), height - point.y());
}

// The few fonts of one drawing, each made and measured once.
class Faces {
public:
    struct Face {
        int pixelSize;
        bool semibold;
        QFont font;
        QFontMetricsF metrics;
    };

    // The reference points into the list, and adding another face may move its contents. Use it
    // only until the next call.
    const Face &face(int pixelSize, bool semibold)
    {
        for (const Face &face : m_faces) {
            if (face.pixelSize == pixelSize && face.semibold == semibold)
                return face;
        }
        QFont font = QGuiApplication::font();
        font.setPixelSize(pixelSize);
        font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
        m_faces.append({pixelSize, semibold, font, QFontMetricsF(font)});
        return m_faces.last();
    }

private:
    QList<Face> m_faces;
};

// From the top of the box: lines wrap at words, and the last line that fits
// ends in an ellipsis when text remains.
void drawText(QPainter &painter, Faces &faces, const Text &item, double height)
{
    if (item.text.isEmpty())
        return;
    const QRectF box = flipped(item.rect, height);
    const Faces::Face &face = faces.face(item.pixelSize, item.semibold);
    QString string = item.text.left(maxDrawnTextLength);
    // Line breaks become spaces, so the width measured is that of one continuous line and wrapping
    // depends on the box alone.
    string.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    painter.setFont(face.font);
    painter.setPen(item.color);
    const QFontMetricsF &metrics = face.metrics;
    const Qt::Alignment alignment = item.alignment | Qt::AlignTop;
    if (metrics.horizontalAdvance(string) <= box.width()) {
        painter.drawText(box, alignment | Qt::TextSingleLine, string);
        return;
    }
    QTextLayout layout(string, face.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double lineHeight = metrics.height();
    // The half point forgives rounding in the font's height: a box 26 high with lines of 13.2
    // still shows two. One line is drawn even in a box too low for it.
    const int visibleLines = std::max(1, int((box.height() + 0.5) / lineHeight));
    QList<std::pair<int, int>> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < visibleLines; line = layout.createLine()) {
        line.setLineWidth(box.width());
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        // The last visible line is given all the remaining text, not just its own part, so the
        // ellipsis appears exactly when something is left over.
        const QString part = last ? metrics.elidedText(string.mid(lines[i].first), Qt::ElideRight, box.width())
                                  : string.mid(lines[i].first, lines[i].second).trimmed();
        const QRectF lineBox(box.left(), box.top() + lineHeight * double(i), box.width(), lineHeight);
        painter.drawText(lineBox, alignment | Qt::TextSingleLine, part);
    }
}

void fillRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

void drawAxisChart(QPainter &painter, Faces &faces, const Layout &layout, QXChartKind kind)
{
    const double h = layout.size.height();
    const QRectF plot = flipped(layout.axisPlot, h);
    // A chart without a background gets no plot tint either, so what lies behind it shows through
    // unchanged.
    if (layout.fillsBackground)
        fillRounded(painter, plot, 8, layout.style.plotOverlay);
    painter.setPen(QPen(layout.style.grid, 1));
    for (const double y : layout.gridLines)
        painter.drawLine(QPointF(plot.left(), h - y), QPointF(plot.right(), h - y));
    for (const Text &label : layout.axisLabels)
        drawText(painter, faces, label, h);

    if (kind == QXChartKind::bar) {
        for (const Bar &bar : layout.bars)
            fillRounded(painter, flipped(bar.rect, h), 4, bar.color);
    } else if (layout.linePoints.size() == 1) {
        // One point makes no segment, so it is drawn as a filled dot in its own colour.
        const LinePoint &only = layout.linePoints.first();
        const QPointF c = flipped(only.point, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(only.color);
        painter.drawEllipse(QRectF(c.x() - 4, c.y() - 4, 8, 8));
    } else if (layout.linePoints.size() > 1) {
        // Each segment takes the colour of the point it starts from. The markers follow in a loop
        // of their own, so they cover the ends of all segments.
        for (qsizetype i = 0; i + 1 < layout.linePoints.size(); ++i) {
            painter.setPen(QPen(layout.linePoints[i].color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLine(flipped(layout.linePoints[i].point, h), flipped(layout.linePoints[i + 1].point, h));
        }
        const QColor markerFill = layout.style.usesLightBackground ? withAlpha(Qt::black, 0.74) : withAlpha(Qt::white, 0.92);
        painter.setBrush(markerFill);
        for (const LinePoint &point : layout.linePoints) {
            const QPointF c = flipped(point.point, h);
            painter.setPen(QPen(point.color, 2));
            painter.drawEllipse(QRectF(c.x() - 4, c.y() - 4, 8, 8));
        }
    }
    for (const Text &label : layout.pointLabels)
        drawText(painter, faces, label, h);
}

void drawPie(QPainter &painter, Faces &faces, const Layout &layout)
{
    const double h = layout.size.height();
    const QPointF centre = flipped(layout.centre, h);
    const double r = layout.radius;
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    const QColor separator = layout.style.usesLightBackground ? withAlpha(Qt::white, 0.32) : withAlpha(Qt::black, 0.18);
    for (const Slice &slice : layout.slices) {
        // The path begins at the centre, arcTo adds the straight edge out to the arc, and closing
        // the subpath brings it back.
        QPainterPath path(centre);
        path.arcTo(circle, slice.startAngle, slice.sweep);
        path.closeSubpath();
        painter.fillPath(path, slice.color);
        painter.strokePath(path, QPen(separator, 1));
    }
    if (layout.hole) {
        const QRectF hole = flipped(*layout.hole, h);
        painter.save();
        painter.setPen(Qt::NoPen);
        if (layout.fillsBackground) {
            painter.setBrush(layout.style.background);
        } else {
            // With no background to repaint, the slices are erased back to transparency, which
            // works because image() paints on a format with alpha. The brush only supplies the
            // shape, as its colour has no effect in this mode. The surrounding save and restore
            // keep the mode from reaching the legend.
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.setBrush(Qt::black);
        }
        painter.drawEllipse(hole);
        painter.restore();
    }
    for (const LegendRow &row : layout.legendRows) {
        fillRounded(painter, flipped(row.swatch, h), 2, row.color);
        drawText(painter, faces, row.text, h);
    }
    if (layout.compactLegend)
        drawText(painter, faces, *layout.compactLegend, h);
}

void draw(QPainter &painter, const QXChartBlock &block, const Layout &layout)
{
    const double h = layout.size.height();
    QPainterPath card;
    card.addRoundedRect(flipped(layout.card, h), 10, 10);
    if (layout.fillsBackground)
        painter.fillPath(card, layout.style.background);
    painter.strokePath(card, QPen(layout.style.border, 1));
    // Lives for one drawing, so a change of the application font is picked up by the next one.
    Faces faces;
    if (layout.title)
        drawText(painter, faces, *layout.title, h);
    if (layout.caption)
        drawText(painter, faces, *layout.caption, h);
    if (block.kind == QXChartKind::pie || block.kind == QXChartKind::donut)
        drawPie(painter, faces, layout);
    else
        drawAxisChart(painter, faces, layout, block.kind);
}

} // namespace

// Each channel is made linear before weighting, so the result follows perceived light rather than
// the stored numbers: black gives 0 and white 1.
double relativeLuminance(const QXChartRGBAColor &color)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QXChartRGBAColor c = color.normalized();
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

QString numberText(double value)
{
    // Values within 0.001 of a whole number lose their decimals: 3.0004 reads 3, while 2.46 reads
    // 2.5. Whole numbers too large for 64 bits are not cast, which would be undefined, but written
    // with three digits, so 1e20 reads 1e+20.
    const double rounded = std::round(value);
    if (std::fabs(rounded - value) < 0.001) {
        // 2^63 is exact in a double; the integer range is [-2^63, 2^63).
        constexpr double limit = 9223372036854775808.0;
        if (rounded >= -limit && rounded < limit)
            return QString::number(qint64(rounded));
        return QString::number(value, 'g', 3);
    }
    return QString::asprintf("%.1f", value);
}

Layout layout(const QXChartBlock &source)
{
    const QXChartBlock block = source.normalized();
    Layout out;
    out.size = QSizeF(block.width, block.height);
    out.style = styleFor(block);
    out.fillsBackground = block.backgroundColor.alpha > 0.001;
    const QRectF full(0, 0, block.width, block.height);
    out.card = full.adjusted(1, 1, -1, -1);

    // These are the y-up limits of the space left for the plot, and title and caption each take
    // their share. At height 300 with both, the title box spans 260 to 282, the caption box 12 to
    // 38, and the plot area 48 to 252. With neither it runs from 16 to 282.
    double top = full.bottom() - 18;
    double bottom = full.top() + 16;
    if (!block.title.isEmpty()) {
        out.title = text(QRectF(full.left() + 18, top - 22, full.width() - 36, 22), block.title, 15, Qt::AlignLeft,
                         out.style.primaryText, true);
        top -= 30;
    }
    if (!block.caption.isEmpty()) {
        out.caption = text(QRectF(full.left() + 18, full.top() + 12, full.width() - 36, 26), block.caption, 11,
                           Qt::AlignHCenter, out.style.secondaryText);
        bottom = full.top() + 48;
    }
    // The minimum of 80 leaves an axis plot 24 high after the insets of 28 below, so its height
    // can't reach zero.
    out.plotArea = QRectF(full.left() + 18, bottom, full.width() - 36, std::max(top - bottom, 80.0));

    switch (block.kind) {
    case QXChartKind::bar:
        // The strip of 28 under the plot holds the point labels, whose boxes start 22 below it.
        // Changing one means checking the other.
        out.axisPlot = out.plotArea.adjusted(16, 28, -16, -28);
        layoutBars(out, block.dataPoints);
        break;
    case QXChartKind::line:
        out.axisPlot = out.plotArea.adjusted(16, 28, -16, -28);
        layoutLine(out, block.dataPoints);
        break;
    case QXChartKind::pie:
    case QXChartKind::donut:
        layoutPie(out, block.dataPoints, block.kind == QXChartKind::donut);
        break;
    }
    return out;
}

QImage image(const QXChartBlock &source, double scale)
{
    const QXChartBlock block = source.normalized();
    // A scale that is zero, negative or not finite falls back to one pixel per point.
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    // Rounded up so that a fractional edge is not cut off: a width of 301 at scale 1.5 needs 452
    // pixels.
    const QSize pixels(std::max(1, int(std::ceil(block.width * scale))), std::max(1, int(std::ceil(block.height * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Qt gives a null image when it can't allocate one. It is handed back as it is, and pngData()
    // turns it into an absent result.
    if (image.isNull())
        return image;
    // Set before the painter is made, so drawing uses the block's own units at any scale.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter, block, layout(block));
    // The painter has to let go of the image before it is handed to the caller.
    painter.end();
    return image;
}

// Absent when there is no image or the PNG encoder fails, so a caller never receives partly
// written bytes.
std::optional<QByteArray> pngData(const QImage &rendered)
{
    if (rendered.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!rendered.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> pngData(const QXChartBlock &block, double scale)
{
    return pngData(image(block, scale));
}

} // namespace QXChartRenderer
