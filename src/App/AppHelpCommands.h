#pragma once

class CommandRegistry;

// The Help menu's items: each opens a page of the product's web site in the
// user's browser. A page that cannot be opened is ignored.
namespace AppHelpCommands {

void registerCommands(CommandRegistry &registry);

} // namespace AppHelpCommands
