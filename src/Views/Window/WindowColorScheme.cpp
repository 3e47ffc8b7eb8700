/*
 * Reads whether the application looks light or dark and supplies a palette for either look. The
 * application palette is the only input, so nothing is cached and each call sees its present
 * state. A request for the look the application already has gets that palette back untouched; the
 * opposite look is built here from fixed colours.
 */
#include "WindowColorScheme.h"

#include <QApplication>

namespace WindowColorScheme {

// HSL lightness is the mean of the strongest and weakest channel: a window colour of (40, 40, 43)
// gives 41.5 / 255, about 0.16, so dark. Exactly 0.5 counts as light.
Scheme applicationScheme()
{
    return QApplication::palette().color(QPalette::Window).lightnessF() < 0.5 ? Scheme::dark : Scheme::light;
}

QPalette palette(Scheme scheme)
{
    // Keeps the user's own theme colours whenever they already suit the scheme.
    if (scheme == applicationScheme())
        return QApplication::palette();
    QPalette palette;
    const bool dark = scheme == Scheme::dark;
    const QColor window = dark ? QColor(40, 40, 43) : QColor(239, 239, 241);
    const QColor base = dark ? QColor(30, 30, 32) : QColor(255, 255, 255);
    const QColor text = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    const QColor button = dark ? QColor(58, 58, 62) : QColor(250, 250, 252);
    // Disabled is left out here because its text colours differ; it is filled in after the loop.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 130));
        palette.setColor(group, QPalette::Highlight, QColor(10, 132, 255));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Light, dark ? QColor(80, 80, 84) : Qt::white);
        palette.setColor(group, QPalette::Mid, dark ? QColor(70, 70, 74) : QColor(190, 190, 194));
        palette.setColor(group, QPalette::Dark, dark ? QColor(20, 20, 22) : QColor(150, 150, 154));
    }
    // The normal text colour at 90 of 255, about 35% opaque, so it dims against whichever surface
    // it lies on.
    const QColor disabledText = dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 90);
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    palette.setColor(QPalette::Disabled, QPalette::Base, base);
    palette.setColor(QPalette::Disabled, QPalette::Button, button);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    return palette;
}

} // namespace WindowColorScheme
