#pragma once

class CommandRegistry;
class QMenuBar;

// The menus of the main window, built from the declared commands in their
// order: the application menu, File, Edit, Format, View, Headings,
// Transform, Insert and Help.
namespace MainMenuBar {

// Fills `bar` with the menus; the actions belong to the bar.
void populate(QMenuBar *bar, const CommandRegistry &commands);

} // namespace MainMenuBar
