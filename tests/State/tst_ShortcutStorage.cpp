/*
 * Tests the built-in shortcuts and the user's overrides of them. The first test walks all actions
 * for clashing defaults and for names that survive a round trip; the second feeds JSON into
 * UserDefaults and follows it through loading, saving and clearing. Overrides are stored under one
 * preference key as an object from action name to key code and modifier flags. Loading drops bad
 * entries one by one, and clearing also posts a notification.
 */
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Commands/ShortcutStorage.h"

#include <QSet>

class ShortcutStorageTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }

    void defaultsAreDistinctAndDisplayAsListed()
    {
        const QList<ShortcutAction> &actions = ShortcutActions::allCases();
        QCOMPARE(actions.size(), 44);
        // Two actions clash only if both key code and modifiers match, so the pair is what must be
        // unique.
        QSet<QPair<int, quint64>> seen;
        for (ShortcutAction action : actions) {
            const ShortcutData shortcut = ShortcutActions::defaultShortcut(action);
            QVERIFY(!seen.contains({shortcut.keyCode, shortcut.modifierFlags}));
            seen.insert({shortcut.keyCode, shortcut.modifierFlags});
            // Stored overrides name actions by raw value, so each name must lead back to its own
            // action.
            QCOMPARE(ShortcutActions::fromRawValue(ShortcutActions::rawValue(action)), std::optional(action));
        }
        // The lookup is case-sensitive: "bold" is the stored name, "Bold" is unknown.
        QCOMPARE(ShortcutActions::fromRawValue(QStringLiteral("Bold")), std::nullopt);
        QCOMPARE(ShortcutActions::title(ShortcutAction::findInNote), QStringLiteral("Find & Replace in Note"));
        QCOMPARE(ShortcutActions::defaultShortcut(ShortcutAction::exportMarkdown).displayString(), QStringLiteral("Ctrl+Alt+Shift+E"));
        QCOMPARE(ShortcutActions::defaultShortcut(ShortcutAction::insertPageBreak).displayString(), QStringLiteral("Ctrl+Return"));
        QCOMPARE(ShortcutActions::defaultShortcut(ShortcutAction::newFolder).displayString(), QStringLiteral("Ctrl+Meta+N"));
        QCOMPARE(ShortcutActions::defaultShortcut(ShortcutAction::toggleBinder).displayString(), QStringLiteral("Ctrl+\\"));
        // A key code without a name shows as its number in brackets.
        QCOMPARE((ShortcutData{0, 0x110000}).displayString(), QStringLiteral("Ctrl+(0)"));
    }

    void overridesLoadSaveAndClear()
    {
        UserDefaults &defaults = UserDefaults::standard();
        QVERIFY(ShortcutStorage::loadOverrides().isEmpty());
        // Only "bold" survives. The others have an unknown action, a key code given as text, a key
        // code of 70000 and a modifier value of 4294967296, which is 2 to the power 32. Each bad
        // entry is skipped without losing the good one; 1179648 is 0x120000.
        defaults.setData(ShortcutStorage::preferenceKey,
                         R"({"bold":{"keyCode":3,"modifierFlags":1179648},"nothing":{"keyCode":1,"modifierFlags":0},)"
                         R"("italic":{"keyCode":"3","modifierFlags":0},"underline":{"keyCode":70000,"modifierFlags":0},)"
                         R"("strikethrough":{"keyCode":7,"modifierFlags":4294967296}})");
        const ShortcutStorage::Overrides loaded = ShortcutStorage::loadOverrides();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.value(ShortcutAction::bold).displayString(), QStringLiteral("Ctrl+Shift+F"));

        // Unreadable data counts as no overrides, and an action without an override uses its
        // default.
        defaults.setData(ShortcutStorage::preferenceKey, "not json");
        QVERIFY(ShortcutStorage::loadOverrides().isEmpty());
        QCOMPARE(ShortcutStorage::effectiveShortcut(ShortcutAction::bold, {}), ShortcutActions::defaultShortcut(ShortcutAction::bold));

        // Saving an empty set stores "{}" and keeps the key; clearOverrides() is what removes it.
        ShortcutStorage::saveOverrides({});
        QCOMPARE(defaults.dataValue(ShortcutStorage::preferenceKey), std::optional(QByteArray("{}")));
        ShortcutStorage::saveOverrides({{ShortcutAction::bold, {11, 0x120000}}});
        QCOMPARE(ShortcutStorage::loadOverrides().value(ShortcutAction::bold), (ShortcutData{11, 0x120000}));

        int resets = 0;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(ShortcutStorage::shortcutsDidResetNotification, &receiver,
                                                        [&resets](const Notification &) { ++resets; });
        ShortcutStorage::clearOverrides();
        QVERIFY(!defaults.contains(ShortcutStorage::preferenceKey));
        // Nothing is left to remove, yet the notification is posted again, hence 2.
        ShortcutStorage::clearOverrides();
        QCOMPARE(resets, 2);
    }
};

QUILLSTEAD_TEST_MAIN(ShortcutStorageTest)
#include "tst_ShortcutStorage.moc"
