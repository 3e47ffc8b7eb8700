/*
 * Fills a menu from the stored sort order each time it is about to show, and writes the order back
 * when an item is triggered. The raw value of an order ties the parts together: it is the item's
 * label, the data actionFor() searches by and the string kept in UserDefaults, so changing it
 * affects all three.
 */
#include "BinderSortPopoverContent.h"

#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/MenuItemAccessibility.h"

#include <QActionGroup>
#include <QLabel>
#include <QWidgetAction>

BinderSortPopoverContent::BinderSortPopoverContent(QWidget *parent) : QMenu(parent)
{
    setTitle(tr("Sort By"));
    setMinimumWidth(180);
    // Built as it opens, not with the window: nothing of it shows before.
    connect(this, &QMenu::aboutToShow, this, &BinderSortPopoverContent::rebuild);
}

BinderSortOrder BinderSortPopoverContent::currentSortOrder() const
{
    // A preference never written reads as "Custom".
    return BinderSortOrders::fromStoredValue(
        UserDefaults::standard().stringValue(BinderSortOrders::preferenceKey, QStringLiteral("Custom")));
}

QAction *BinderSortPopoverContent::actionFor(BinderSortOrder order) const
{
    // Null until the menu has first been about to show, as it has no items yet.
    for (QAction *action : actions()) {
        if (action->data().toString() == BinderSortOrders::rawValue(order))
            return action;
    }
    return nullptr;
}

void BinderSortPopoverContent::rebuild()
{
    // Deletes the actions this menu owns, so a pointer got from actionFor() must not be kept past
    // the next opening.
    clear();
    auto *title = new QLabel(tr("Sort By"));
    title->setFont(SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold));
    title->setForegroundRole(QPalette::PlaceholderText);
    title->setContentsMargins(8, 6, 8, 2);
    auto *titleAction = new QWidgetAction(this);
    // The action takes ownership of the label.
    titleAction->setDefaultWidget(title);
    // What a screen reader reads for the widget it shows.
    titleAction->setText(title->text());
    // Disabled, so the heading cannot be triggered like an order.
    titleAction->setEnabled(false);
    addAction(titleAction);

    const BinderSortOrder current = currentSortOrder();
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (BinderSortOrder order : BinderSortOrders::allCases()) {
        const QString raw = BinderSortOrders::rawValue(order);
        QAction *action = addAction(SystemSymbolIcons::icon(BinderSortOrders::symbolName(order)), raw);
        action->setData(raw);
        action->setCheckable(true);
        // The check mark comes from the preference, not from the last click, so a change made
        // elsewhere shows at the next opening.
        action->setChecked(order == current);
        action->setToolTip(tr("Sort by %1").arg(raw));
        MenuItemAccessibility::setAccessibleName(action, action->toolTip());
        action->setIconVisibleInMenu(true);
        group->addAction(action);
        // Choosing the marked order writes it again; the menu closes either way.
        connect(action, &QAction::triggered, this,
                [raw] { UserDefaults::standard().setString(BinderSortOrders::preferenceKey, raw); });
    }
}
