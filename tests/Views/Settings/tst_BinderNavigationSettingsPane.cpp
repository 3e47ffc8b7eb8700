/*
 * Checks the binder pane of the settings window: its default state, a lock switch that depends on
 * another switch, a sort picker facing an unknown stored value, and a reset limited to four keys.
 * Each test clears the defaults, stores what it needs and only then builds its own pane, so the
 * pane's first reading of stored values is tested too. Later steps go both ways, from a control to
 * its key and from a key back to the control.
 */
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "Views/Settings/Panes/BinderNavigationSettingsPane.h"
#include "Views/Settings/SettingsPaneRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString visibleKey = QStringLiteral("settings.layout.binderVisible");
const QString lockKey = QStringLiteral("settings.layout.lock.binder");
const QString tagsKey = QStringLiteral("settings.binder.tagsVisible");
const QString sortKey = QStringLiteral("settings.binder.sortOrder");

// The caller owns the pane. An empty builder gives a null pointer instead of a call on an empty
// function.
std::unique_ptr<QWidget> buildPane()
{
    SettingsPaneRegistry::Builder builder = SettingsPaneRegistry::standard().builder(SettingsPane::binder);
    return std::unique_ptr<QWidget>(builder ? builder({}) : nullptr);
}

// Matches the accessible name exactly, case included, and looks only at check boxes. Returns null
// when none fits.
QCheckBox *toggleNamed(QWidget *pane, const QString &title)
{
    for (QCheckBox *box : pane->findChildren<QCheckBox *>())
        if (box->accessibleName() == title)
            return box;
    return nullptr;
}

} // namespace

// There is no shared pane here, because several tests must store values before the pane exists.
class BinderNavigationSettingsPaneTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }

    void freshPaneShowsDefaultsAndAnchors()
    {
        std::unique_ptr<QWidget> pane = buildPane();
        QVERIFY(pane);
        for (const char *anchor : {"settings-row-binder-behavior", "settings-row-binder-list",
                                   "settings-row-binder-icons", "settings-row-binder-defaults"})
            QVERIFY2(pane->findChild<QWidget *>(QString::fromLatin1(anchor)), anchor);
        // The pane is not shown in this test; checked state and item texts can be read from hidden
        // widgets.
        QVERIFY(toggleNamed(pane.get(), QStringLiteral("Show binder pane"))->isChecked());
        QVERIFY(!toggleNamed(pane.get(), QStringLiteral("Lock binder pane width"))->isChecked());
        QVERIFY(toggleNamed(pane.get(), QStringLiteral("Show Tags section"))->isChecked());
        auto *sort = pane->findChild<QComboBox *>();
        QCOMPARE(sort->currentText(), QStringLiteral("Custom"));
        QStringList items;
        // Each entry carries its own text as item data. The name shown and the value behind it are
        // thus the same string, and rewording an entry would also change what it stands for in
        // stored preferences.
        for (int i = 0; i < sort->count(); ++i) {
            items << sort->itemText(i);
            QCOMPARE(sort->itemData(i).toString(), sort->itemText(i));
        }
        QCOMPARE(items, (QStringList{"Custom", "Recent", "Oldest", QStringLiteral("A → Z"), QStringLiteral("Z → A"),
                                     "Created (Newest)", "Created (Oldest)"}));
        // Building the pane must not write defaults back. The store was emptied in init, so any
        // key found here would come from the pane.
        QVERIFY(UserDefaults::standard().keys().isEmpty());
    }

    void lockIsGreyedWhileBinderHiddenAndKeepsItsValue()
    {
        UserDefaults &defaults = UserDefaults::standard();
        // The lock is stored as on, which is not its default, so that losing the value while the
        // binder is hidden would be noticed.
        defaults.setBool(lockKey, true);
        std::unique_ptr<QWidget> pane = buildPane();
        pane->show();
        QCheckBox *show = toggleNamed(pane.get(), QStringLiteral("Show binder pane"));
        QCheckBox *lock = toggleNamed(pane.get(), QStringLiteral("Lock binder pane width"));
        QVERIFY(lock->isEnabled());
        // First the change comes from the control: the click stores false and greys the lock,
        // which stays ticked. Further down the change comes from the store, and the lock must
        // become usable again without a click.
        show->click();
        QCOMPARE(defaults.boolValue(visibleKey), std::optional(false));
        QVERIFY(!lock->isEnabled());
        QVERIFY(lock->isChecked());
        defaults.setBool(visibleKey, true);
        QVERIFY(lock->isEnabled());
        QVERIFY(lock->isChecked());
        QCOMPARE(defaults.boolValue(lockKey), std::optional(true));
    }

    void unknownSortOrderSelectsNothingUntilChosen()
    {
        UserDefaults &defaults = UserDefaults::standard();
        // Matching is case sensitive: "custom" is not "Custom", so nothing is selected and the
        // stored text stays as it was until the user chooses.
        defaults.setString(sortKey, QStringLiteral("custom"));
        std::unique_ptr<QWidget> pane = buildPane();
        pane->show();
        auto *sort = pane->findChild<QComboBox *>();
        QCOMPARE(sort->currentIndex(), -1);
        QCOMPARE(defaults.stringValue(sortKey), std::optional(QStringLiteral("custom")));
        // Setting the index from code does not raise activated, which Qt sends only for a user's
        // choice, so the signal is emitted by hand. Index 3 is "A → Z", counting from Custom at 0.
        sort->setCurrentIndex(3);
        emit sort->activated(3);
        QCOMPARE(defaults.stringValue(sortKey), std::optional(QStringLiteral("A → Z")));
    }

    void resetWritesTheFourKeysOnly()
    {
        UserDefaults &defaults = UserDefaults::standard();
        // All four keys get values other than their defaults, so each one has to change. The icon
        // key stands for a neighbour under the same prefix that the reset must leave alone.
        defaults.setBool(visibleKey, false);
        defaults.setBool(lockKey, true);
        defaults.setBool(tagsKey, false);
        defaults.setString(sortKey, QStringLiteral("Oldest"));
        defaults.setString(QStringLiteral("settings.binder.icon.example"), QStringLiteral("sf:star"));
        std::unique_ptr<QWidget> pane = buildPane();
        pane->resize(700, 700);
        pane->show();
        // The spy is attached after the seeding and after the pane is built, so it records only
        // the writes made by the reset.
        QSignalSpy writes(&defaults, &UserDefaults::valueChanged);
        QPushButton *reset = nullptr;
        for (QPushButton *button : pane->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Reset Binder Navigation"))
                reset = button;
        QVERIFY(reset);
        reset->click();
        QStringList keys;
        for (const QList<QVariant> &call : writes)
            keys << call.at(0).toString();
        // The first argument of each signal is the key. Comparing the whole list fixes the order
        // of the writes and rules out a fifth key or a second write to the same one.
        QCOMPARE(keys, (QStringList{visibleKey, lockKey, tagsKey, sortKey}));
        QCOMPARE(defaults.boolValue(visibleKey), std::optional(true));
        QCOMPARE(defaults.boolValue(lockKey), std::optional(false));
        QCOMPARE(defaults.boolValue(tagsKey), std::optional(true));
        QCOMPARE(defaults.stringValue(sortKey), std::optional(QStringLiteral("Custom")));
        QCOMPARE(defaults.stringValue(QStringLiteral("settings.binder.icon.example")), std::optional(QStringLiteral("sf:star")));
        // The open pane must follow the reset as well: the picker moves from Oldest to Custom.
        QCOMPARE(pane->findChild<QComboBox *>()->currentText(), QStringLiteral("Custom"));
        renderToPng(pane.get(), QStringLiteral("settings-binder-navigation"));
    }
};

// The .moc include below supplies the meta-object code for the Q_OBJECT class defined in this
// .cpp.
QUILLSTEAD_TEST_MAIN(BinderNavigationSettingsPaneTest)
#include "tst_BinderNavigationSettingsPane.moc"
