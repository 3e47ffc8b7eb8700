/*
 * Builds one settings page from four titled sections and supplies the reset that its last section
 * offers. The toggles and the sort menu are tied to preference keys rather than to members, so the
 * page holds no state and the reset works on the same keys without touching a widget. One control
 * depends on another: the width lock follows the visibility key. The sections are stacked in one
 * vertical layout, in the order they are built.
 */
#include "BinderNavigationSettingsPane.h"

#include "BinderSettingsViews.h"
#include "Views/Settings/SettingsBinding.h"
#include "Views/Settings/SettingsRows.h"
#include "Views/Settings/SettingsSearchIndex.h"
#include "Views/Settings/SettingsSection.h"

#include "Models/Binder/BinderSortOrder.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "State/Settings/SettingsKeyRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace BinderNavigationSettingsPane {

namespace {

// Bound by reference to the registry's entries, so the toggles, the lock's enabled state and the
// reset share one spelling of each key.
const QString &binderVisibleKey = SettingsKeyRegistry::binderVisible;
const QString &binderLockedKey = SettingsKeyRegistry::binderLocked;
// Spelled out here rather than taken from the registry. The toggle and the reset both go through
// this constant, which keeps them on the same preference.
const QString binderTagsVisibleKey = QStringLiteral("settings.binder.tagsVisible");

// The raw value serves as both halves of each item, so the text shown in the menu is also the
// value stored.
QWidget *sortOrderRow()
{
    QList<std::pair<QString, QString>> items;
    const QList<BinderSortOrder> orders = BinderSortOrders::allCases();
    for (BinderSortOrder order : orders)
        items.append({BinderSortOrders::rawValue(order), BinderSortOrders::rawValue(order)});
    QWidget *row = SettingsRows::menuPickerRow(QStringLiteral("Sort notes"), BinderSortOrders::preferenceKey, items);
    auto *menu = row->findChild<QComboBox *>();
    // Icons are matched to entries by position: entry 0 gets the symbol of orders.at(0), and so
    // on. This holds only while the combo box lists the items in the order they were passed, with
    // no extra entry in front.
    for (int index = 0; index < orders.size(); ++index)
        menu->setItemIcon(index, SystemSymbolIcons::icon(BinderSortOrders::symbolName(orders.at(index))));
    return row;
}

} // namespace

void resetBinderNavigation()
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool(binderVisibleKey, true);
    defaults.setBool(binderLockedKey, false);
    defaults.setBool(binderTagsVisibleKey, true);
    defaults.setString(BinderSortOrders::preferenceKey, BinderSortOrders::rawValue(BinderSortOrder::custom));
}

// The page is created without a parent, so the caller has to take ownership. The stores argument
// is unnamed because everything here works through preference keys.
QWidget *build(const SettingsPaneStores &)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    auto *behavior = new SettingsSection(QStringLiteral("Pane Behavior"), SettingsAnchors::binderBehavior, page);
    behavior->addRow(SettingsRows::toggle(QStringLiteral("Show binder pane"), binderVisibleKey));
    QCheckBox *lock = SettingsRows::toggle(QStringLiteral("Lock binder pane width"), binderLockedKey);
    // Greyed out, not cleared: the lock keeps its value while the binder is hidden.
    SettingsBinding::follow(lock, {binderVisibleKey}, [lock] {
        // Reads the stored visibility value, not the state of the toggle above, so a change made
        // elsewhere, such as by the reset, counts as well.
        lock->setEnabled(SettingsKeyRegistry::boolValue(binderVisibleKey));
    });
    behavior->addRow(lock);
    behavior->setFooter(QStringLiteral("Controls the left binder column in the main workspace. Locking prevents "
                                       "accidental collapse or resize while the pane is visible."));
    layout->addWidget(behavior);

    auto *list = new SettingsSection(QStringLiteral("Binder List"), SettingsAnchors::binderList, page);
    list->addRow(sortOrderRow());
    list->addRow(SettingsRows::toggle(QStringLiteral("Show Tags section"), binderTagsVisibleKey));
    list->setFooter(QStringLiteral("Custom preserves manual binder order. Other sort modes reorder visible notes "
                                   "while keeping folders in place."));
    layout->addWidget(list);

    auto *icons = new SettingsSection(QStringLiteral("Icons & Titles"), SettingsAnchors::binderIcons, page);
    icons->addRow(new BinderSettingsViews);
    icons->setFooter(QStringLiteral("Customize emoji, SF Symbols, imported artwork, and rich titles for binder items."));
    layout->addWidget(icons);

    auto *defaults = new SettingsSection(QStringLiteral("Defaults"), SettingsAnchors::binderDefaults, page);
    auto *reset = new QPushButton(QStringLiteral("Reset Binder Navigation"));
    reset->setAccessibleName(reset->text());
    // The button is also the connection's context object, so the connection ends when the button
    // is destroyed.
    QObject::connect(reset, &QPushButton::clicked, reset, &resetBinderNavigation);
    auto *resetRow = new QWidget;
    auto *resetLayout = new QHBoxLayout(resetRow);
    resetLayout->setContentsMargins(0, 0, 0, 0);
    resetLayout->addWidget(reset);
    resetLayout->addStretch(1);
    defaults->addRow(resetRow);
    defaults->setFooter(QStringLiteral("Restores binder visibility, width locking, tag visibility, and note sort order "
                                       "without changing custom icons or titles."));
    layout->addWidget(defaults);
    // Takes up the spare height, so the sections stay at the top instead of spreading out on a
    // tall page.
    layout->addStretch(1);
    return page;
}

} // namespace BinderNavigationSettingsPane
