#include "ThemeDefaultTextColor.h"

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

bool clear(QTextDocument &document)
{
    struct Run {
        int position;
        int length;
        QTextCharFormat format;
    };
    // Gathered first: recolouring merges fragments under a running iterator.
    QList<Run> runs;
    QList<int> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (isThemeDefaultBrush(block.charFormat()))
            blocks.append(block.position());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && isThemeDefaultBrush(fragment.charFormat()))
                runs.append({fragment.position(), fragment.length(), fragment.charFormat()});
        }
    }
    QTextCursor cursor(&document);
    for (const int position : std::as_const(blocks)) {
        cursor.setPosition(position);
        cursor.setBlockCharFormat(withoutThemeDefault(cursor.blockCharFormat()));
    }
    // Replacing the whole format keeps every other property of the run.
    for (const Run &run : std::as_const(runs)) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(withoutThemeDefault(run.format));
    }
    return !runs.isEmpty() || !blocks.isEmpty();
}

} // namespace ThemeDefaultTextColor
