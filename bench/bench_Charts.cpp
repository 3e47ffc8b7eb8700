// A chart's rendering at scale 3 (what a chart in a note is drawn from, and
// what every resize step redraws) against the same card, grid, bars and texts
// drawn with hand-written QPainter calls into an image of the same pixel size.
// Argument 0 is the default block (four bars, no title or caption); argument 1
// twelve points with a title and a caption. PNG encoding, which an archive
// write adds, is measured apart.
// Run with QT_QPA_PLATFORM=offscreen.

#include "Models/QXChartModels.h"
#include "Utilities/QXChartRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

QXChartBlock chartBlock(QXChartKind kind, bool twelvePoints)
{
    QXChartBlock block;
    block.kind = kind;
    if (twelvePoints) {
        block.title = QStringLiteral("Monthly visitors");
        block.caption = QStringLiteral("Figures in thousands, last twelve months");
        block.dataPoints.clear();
        for (int i = 0; i < 12; ++i)
            block.dataPoints.append({QUuid::createUuid(), QStringLiteral("M%1").arg(i + 1), 40.0 + (i * 37) % 90, std::nullopt});
    }
    block.normalizeForPersistence();
    return block;
}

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

// The floor: a card, four grid lines with their numbers, one bar and one
// label per point, and the title and caption, each one plain call.
void BM_ChartRender_BareQPainter(benchmark::State &state)
{
    const bool twelve = state.range(0) == 1;
    const int points = twelve ? 12 : 4;
    QFont small = QGuiApplication::font();
    small.setPixelSize(10);
    QFont title = QGuiApplication::font();
    title.setPixelSize(15);
    title.setWeight(QFont::DemiBold);
    for (auto _ : state) {
        QImage image(1380, 900, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(3);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(1, 1, 458, 298), 10, 10);
        painter.fillPath(card, QColor(19, 20, 22, 250));
        painter.strokePath(card, QPen(QColor(255, 255, 255, 31), 1));
        QPainterPath plot;
        plot.addRoundedRect(QRectF(34, 46, 392, 210), 8, 8);
        painter.fillPath(plot, QColor(255, 255, 255, 13));
        painter.setFont(small);
        for (int i = 0; i < 4; ++i) {
            const double y = 256 - 70 * i;
            painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
            painter.drawLine(QPointF(34, y), QPointF(426, y));
            painter.setPen(QColor(255, 255, 255, 148));
            painter.drawText(QRectF(40, y - 16, 64, 14), Qt::AlignLeft, QString::number(63 * i - 21));
        }
        const double slot = 392.0 / points;
        for (int i = 0; i < points; ++i) {
            QPainterPath bar;
            bar.addRoundedRect(QRectF(34 + slot * i + 4, 100, std::min(42.0, slot * 0.58), 138), 4, 4);
            painter.fillPath(bar, QColor(92, 161, 250));
            painter.setPen(QColor(255, 255, 255, 148));
            if (i % ((points + 5) / 6) == 0 || i == points - 1)
                painter.drawText(QRectF(34 + slot * i - 40, 258, 80, 16), Qt::AlignHCenter, QStringLiteral("Q%1").arg(i + 1));
        }
        if (twelve) {
            painter.setFont(title);
            painter.drawText(QRectF(18, 18, 424, 22), Qt::AlignLeft, QStringLiteral("Monthly visitors"));
            painter.setFont(small);
            painter.drawText(QRectF(18, 262, 424, 26), Qt::AlignHCenter, QStringLiteral("Figures in thousands, last twelve months"));
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_ChartPng(benchmark::State &state)
{
    const QImage image = QXChartRenderer::image(chartBlock(QXChartKind::bar, state.range(0) == 1), 3);
    for (auto _ : state) {
        std::optional<QByteArray> png = QXChartRenderer::pngData(image);
        benchmark::DoNotOptimize(png);
    }
}

} // namespace

BENCHMARK(BM_ChartRender_BareQPainter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRender_Bar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRender_Line)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRender_Pie)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRender_Donut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
