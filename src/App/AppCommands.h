#pragma once

class CommandRegistry;

// The application's own menu commands: the File, Edit, Format and View
// additions and the Headings and Transform menus. Each posts its command-bus
// name; whoever handles the name decides whether there is anything to do.
namespace AppCommands {

void registerCommands(CommandRegistry &registry);

} // namespace AppCommands
