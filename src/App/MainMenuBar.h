#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CommandRegistry;
class QMenuBar;

// The menus of the main window, built from the registered commands.
namespace MainMenuBar {

struct Menu {
    Menu(QString title, QStringList items, QList<Menu> submenus = {})
        : title(std::move(title)), items(std::move(items)), submenus(std::move(submenus))
    {
    }

    QString title;
    // Command ids in order; an empty id is a divider.
    QStringList items;
    // Submenus, after the items.
    QList<Menu> submenus;
};

// The application menu, File, Edit, Format, View, Headings, Transform, Insert and Help.
QList<Menu> layout();

// Fills `bar` with the menus of `layout()`; the actions belong to the bar.
void populate(QMenuBar *bar, const CommandRegistry &commands);

} // namespace MainMenuBar
