#include "ThemeDefaultTextColor.h"

#include "TextRuns.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace ThemeDefaultTextColor {

namespace {

// The editor text colours of the built-in variants, the first-launch one first.
constexpr std::array<QRgb, 4> themeDefaults{
    0xE6EDF3, // the signature theme, dark
    0x1A1A2E, // the signature theme, light
    0xE8EAED, // the workspace theme, dark
    0x202124, // the workspace theme, light
};

// The link colours of the built-in variants' palettes, which Qt's HTML
// reader wrote into every link an earlier version imported or pasted.
constexpr std::array<QRgb, 4> themeLinkDefaults{
    0x00D4FF, // the signature theme, dark
    0x007B94, // the signature theme, light
    0x8AB4F8, // the workspace theme, dark
    0x1A73E8, // the workspace theme, light
};

bool isOpaqueOneOf(const QColor &color, const std::array<QRgb, 4> &colors)
{
    if (!color.isValid())
        return false;
    const QColor rgb = color.toRgb();
    if (rgb.alpha() != 255)
        return false;
    const QRgb value = rgb.rgb() & 0xFFFFFF;
    return std::find(colors.begin(), colors.end(), value) != colors.end();
}

bool isThemeDefaultBrush(const QTextCharFormat &format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return false;
    const QBrush brush = format.foreground();
    if (brush.style() != Qt::SolidPattern)
        return false;
    return isThemeDefault(brush.color())
        || (format.isAnchor() && !format.anchorHref().isEmpty() && isOpaqueOneOf(brush.color(), themeLinkDefaults));
}

} // namespace

bool isThemeDefault(const QColor &color)
{
    return isOpaqueOneOf(color, themeDefaults);
}

QTextCharFormat withoutThemeDefault(QTextCharFormat format)
{
    if (isThemeDefaultBrush(format))
        format.clearForeground();
    return format;
}

bool clear(QTextDocument &document, int from, int to)
{
    // Every run and every empty line's typing format is one of the document's
    // formats: a note none of whose formats carries such a colour, which is
    // nearly every note, is left without a walk over its text. A part of the
    // note is walked instead: a note of many formats (a bookmark each) comes a
    // part at a time, and a look at all its formats for each would cost more.
    to = std::min(to, document.characterCount() - 1);
    if (from <= 0 && to >= document.characterCount() - 1) {
        const QList<QTextFormat> formats = document.allFormats();
        if (std::none_of(formats.cbegin(), formats.cend(), [](const QTextFormat &format) {
                return format.isCharFormat() && isThemeDefaultBrush(format.toCharFormat());
            }))
            return false;
    }
    // Empty lines keep their typing format as the block's character format.
    bool changed = false;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        if (isThemeDefaultBrush(block.charFormat())) {
            QTextCursor(block).setBlockCharFormat(withoutThemeDefault(block.charFormat()));
            changed = true;
        }
    }
    return TextRuns::transform(&document, from, to, withoutThemeDefault) || changed;
}

} // namespace ThemeDefaultTextColor
