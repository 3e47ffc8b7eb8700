#pragma once

class QTextFormat;

// The ranges text metrics may take in a note. Text read from outside (RTF,
// rich-content archives) is held to what the app's own controls can set, so
// a crafted file cannot hand Qt's layout a line millions of points high or a
// length that overflows its fixed-point arithmetic.
namespace TextMetricLimits {

// The font panel's size field.
inline constexpr double minimumFontSize = 1;
inline constexpr double maximumFontSize = 512;

// The inspector's paragraph rows.
inline constexpr double maximumLineSpacing = 40;
inline constexpr double maximumParagraphSpacing = 60;
inline constexpr double maximumHeadIndent = 240;
inline constexpr double maximumTailIndent = 240;
inline constexpr double minimumFirstLineHeadIndent = -120;
inline constexpr double maximumFirstLineHeadIndent = 240;
inline constexpr double maximumTabInterval = 96;

// Line heights RTF states as a multiple of single spacing (percent), and as
// an exact or least height: the editor's line-height range, and a line of the
// largest font.
inline constexpr double minimumProportionalLineHeight = 100;
inline constexpr double maximumProportionalLineHeight = 200;
inline constexpr double maximumLineHeight = maximumFontSize;

// Widths no control sets directly (table columns, tab stops, frames) stay
// within the widest picture the image card can make.
inline constexpr double maximumObjectLength = 2400;
// Cell padding, spacing, borders and frame margins.
inline constexpr double maximumFrameSpacing = 60;
// List and block indent levels: the nine levels of a list.
inline constexpr int maximumIndentLevel = 9;
// Tables inside tables: Qt's layout time about doubles with each level, and
// eight still lay out in a few milliseconds. Deeper tables become their cells'
// paragraphs in order.
inline constexpr int maximumTableNesting = 8;

// The value held to lo…hi; not a number gives lo.
double clamped(double value, double lo, double hi);

// Holds every layout metric of a block, character, list, frame, table or
// image format to its range. Properties of another value type are left
// alone: Qt reads them as 0.
void clampFormat(QTextFormat &format);

} // namespace TextMetricLimits
