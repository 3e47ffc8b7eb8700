/*
 * Forces the layout properties of a text format into fixed ranges, in place. clampFormat drives
 * the work: it runs plain numbers through a table of ranges, then handles values stored as
 * lengths, then lists of lengths and tab stops. Line height and text indent come last because
 * their ranges depend on other properties of the same format. Each helper reads a value, computes
 * the held one through clamped, and writes back only if the two differ, so a format already within
 * range is left as it was and absent properties are not added.
 */
#include "TextMetricLimits.h"

#include "Utilities/Formatting/TextFormatProperties.h"

#include <QTextFormat>
#include <QTextLength>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace TextMetricLimits {

namespace {

// Both bounds are inclusive. The property is a plain int because the table mixes Qt's own property
// numbers with those of TextFormatProperties.
struct Range {
    int property;
    double lo;
    double hi;
};

// Bounds word spacing as well, in both directions: -512 to 512.
constexpr double maximumLetterSpacing = maximumFontSize;
constexpr double maximumBaselineShift = 100; // percent of the line's height

// Properties whose range is the same whatever else the format holds. Line height and text indent
// are missing here because clampLineHeight and clampTextIndent work out their ranges from the
// format.
const Range numericRanges[] = {
    {QTextFormat::BlockTopMargin, 0, maximumParagraphSpacing},
    {QTextFormat::BlockBottomMargin, 0, maximumParagraphSpacing},
    {QTextFormat::BlockLeftMargin, 0, maximumHeadIndent},
    {QTextFormat::BlockRightMargin, 0, maximumTailIndent},
    {QTextFormat::BlockIndent, 0, maximumIndentLevel},
    {QTextFormat::ListIndent, 0, maximumIndentLevel},
    {TextFormatProperties::DefaultTabInterval, 0, maximumTabInterval},
    {TextFormatProperties::HyphenationFactor, 0, 1},
    {QTextFormat::FontPointSize, minimumFontSize, maximumFontSize},
    {QTextFormat::FontPixelSize, minimumFontSize, maximumFontSize},
    {QTextFormat::FontWeight, 1, 1000},
    {QTextFormat::FontStretch, 0, 4000},
    {QTextFormat::FontLetterSpacing, -maximumLetterSpacing, maximumLetterSpacing},
    {QTextFormat::FontWordSpacing, -maximumLetterSpacing, maximumLetterSpacing},
    {QTextFormat::TextSuperScriptBaseline, -maximumBaselineShift, maximumBaselineShift},
    {QTextFormat::TextSubScriptBaseline, -maximumBaselineShift, maximumBaselineShift},
    {QTextFormat::FrameBorder, 0, maximumFrameSpacing},
    {QTextFormat::FrameMargin, 0, maximumFrameSpacing},
    {QTextFormat::FramePadding, 0, maximumFrameSpacing},
    {QTextFormat::FrameTopMargin, 0, maximumFrameSpacing},
    {QTextFormat::FrameBottomMargin, 0, maximumFrameSpacing},
    {QTextFormat::FrameLeftMargin, 0, maximumFrameSpacing},
    {QTextFormat::FrameRightMargin, 0, maximumFrameSpacing},
    {QTextFormat::TableCellSpacing, 0, maximumFrameSpacing},
    {QTextFormat::TableCellPadding, 0, maximumFrameSpacing},
    {QTextFormat::TableCellTopPadding, 0, maximumFrameSpacing},
    {QTextFormat::TableCellBottomPadding, 0, maximumFrameSpacing},
    {QTextFormat::TableCellLeftPadding, 0, maximumFrameSpacing},
    {QTextFormat::TableCellRightPadding, 0, maximumFrameSpacing},
    {QTextFormat::TableCellTopBorder, 0, maximumFrameSpacing},
    {QTextFormat::TableCellBottomBorder, 0, maximumFrameSpacing},
    {QTextFormat::TableCellLeftBorder, 0, maximumFrameSpacing},
    {QTextFormat::TableCellRightBorder, 0, maximumFrameSpacing},
    {QTextFormat::ImageWidth, 0, maximumObjectLength},
    {QTextFormat::ImageHeight, 0, maximumObjectLength},
};

// Handled apart from the table because they are held as QTextLength, a type clampNumber passes
// over.
const int lengthProperties[] = {QTextFormat::FrameWidth, QTextFormat::FrameHeight,
                                QTextFormat::BlockTrailingHorizontalRulerWidth};

// Numbers keep the type they were stored with, so equality with formats the
// app makes itself is not disturbed.
void clampNumber(QTextFormat &format, int property, double lo, double hi)
{
    // An absent property reads as an invalid variant and falls through to the default case, so
    // callers need not check for it first.
    const QVariant value = format.property(property);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        const double held = clamped(number, lo, hi);
        // Also true when the stored number is NaN, which equals nothing, so NaN is replaced by the
        // lower bound.
        if (held != number)
            format.setProperty(property, held);
        break;
    }
    case QMetaType::Int: {
        const int number = value.toInt();
        // The cast cuts a fractional bound toward zero, which stays inside the range: with a left
        // margin of 10.5 the highest text indent is 229.5, stored as 229.
        const int held = int(clamped(number, lo, hi));
        if (held != number)
            format.setProperty(property, held);
        break;
    }
    default:
        break;
    }
}

// Fixed lengths are held to 0 to 2400 and percentages to 0 to 100. Any other type comes back
// unchanged, so the callers' comparison finds nothing to write.
QTextLength clampedLength(const QTextLength &length)
{
    switch (length.type()) {
    case QTextLength::FixedLength:
        return QTextLength(QTextLength::FixedLength, clamped(length.rawValue(), 0, maximumObjectLength));
    case QTextLength::PercentageLength:
        return QTextLength(QTextLength::PercentageLength, clamped(length.rawValue(), 0, 100));
    default:
        return length;
    }
}

void clampLength(QTextFormat &format, int property)
{
    const QVariant value = format.property(property);
    if (value.typeId() != QMetaType::QTextLength)
        return;
    const QTextLength length = value.value<QTextLength>();
    const QTextLength held = clampedLength(length);
    if (!(held == length))
        format.setProperty(property, held);
}

// Column widths and tab stops are lists; entries of other types stay as they are.
void clampList(QTextFormat &format, int property)
{
    const QVariant value = format.property(property);
    if (value.typeId() != QMetaType::QVariantList)
        return;
    // A copy: changes to its entries reach the format only through the setProperty call at the
    // end, made once and only if some entry changed.
    QVariantList list = value.toList();
    bool changed = false;
    for (QVariant &entry : list) {
        if (entry.typeId() == QMetaType::QTextLength) {
            const QTextLength length = entry.value<QTextLength>();
            const QTextLength held = clampedLength(length);
            if (!(held == length)) {
                entry = QVariant::fromValue(held);
                changed = true;
            }
        } else if (entry.metaType() == QMetaType::fromType<QTextOption::Tab>()) {
            // Only the position is altered, so the tab keeps its alignment and delimiter. A stop
            // at 3000 moves to 2400, one at -20 to 0.
            auto tab = entry.value<QTextOption::Tab>();
            const qreal held = clamped(tab.position, 0, maximumObjectLength);
            if (held != tab.position) {
                tab.position = held;
                entry = QVariant::fromValue(tab);
                changed = true;
            }
        }
    }
    if (changed)
        format.setProperty(property, list);
}

// The same number means different things under different line height types, so the type picks the
// range: 150 is a percentage that stays under ProportionalHeight, but is cut to 40 under
// LineDistanceHeight. Without a type, intProperty gives 0, which is single height, and the value
// is left alone.
void clampLineHeight(QTextFormat &format)
{
    switch (format.intProperty(QTextFormat::LineHeightType)) {
    case QTextBlockFormat::ProportionalHeight:
        clampNumber(format, QTextFormat::LineHeight, minimumProportionalLineHeight, maximumProportionalLineHeight);
        break;
    case QTextBlockFormat::FixedHeight:
    case QTextBlockFormat::MinimumHeight:
        clampNumber(format, QTextFormat::LineHeight, 0, maximumLineHeight);
        break;
    case QTextBlockFormat::LineDistanceHeight:
        clampNumber(format, QTextFormat::LineHeight, 0, maximumLineSpacing);
        break;
    default:
        break;
    }
}

// The first line starts at the left margin plus the text indent; the
// inspector bounds where it starts, not the indent itself.
void clampTextIndent(QTextFormat &format)
{
    if (!format.hasProperty(QTextFormat::TextIndent))
        return;
    // Must be read after the margin itself was held to 0 to 240. A margin of 100 allows indents
    // from -220 to 140, so the line starts between -120 and 240; a raw margin of 5000 would force
    // the indent below -4760. No margin reads as 0.
    const double left = format.doubleProperty(QTextFormat::BlockLeftMargin);
    clampNumber(format, QTextFormat::TextIndent, minimumFirstLineHeadIndent - left, maximumFirstLineHeadIndent - left);
}

} // namespace

double clamped(double value, double lo, double hi)
{
    // NaN compares false with both bounds, so std::clamp would hand it back unchanged. Infinities
    // need no such case.
    if (std::isnan(value))
        return lo;
    return std::clamp(value, lo, hi);
}

void clampFormat(QTextFormat &format)
{
    // Has to come before clampTextIndent, which relies on the left margin this loop has already
    // held.
    for (const Range &range : numericRanges) {
        if (format.hasProperty(range.property))
            clampNumber(format, range.property, range.lo, range.hi);
    }
    for (const int property : lengthProperties)
        clampLength(format, property);
    clampList(format, QTextFormat::TableColumnWidthConstraints);
    clampList(format, QTextFormat::TabPositions);
    clampLineHeight(format);
    clampTextIndent(format);
}

} // namespace TextMetricLimits
