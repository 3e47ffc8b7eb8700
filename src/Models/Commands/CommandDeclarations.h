#pragma once

#include "MainToolbarItemID.h"
#include "ShortcutAction.h"

#include <QKeyCombination>

#include <optional>
#include <span>

// The menu a command sits in; `none` for a command reached only by a key or
// a toolbar item. The Insert menu holds the Chart submenu only.
enum class CommandMenu { none, application, file, edit, format, view, headings, transform, insertChart, help };

// How a command appears in the Shortcuts pane and the shortcut centre.
struct CommandBinding {
    ShortcutAction action;
    // The pane's title for it.
    const char *title;
    // Still fires while a text view or text field has the focus.
    bool worksInText = false;
    // Listed in the Shortcuts pane for rebinding.
    bool listed = true;
};

// One application command. Menus, key equivalents, the shortcut centre, the
// Shortcuts pane and the toolbar read this table; what a command does (a
// command-bus post or an action of the application) is attached by id in the
// layer that can reach it.
struct CommandDeclaration {
    // Unique. A bindable command's id is also its key in the stored overrides.
    const char *id;
    // The menu item's title, shown as written.
    const char *title;
    // The default key, Ctrl standing for Command; also the menu's fixed key
    // equivalent. None by default (Qt's own default is Key_unknown).
    QKeyCombination key = QKeyCombination::fromCombined(0);
    CommandMenu menu = CommandMenu::none;
    // A divider goes before the item when it is not the first of its menu.
    bool startsGroup = false;
    std::optional<CommandBinding> binding = std::nullopt;
    // The toolbar item that performs this command.
    std::optional<MainToolbarItemID> toolbarItem = std::nullopt;
};

namespace CommandDeclarations {

// Every command, in menu order.
std::span<const CommandDeclaration> all();
const CommandDeclaration *find(QStringView id);
// The command a bindable action or a toolbar item stands for.
const CommandDeclaration &forAction(ShortcutAction action);
const CommandDeclaration *forToolbarItem(MainToolbarItemID item);
// The menu title, translated.
QString title(const CommandDeclaration &declaration);

} // namespace CommandDeclarations
