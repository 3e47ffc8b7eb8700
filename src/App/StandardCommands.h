#pragma once

#include "Views/Window/OpenWindowAction.h"

class CommandRegistry;

// What the commands every desktop application has in its menus do: Settings…
// and Quit, Close Window, Undo and Redo, the clipboard and Select All.
namespace StandardCommands {

// `openWindow` is what Settings… hands to the settings window bridge.
void registerCommands(CommandRegistry &registry, const OpenWindowAction &openWindow);

} // namespace StandardCommands
