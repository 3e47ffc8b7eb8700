#include "SearchField.h"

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
        if (!before.contains(action)) {
            action->setText(QCoreApplication::translate("SearchField", "Clear Search"));
            action->setToolTip(action->text());
        }
    }
}

} // namespace SearchField
