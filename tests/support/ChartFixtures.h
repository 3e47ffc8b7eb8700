#pragma once

#include <QTextCharFormat>

namespace ChartFixtures {

// The object character of a line chart titled "Trend", as a note stores it:
// the attachment with the chart's data stamped beside it.
QTextCharFormat trendChartFormat();

} // namespace ChartFixtures
