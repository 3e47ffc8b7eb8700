#include "MainMenuBar.h"

#include "App/CommandRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace MainMenuBar {

namespace {
QString title(const char *text)
{
    return QCoreApplication::translate("MainMenuBar", text);
}
} // namespace

QList<Menu> layout()
{
    const QString divider;
    return {
        {title("&Quillstead"), {QStringLiteral("settings"), divider, QStringLiteral("quit")}},
        {title("&File"),
         {QStringLiteral("newWindow"), QStringLiteral("newRogueEditor"), divider, QStringLiteral("newNote"),
          QStringLiteral("newNoteFromTemplate"), QStringLiteral("newFolder"), QStringLiteral("showProjects"),
          QStringLiteral("showInFinder"), divider, QStringLiteral("closeWindow"), QStringLiteral("saveDocument"),
          QStringLiteral("saveAsTemplate"), QStringLiteral("exportPDF"), QStringLiteral("exportPlainText"),
          QStringLiteral("exportMarkdown"), divider, QStringLiteral("printDocument"), divider,
          QStringLiteral("versionHistory")}},
        {title("&Edit"),
         {QStringLiteral("undo"), QStringLiteral("redo"), divider, QStringLiteral("cut"), QStringLiteral("copy"),
          QStringLiteral("paste"), QStringLiteral("selectAll"), divider, QStringLiteral("openQuillClipboard"),
          QStringLiteral("openBrainMap"), divider, QStringLiteral("projectSearch"), QStringLiteral("findInBinder"),
          QStringLiteral("findInNote"), QStringLiteral("insertEditLink"), QStringLiteral("linkSelectionToNote"),
          QStringLiteral("colorRing"), QStringLiteral("bulletRing")}},
        {title("F&ormat"),
         {QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline"), QStringLiteral("strikethrough"),
          divider, QStringLiteral("toggleFormattingBar"), QStringLiteral("toggleRuler"),
          QStringLiteral("togglePageView"), divider, QStringLiteral("insertImage"), QStringLiteral("insertPageBreak"),
          QStringLiteral("insertTable"), QStringLiteral("insertShape")}},
        {title("&View"),
         {QStringLiteral("toggleBinder"), QStringLiteral("toggleInspector"), QStringLiteral("customizeToolbar"),
          QStringLiteral("focusBinder"), divider, QStringLiteral("shareNote"), QStringLiteral("iconsAndTitles")}},
        {title("&Headings"),
         {QStringLiteral("heading1"), QStringLiteral("heading2"), QStringLiteral("heading3"),
          QStringLiteral("heading4"), QStringLiteral("heading5"), QStringLiteral("heading6")}},
        {title("&Transform"),
         {QStringLiteral("makeUppercase"), QStringLiteral("makeLowercase"), QStringLiteral("capitalize")}},
        {title("&Insert"),
         {},
         {{title("Chart"),
           {QStringLiteral("insertBarChart"), QStringLiteral("insertLineChart"), QStringLiteral("insertPieChart"),
            QStringLiteral("insertDonutChart")}}}},
        {title("He&lp"),
         {QStringLiteral("helpGuide"), QStringLiteral("helpCharts"), QStringLiteral("helpSupport"), divider,
          QStringLiteral("helpPrivacy")}},
    };
}

namespace {

void fill(QMenu *menu, const Menu &definition, const CommandRegistry &commands)
{
    menu->setObjectName(QStringLiteral("menu.") + QString(definition.title).remove(QLatin1Char('&')));
    for (const QString &id : definition.items) {
        if (id.isEmpty())
            menu->addSeparator();
        else
            menu->addAction(commands.createAction(id, menu));
    }
    for (const Menu &submenu : definition.submenus)
        fill(menu->addMenu(submenu.title), submenu, commands);
}

} // namespace

void populate(QMenuBar *bar, const CommandRegistry &commands)
{
    const QList<Menu> menus = layout();
    for (const Menu &definition : menus)
        fill(bar->addMenu(definition.title), definition, commands);
}

} // namespace MainMenuBar
