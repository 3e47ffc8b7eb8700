#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CommandRegistry;
class QMenuBar;

// The menus of the main window, built from the registered commands.
namespace MainMenuBar {

struct Menu {
    QString title;
    // Command ids in order; an empty id is a divider.
    QStringList items;
};

// The application menu, File, Edit, Format, View, Headings and Transform.
QList<Menu> layout();

// Fills `bar` with the menus of `layout()`; the actions belong to the bar.
void populate(QMenuBar *bar, const CommandRegistry &commands);

} // namespace MainMenuBar
