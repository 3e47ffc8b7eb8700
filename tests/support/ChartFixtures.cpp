/*
 * Builds a text format for tests that carries a sample line chart.
 */
#include "ChartFixtures.h"

#include "Models/Records/QXChartAttachment.h"
#include "Utilities/Formatting/TextFormatProperties.h"

namespace ChartFixtures {

QTextCharFormat trendChartFormat()
{
    QXChartBlock block;
    block.kind = QXChartKind::line;
    block.title = QStringLiteral("Trend");
    auto chart = std::make_shared<QXChartAttachment>(block);
    QTextCharFormat format = TextAttachment::objectFormat(chart);
    // Taken from the attachment's own block, so the object and the JSON describe the same chart.
    format.setProperty(TextFormatProperties::ChartBlockData, chart->chartBlock().toJsonData());
    return format;
}

} // namespace ChartFixtures
