#pragma once

class CommandRegistry;
class QMenuBar;

// The menus of the main window, built from the declared commands in their
// order: the application menu, File, Edit, Format, View, Headings,
// Transform, Insert and Help.
namespace MainMenuBar {

// Fills `bar` with the menus; the actions belong to the bar. The menus' items
// are made once the bar has painted, or earlier when a menu opens or a key
// is pressed anywhere in the application, so every key equivalent works from
// the first key. `commands` must outlive the bar's first fill.
void populate(QMenuBar *bar, const CommandRegistry &commands);

} // namespace MainMenuBar
