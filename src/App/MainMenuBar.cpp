#include "MainMenuBar.h"

#include "App/CommandRegistry.h"
#include "Models/Commands/CommandDeclarations.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace MainMenuBar {

namespace {

struct Menu {
    const char *title;
    CommandMenu items;
    // The items go in a submenu of this title.
    const char *submenu = nullptr;
};

constexpr Menu menus[] = {
    {"&Quillstead", CommandMenu::application},
    {"&File", CommandMenu::file},
    {"&Edit", CommandMenu::edit},
    {"F&ormat", CommandMenu::format},
    {"&View", CommandMenu::view},
    {"&Headings", CommandMenu::headings},
    {"&Transform", CommandMenu::transform},
    {"&Insert", CommandMenu::insertChart, "Chart"},
    {"He&lp", CommandMenu::help},
};

QMenu *addMenu(QWidget *parent, const char *text)
{
    const QString title = QCoreApplication::translate("MainMenuBar", text);
    auto *menu = new QMenu(title, parent);
    menu->setObjectName(QStringLiteral("menu.") + QString(title).remove(QLatin1Char('&')));
    if (auto *bar = qobject_cast<QMenuBar *>(parent))
        bar->addMenu(menu);
    else
        static_cast<QMenu *>(parent)->addMenu(menu);
    return menu;
}

void fill(QMenu *menu, CommandMenu items, const CommandRegistry &commands)
{
    for (const CommandDeclaration &declaration : CommandDeclarations::all()) {
        if (declaration.menu != items)
            continue;
        if (declaration.startsGroup && !menu->isEmpty())
            menu->addSeparator();
        menu->addAction(commands.createAction(QString::fromLatin1(declaration.id), menu));
    }
}

} // namespace

void populate(QMenuBar *bar, const CommandRegistry &commands)
{
    for (const Menu &definition : menus) {
        QMenu *menu = addMenu(bar, definition.title);
        fill(definition.submenu ? addMenu(menu, definition.submenu) : menu, definition.items, commands);
    }
}

} // namespace MainMenuBar
