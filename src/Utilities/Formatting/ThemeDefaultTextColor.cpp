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

bool isThemeDefaultBrush(const QTextCharFormat &format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return false;
    const QBrush brush = format.foreground();
    return brush.style() == Qt::SolidPattern && isThemeDefault(brush.color());
}

} // namespace

bool isThemeDefault(const QColor &color)
{
    if (!color.isValid())
        return false;
    const QColor rgb = color.toRgb();
    if (rgb.alpha() != 255)
        return false;
    const QRgb value = rgb.rgb() & 0xFFFFFF;
    return std::find(themeDefaults.begin(), themeDefaults.end(), value) != themeDefaults.end();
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
    // nearly every note, is left without a walk over its text.
    const QList<QTextFormat> formats = document.allFormats();
    if (std::none_of(formats.cbegin(), formats.cend(), [](const QTextFormat &format) {
            return format.isCharFormat() && isThemeDefaultBrush(format.toCharFormat());
        }))
        return false;
    // Empty lines keep their typing format as the block's character format.
    bool changed = false;
    to = std::min(to, document.characterCount() - 1);
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        if (isThemeDefaultBrush(block.charFormat())) {
            QTextCursor(block).setBlockCharFormat(withoutThemeDefault(block.charFormat()));
            changed = true;
        }
    }
    return TextRuns::transform(&document, from, to, withoutThemeDefault) || changed;
}

} // namespace ThemeDefaultTextColor
