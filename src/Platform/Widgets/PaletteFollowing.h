#pragma once

#include <QColor>

#include <functional>

class QPalette;
class QWidget;

// Colours a widget takes from its palette once (a style sheet's colours, a
// tinted symbol, a faded text colour set as its own) stay those of the look
// it was built in: after a theme switch they are the old theme's, unreadable
// on the new surfaces. These take them anew on every palette change.
namespace PaletteFollowing {

// Runs `apply` now and again each time `widget`'s palette changes, for as
// long as the widget lives. Palette changes `apply` itself causes are not
// answered again.
void follow(QWidget *widget, std::function<void()> apply);

// The palette a kept text colour is picked from.
enum class Reading {
    // That of the widget's nearest ancestor whose text is not kept this way,
    // so faded tones never compound.
    surroundings,
    // The widget's own, for a colour that reads none of its text roles (a
    // fixed colour held to the surfaces under it): under a style sheet the
    // palettes of the widgets around it are not kept up to date, its own is.
    own,
};

// Keeps `widget`'s text roles (window text, button text, text) in the colour
// `colorFor` picks from its palette, read as `reading` says. Its other roles
// go on following the ancestors. Called again for the same widget, the new
// rule replaces the old one.
void keepTextColor(QWidget *widget, std::function<QColor(const QPalette &palette)> colorFor,
                   Reading reading = Reading::surroundings);

} // namespace PaletteFollowing
