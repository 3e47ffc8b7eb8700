#include "SearchField.h"

#include "Platform/SystemSymbolIcons.h"
#include "Platform/Widgets/PaletteFollowing.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>

namespace SearchField {

void setUp(QLineEdit *field, const QString &name)
{
    field->setPlaceholderText(name);
    field->setAccessibleName(name);
    const QList<QAction *> before = field->findChildren<QAction *>();
    field->setClearButtonEnabled(true);
    // Qt's clear action has no text, so its button had no name.
    for (QAction *action : field->findChildren<QAction *>()) {
        if (before.contains(action))
            continue;
        action->setText(QCoreApplication::translate("SearchField", "Clear Search"));
        action->setToolTip(action->text());
        // The style's symbol is drawn in one fixed colour, unreadable on a
        // dark field, and Qt never takes it again after a theme switch: it is
        // the button's only label, so it is drawn in the field's placeholder
        // colour, which reads on the field in every look.
        if (!SystemSymbolIcons::themeIconName(QStringLiteral("xmark.circle.fill")).isEmpty()) {
            PaletteFollowing::follow(field, [field, action] {
                action->setIcon(SystemSymbolIcons::tintedIcon(QStringLiteral("xmark.circle.fill"),
                                                              field->palette().color(QPalette::PlaceholderText)));
            });
        }
    }
}

} // namespace SearchField
