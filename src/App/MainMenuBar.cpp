#include "MainMenuBar.h"

#include "App/CommandRegistry.h"
#include "Models/Commands/CommandDeclarations.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <utility>
#include <vector>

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

// The bar's titles paint with the window; its items are made at the first of:
// a menu about to open, the application's first key (its shortcuts are the
// items, and a key's shortcut is looked up only after this sees it), or the
// turn after the bar's first paint.
class DeferredItems final : public QObject {
public:
    DeferredItems(QMenuBar *bar, const CommandRegistry &commands) : QObject(bar), m_bar(bar), m_commands(commands)
    {
        for (const Menu &definition : menus) {
            QMenu *menu = addMenu(bar, definition.title);
            connect(menu, &QMenu::aboutToShow, this, &DeferredItems::fillAll);
            m_menus.emplace_back(definition.submenu ? addMenu(menu, definition.submenu) : menu, definition.items);
        }
        QCoreApplication::instance()->installEventFilter(this);
    }

    ~DeferredItems() override { QCoreApplication::instance()->removeEventFilter(this); }

    void fillAll()
    {
        if (m_menus.empty())
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        for (const auto &[menu, items] : std::exchange(m_menus, {}))
            fill(menu, items, m_commands);
        // The menus' connections to it are done with too; it may be inside one now.
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress)
            fillAll();
        else if (type == QEvent::Paint && watched == m_bar)
            QTimer::singleShot(0, this, &DeferredItems::fillAll);
        return false;
    }

private:
    QMenuBar *m_bar;
    const CommandRegistry &m_commands;
    std::vector<std::pair<QMenu *, CommandMenu>> m_menus;
};

} // namespace

void populate(QMenuBar *bar, const CommandRegistry &commands)
{
    new DeferredItems(bar, commands);
}

} // namespace MainMenuBar
