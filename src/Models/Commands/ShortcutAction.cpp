/*
 * Gives the bindable actions their stored names, titles and default keys by looking up their
 * entries in CommandDeclarations, so none of these are spelled out here.
 */
#include "ShortcutAction.h"

#include "CommandDeclarations.h"

#include <QHash>

namespace ShortcutActions {

const QList<ShortcutAction> &allCases()
{
    static const QList<ShortcutAction> cases = [] {
        QList<ShortcutAction> list;
        // Relies on the enum values running from 0 without gaps; caseCount must grow with the enum
        // or new actions are left out.
        for (int i = 0; i < caseCount; ++i)
            list.append(ShortcutAction(i));
        return list;
    }();
    return cases;
}

QString rawValue(ShortcutAction action)
{
    return QString::fromLatin1(CommandDeclarations::forAction(action).id);
}

std::optional<ShortcutAction> fromRawValue(const QString &raw)
{
    const CommandDeclaration *declaration = CommandDeclarations::find(raw);
    // A command can be declared without a binding; its id is then not a shortcut action.
    if (!declaration || !declaration->binding)
        return std::nullopt;
    return declaration->binding->action;
}

QString title(ShortcutAction action)
{
    const CommandDeclaration &declaration = CommandDeclarations::forAction(action);
    if (declaration.binding->title)
        return QString::fromUtf8(declaration.binding->title);
    QString menuTitle = QString::fromUtf8(declaration.title);
    // U+2026 is the ellipsis character: a menu title "Find…" becomes "Find". A title set on the
    // binding is returned above as it stands.
    if (menuTitle.endsWith(QChar(0x2026)))
        menuTitle.chop(1);
    return menuTitle;
}

ShortcutData defaultShortcut(ShortcutAction action)
{
    // The optional is dereferenced without a check, so each default key needs an entry in the key
    // code table of ShortcutData.cpp.
    return *ShortcutData::fromKey(CommandDeclarations::forAction(action).key);
}

} // namespace ShortcutActions
