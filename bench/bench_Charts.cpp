// A chart's rendering at scale 3 (what a chart in a note is drawn from, and
// what every resize step redraws) against the same card, grid, bars and texts
// drawn with hand-written QPainter calls into an image of the same pixel size.
// Argument 0 is the default block (four bars, no title or caption); argument 1
// twelve points with a title and a caption. PNG encoding, which an archive
// write adds, is measured apart.
// Run with QT_QPA_PLATFORM=offscreen.

#include "Models/Records/QXChartModels.h"
#include "Utilities/Charts/QXChartRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// Without twelvePoints the block keeps the points it is constructed with; with it, title, caption
// and points are all replaced.
QXChartBlock chartBlock(QXChartKind kind, bool twelvePoints)
{
    QXChartBlock block;
    block.kind = kind;
    if (twelvePoints) {
        block.title = QStringLiteral("Monthly visitors");
        block.caption = QStringLiteral("Figures in thousands, last twelve months");
        // The default block already holds points, so appending without this would leave more than
        // twelve.
        block.dataPoints.clear();
        // The values are fixed, so each run draws the same shapes: i = 1 gives 77, i = 2 gives
        // 114, and i = 3 wraps round to 61 (111 % 90 = 21). They stay within 40 to 129.
        for (int i = 0; i < 12; ++i)
            block.dataPoints.append({QUuid::createUuid(), QStringLiteral("M%1").arg(i + 1), 40.0 + (i * 37) % 90, std::nullopt});
    }
    block.normalizeForPersistence();
    return block;
}

// The block is built once before the loop, so the timing covers the rendering and the release of
// each image, not the making of the data.
void render(benchmark::State &state, QXChartKind kind)
{
    const QXChartBlock block = chartBlock(kind, state.range(0) == 1);
    for (auto _ : state) {
        QImage image = QXChartRenderer::image(block, 3);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_ChartRender_Bar(benchmark::State &state) { render(state, QXChartKind::bar); }
void BM_ChartRender_Line(benchmark::State &state) { render(state, QXChartKind::line); }
void BM_ChartRender_Pie(benchmark::State &state) { render(state, QXChartKind::pie); }
void BM_ChartRender_Donut(benchmark::State &state) { render(state, QXChartKind::donut); }

// The floor: the card, then per kind the plot overlay and four grid lines
// with their numbers and one bar or segment and marker per point with its
// label, or one slice per point with its legend row, and the title and
// caption; each one plain call. Arguments: kind, then 0 or 1 as above.
void BM_ChartRender_BareQPainter(benchmark::State &state)
{
    // The kind comes first here and the point count second, while the other benchmarks take the
    // point count as argument 0.
    const QXChartKind kind = QXChartKind(state.range(0));
    const bool twelve = state.range(1) == 1;
    const int points = twelve ? 12 : 4;
    const double top = twelve ? 40 : 18;
    // The fonts are set up outside the loop and are not timed. Their pixel sizes are in logical
    // units, which the image's ratio of 3 enlarges.
    QFont small = QGuiApplication::font();
    small.setPixelSize(10);
    QFont title = QGuiApplication::font();
    title.setPixelSize(15);
    title.setWeight(QFont::DemiBold);
    const QColor ink(255, 255, 255, 148);
    const QList<QColor> colors = {QColor(92, 161, 250), QColor(71, 199, 158), QColor(245, 184, 82),
                                  QColor(232, 107, 140), QColor(158, 133, 245), QColor(92, 209, 224)};
    for (auto _ : state) {
        // 1380 by 900 pixels at ratio 3 are 460 by 300 logical units, and all coordinates below
        // are logical.
        QImage image(1380, 900, QImage::Format_ARGB32_Premultiplied);
        // The ratio has to be set before the painter opens on the image, as the painter takes its
        // scaling from it then.
        image.setDevicePixelRatio(3);
        // A new QImage has uninitialised pixels, and the rounded card leaves its corners
        // uncovered.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(1, 1, 458, 298), 10, 10);
        painter.fillPath(card, QColor(19, 20, 22, 250));
        painter.strokePath(card, QPen(QColor(255, 255, 255, 31), 1));
        painter.setFont(small);
        if (kind == QXChartKind::bar || kind == QXChartKind::line) {
            QPainterPath plot;
            plot.addRoundedRect(QRectF(34, top + 28, 392, 210), 8, 8);
            painter.fillPath(plot, QColor(255, 255, 255, 13));
            for (int i = 0; i < 4; ++i) {
                // The lines run from the bottom up: y is 256, 186, 116 and 46, with the numbers
                // -21, 42, 105 and 168.
                const double y = 256 - 70 * i;
                painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
                painter.drawLine(QPointF(34, y), QPointF(426, y));
                painter.setPen(ink);
                painter.drawText(QRectF(40, y - 16, 64, 14), Qt::AlignLeft, QString::number(63 * i - 21));
            }
            const double slot = 392.0 / points;
            QPointF previous;
            for (int i = 0; i < points; ++i) {
                const QColor color = colors[i % 6];
                if (kind == QXChartKind::bar) {
                    QPainterPath bar;
                    // Four points give slots of 98, where the width is held at 42; twelve give
                    // slots of about 32.7 and bars of about 19.
                    bar.addRoundedRect(QRectF(34 + slot * i + 4, 100, std::min(42.0, slot * 0.58), 138), 4, 4);
                    painter.fillPath(bar, color);
                } else {
                    // Points are spread over points - 1 gaps, so the first lies at x 34 and the
                    // last at 426. This needs at least two points.
                    const QPointF point(34 + 392.0 * i / (points - 1), 100 + (i * 53) % 130);
                    if (i > 0) {
                        // A segment takes the colour of the point it starts from. The pen is set
                        // each time because the label below changes it to ink.
                        painter.setPen(QPen(colors[(i - 1) % 6], 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                        painter.drawLine(previous, point);
                    }
                    previous = point;
                }
                painter.setPen(ink);
                // The step is points / 6 rounded up: four points are all labelled, while twelve
                // give a step of 2, so 0, 2, 4, 6, 8, 10 and also the last, 11.
                if (i % ((points + 5) / 6) == 0 || i == points - 1)
                    painter.drawText(QRectF(34 + slot * i - 40, 258, 80, 16), Qt::AlignHCenter, QStringLiteral("Q%1").arg(i + 1));
            }
            // Markers get a pass of their own after all segments; drawn in the loop above, each
            // would be partly covered by the next segment.
            if (kind == QXChartKind::line) {
                painter.setBrush(QColor(255, 255, 255, 235));
                for (int i = 0; i < points; ++i) {
                    painter.setPen(QPen(colors[i % 6], 2));
                    painter.drawEllipse(QRectF(34 + 392.0 * i / (points - 1) - 4, 96 + (i * 53) % 130, 8, 8));
                }
            }
        } else {
            const QRectF circle(52.92, 44, 210, 210);
            // Qt counts angles anticlockwise from three o'clock, so 90 is the top and the negative
            // sweep goes clockwise. Four slices start at 90, 0, -90 and -180.
            double start = 90;
            for (int i = 0; i < points; ++i) {
                QPainterPath slice(circle.center());
                slice.arcTo(circle, start, -360.0 / points);
                slice.closeSubpath();
                start -= 360.0 / points;
                painter.fillPath(slice, colors[i % 6]);
                painter.strokePath(slice, QPen(QColor(0, 0, 0, 46), 1));
            }
            if (kind == QXChartKind::donut) {
                painter.setPen(Qt::NoPen);
                // The hole is not cut out of the slices but painted over them in the card's
                // colour, so it has to come after the slice loop.
                painter.setBrush(QColor(19, 20, 22, 250));
                painter.drawEllipse(circle.center(), 50.4, 50.4);
            }
            // Both point counts, 4 and 12, are below the limit of 13, so every slice gets its
            // legend row.
            for (int i = 0; i < std::min(points, 13); ++i) {
                QPainterPath swatch;
                swatch.addRoundedRect(QRectF(297.84, 30 + 18 * i + 4, 9, 9), 2, 2);
                painter.fillPath(swatch, colors[i % 6]);
                painter.setPen(ink);
                painter.drawText(QRectF(311.84, 30 + 18 * i, 130.16, 18), Qt::AlignLeft, QStringLiteral("Q%1  %2").arg(i + 1).arg(40 + i * 7));
            }
        }
        if (twelve) {
            painter.setFont(title);
            painter.setPen(QColor(255, 255, 255, 230));
            painter.drawText(QRectF(18, 18, 424, 22), Qt::AlignLeft, QStringLiteral("Monthly visitors"));
            // The caption needs the small font back after the title.
            painter.setFont(small);
            painter.setPen(ink);
            painter.drawText(QRectF(18, 262, 424, 26), Qt::AlignHCenter, QStringLiteral("Figures in thousands, last twelve months"));
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The chart is rendered once, untimed, and the same image is encoded in each iteration.
void BM_ChartPng(benchmark::State &state)
{
    const QImage image = QXChartRenderer::image(chartBlock(QXChartKind::bar, state.range(0) == 1), 3);
    for (auto _ : state) {
        std::optional<QByteArray> png = QXChartRenderer::pngData(image);
        benchmark::DoNotOptimize(png);
    }
}

} // namespace

// The product of four kinds and two point counts makes eight runs.
BENCHMARK(BM_ChartRender_BareQPainter)
    ->ArgsProduct({{int(QXChartKind::bar), int(QXChartKind::line), int(QXChartKind::pie), int(QXChartKind::donut)}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRender_Bar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRender_Line)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRender_Pie)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRender_Donut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The platform is chosen when the application object is constructed, so the default must be in
    // place before that. A value set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and text drawing need the application object, so it exists before any benchmark runs.
    // Qt takes its own options out of argv first, and the benchmark library parses what is left.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
