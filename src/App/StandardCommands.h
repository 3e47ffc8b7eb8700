#pragma once

#include "Views/Window/OpenWindowAction.h"

class CommandRegistry;

// The commands every desktop application has in its menus: Settings… and
// Quit, Close Window, Undo and Redo, the clipboard and Select All, and the
// standard Bold, Italic and Underline of the Format menu.
namespace StandardCommands {

// `openWindow` is what Settings… hands to the settings window bridge.
void registerCommands(CommandRegistry &registry, const OpenWindowAction &openWindow);

} // namespace StandardCommands
