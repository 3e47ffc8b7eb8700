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

// Keeps `widget`'s text roles (window text, button text, text) in the colour
// `colorFor` picks from the palette around it: that of its nearest ancestor
// whose text is not kept this way, so faded tones never compound. Its other
// roles go on following the ancestors. Called again for the same widget, the
// new rule replaces the old one.
void keepTextColor(QWidget *widget, std::function<QColor(const QPalette &surroundings)> colorFor);

} // namespace PaletteFollowing
