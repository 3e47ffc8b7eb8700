#pragma once

#include "Models/Binder/BinderSortOrder.h"

#include <QMenu>

// The binder's "Sort By" menu: the seven orders in their declaration order,
// the stored one checked (Custom for an unknown stored value). Choosing one
// stores it in "settings.binder.sortOrder". The items are built each time
// the menu opens, from the preference as it is then; there are none before.
class BinderSortPopoverContent final : public QMenu {
    Q_OBJECT
public:
    explicit BinderSortPopoverContent(QWidget *parent = nullptr);

    QAction *actionFor(BinderSortOrder order) const;
    BinderSortOrder currentSortOrder() const;

private:
    void rebuild();
};
