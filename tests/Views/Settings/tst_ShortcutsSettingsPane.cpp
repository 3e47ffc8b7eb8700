/*
 * Drives the shortcuts settings pane through its own buttons and synthetic key presses, then
 * checks what the rows show and what reaches the user defaults. Clicking a row's button starts a
 * recording in the shared ShortcutRecordingState; with ShortcutCenter started, the next acceptable
 * chord ends it and is stored as that action's binding. Other tests post the captureCompleted
 * notification directly, so rows can be fed odd values without any keys. The final test leaves the
 * widgets out and checks only the translation from Qt keys to stored key codes and flags.
 */
#include "support/TestEnvironment.h"

#include "App/ShortcutCenter.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Commands/ShortcutRecordingState.h"
#include "State/Commands/ShortcutStorage.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/Panes/ShortcutPreferenceRow.h"
#include "Views/Settings/Panes/ShortcutsSettingsPane.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>

namespace {

// Returns null when the pane has no row for the action. One test relies on that for actions that
// must not be listed; the others dereference the result directly, so they may only ask for listed
// actions.
ShortcutPreferenceRow *rowFor(ShortcutsSettingsPane &pane, ShortcutAction action)
{
    for (ShortcutPreferenceRow *row : pane.rows())
        if (row->action() == action)
            return row;
    return nullptr;
}

// The same button starts and cancels a recording, its text changing in between, so it is found by
// type and not by its label.
QPushButton *recordButton(ShortcutPreferenceRow *row)
{
    return row->findChild<QPushButton *>();
}

// Stands in for a finished recording. The action is inserted last and so replaces one given in
// extra; the other values pass through unchecked, which lets tests send ill-typed ones.
void complete(ShortcutAction action, const QVariantMap &extra)
{
    QVariantMap info = extra;
    info.insert(QStringLiteral("action"), ShortcutActions::rawValue(action));
    NotificationCenter::defaultCenter().post(ShortcutRecordingState::captureCompleted, nullptr, info);
}

} // namespace

class ShortcutsSettingsPaneTest : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this before every test function and data row. Defaults and recording state are
    // shared by the whole process, so a recording left open by a failed test would otherwise carry
    // over.
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        ShortcutRecordingState::end();
    }

    void rowsShowDefaultsAndRestoreLeavesKeyAbsent()
    {
        // Building through the registry also checks that the shortcuts entry yields this pane
        // type. The widget has no parent, so the unique_ptr owns it.
        std::unique_ptr<QWidget> built(SettingsPaneRegistry::standard().builder(SettingsPane::shortcuts)({}));
        auto *pane = qobject_cast<ShortcutsSettingsPane *>(built.get());
        QVERIFY(pane);
        QCOMPARE(pane->rows().size(), 42);
        QVERIFY(!rowFor(*pane, ShortcutAction::saveDocument) && !rowFor(*pane, ShortcutAction::settings));
        QCOMPARE(rowFor(*pane, ShortcutAction::newNote)->displayText(), QStringLiteral("Ctrl+N"));
        QVERIFY(pane->findChild<QWidget *>(QStringLiteral("settings-row-shortcuts-main")));
        // Nothing was overridden, so restoring must not create the key. After a recorded binding
        // the result differs: the key then stays, holding an empty object.
        for (QPushButton *button : pane->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Restore Defaults"))
                button->click();
        QVERIFY(!UserDefaults::standard().contains(ShortcutStorage::preferenceKey));
    }

    void recordingThroughTheMonitor()
    {
        ShortcutCenter::shared().start();
        // QVERIFY and QCOMPARE return from the function on failure. The guard still stops the
        // monitor then, so it cannot catch keys meant for later tests.
        const auto stop = qScopeGuard([] { ShortcutCenter::shared().stop(); });
        ShortcutsSettingsPane pane;
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // A text field elsewhere must not receive the keys while recording.
        QLineEdit note;
        note.show();
        // This action listens for the very chord recorded below. If the key press got past the
        // monitor, the spy would count a trigger.
        QAction *boldAction = new QAction(&note);
        boldAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        note.addAction(boldAction);
        QSignalSpy fired(boldAction, &QAction::triggered);

        ShortcutPreferenceRow *bold = rowFor(pane, ShortcutAction::bold);
        recordButton(bold)->click();
        QVERIFY(bold->isRecording());
        QCOMPARE(bold->displayText(), QStringLiteral("Press keys…"));
        QCOMPARE(recordButton(bold)->text(), QStringLiteral("Cancel"));

        // A bare letter is no binding: the press is swallowed, the hint replaces the prompt and
        // the recording goes on.
        QTest::keyClick(&note, Qt::Key_Q);
        QCOMPARE(note.text(), QString());
        QCOMPARE(bold->displayText(), ShortcutCenter::keepHoldingHint);
        QVERIFY(bold->isRecording());
        // Shift alone and Caps-Lock-like extras never make a binding.
        QTest::keyClick(&note, Qt::Key_Q, Qt::ShiftModifier | Qt::KeypadModifier);
        QVERIFY(bold->isRecording());

        // Ctrl+S is Save's: stored all the same, with the conflict named.
        QTest::keyClick(&note, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fired.count(), 0);
        QVERIFY(!bold->isRecording());
        QVERIFY(!ShortcutRecordingState::current().active);
        QCOMPARE(bold->displayText(), QStringLiteral("Ctrl+S"));
        QCOMPARE(bold->conflictMessage(), std::optional(QStringLiteral("Save")));
        // S is stored as key code 1, and Qt's Ctrl becomes the command flag.
        QCOMPARE(ShortcutStorage::loadOverrides().value(ShortcutAction::bold), (ShortcutData{1, ShortcutData::command}));

        // After the recording, keys reach the field again.
        QTest::keyClick(&note, Qt::Key_A);
        QCOMPARE(note.text(), QStringLiteral("a"));

        // Recording the default removes the entry; Escape keeps the message shown.
        recordButton(bold)->click();
        QTest::keyClick(&note, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(!ShortcutStorage::loadOverrides().contains(ShortcutAction::bold));
        QCOMPARE(bold->conflictMessage(), std::nullopt);
        // The posted result gives the row a conflict message without any keys, so the two clicks
        // below have something to clear: the first starts a recording, the second cancels it.
        complete(ShortcutAction::bold, {{"keyCode", 43}, {"modifiers", int(ShortcutData::command)}, {"conflict", "settings"}});
        recordButton(bold)->click();
        recordButton(bold)->click(); // Cancel clears the message
        QCOMPARE(bold->conflictMessage(), std::nullopt);
        complete(ShortcutAction::bold, {{"keyCode", 43}, {"modifiers", int(ShortcutData::command)}, {"conflict", "settings"}});
        QCOMPARE(bold->conflictMessage(), std::optional(QStringLiteral("Settings")));
        // Bold now carries a message while italic records, so Escape can be shown to end only the
        // running recording.
        ShortcutPreferenceRow *italic = rowFor(pane, ShortcutAction::italic);
        recordButton(italic)->click();
        // The bare Q leaves italic recording with its hint shown, so the rendered image has that
        // state together with bold's message.
        QTest::keyClick(&note, Qt::Key_Q);
        pane.resize(760, 2000);
        renderToPng(&pane, QStringLiteral("settings-shortcuts"));
        QTest::keyClick(&note, Qt::Key_Escape);
        QVERIFY(!italic->isRecording());
        QVERIFY(!ShortcutRecordingState::current().active);
        QCOMPARE(bold->conflictMessage(), std::optional(QStringLiteral("Settings")));
    }

    // Ctrl with the keypad's 1 is recorded as ⌘ 1, Heading 1's key, and
    // the conflict is named.
    void recordingAKeypadKeyKeepsOnlyTheModifiers()
    {
        ShortcutCenter::shared().start();
        const auto stop = qScopeGuard([] { ShortcutCenter::shared().stop(); });
        ShortcutsSettingsPane pane;
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        ShortcutPreferenceRow *bold = rowFor(pane, ShortcutAction::bold);
        recordButton(bold)->click();
        QVERIFY(bold->isRecording());
        QTest::keyClick(recordButton(bold), Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(!bold->isRecording());
        QCOMPARE(bold->displayText(), QStringLiteral("Ctrl+1"));
        QCOMPARE(bold->conflictMessage(), std::optional(QStringLiteral("Heading 1")));
        QCOMPARE(ShortcutStorage::loadOverrides().value(ShortcutAction::bold), (ShortcutData{18, ShortcutData::command}));
        // The bytes are compared exactly. 1048576 is 2 to the power 20, the command flag alone; a
        // keypad bit that slipped through would change the number.
        QCOMPARE(UserDefaults::standard().dataValue(ShortcutStorage::preferenceKey),
                 std::optional(QByteArray(R"({"bold":{"keyCode":18,"modifierFlags":1048576}})")));
    }

    void capturedValuesAndIllTypedInfo()
    {
        ShortcutsSettingsPane pane;
        ShortcutPreferenceRow *italic = rowFor(pane, ShortcutAction::italic);
        // Each field is read on its own: text that is no number gives key code 0, while the valid
        // modifiers beside it are kept.
        complete(ShortcutAction::italic, {{"keyCode", "forty"}, {"modifiers", int(ShortcutData::option | ShortcutData::command)}});
        QCOMPARE(italic->shortcut(), (ShortcutData{0, ShortcutData::option | ShortcutData::command}));
        // A negative modifier value must end as 0, not wrap round to a large unsigned mask. An
        // unknown conflict name gives no message.
        complete(ShortcutAction::italic, {{"keyCode", 5}, {"modifiers", -4}, {"conflict", "noSuchAction"}});
        QCOMPARE(italic->shortcut(), (ShortcutData{5, 0}));
        QCOMPARE(italic->conflictMessage(), std::nullopt);
        // Missing or ill-typed actions reach no row.
        NotificationCenter::defaultCenter().post(ShortcutRecordingState::captureCompleted, nullptr, {{"action", 22}, {"keyCode", 1}});
        QCOMPARE(italic->shortcut(), (ShortcutData{5, 0}));

        // Restore Defaults: every row shows its default, the key holds an empty object, messages stay.
        complete(ShortcutAction::italic, {{"keyCode", 1}, {"modifiers", int(ShortcutData::command)}, {"conflict", "saveDocument"}});
        for (QPushButton *button : pane.findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Restore Defaults"))
                button->click();
        QCOMPARE(italic->displayText(), QStringLiteral("Ctrl+I"));
        QCOMPARE(italic->conflictMessage(), std::optional(QStringLiteral("Save")));
        QCOMPARE(UserDefaults::standard().dataValue(ShortcutStorage::preferenceKey), std::optional(QByteArray("{}")));
    }

    // There is a single recording state for all rows, so starting a second recording has to end
    // the first.
    void oneRecordingAtATimeAndNoneOutlivesThePane()
    {
        auto pane = std::make_unique<ShortcutsSettingsPane>();
        pane->show();
        ShortcutPreferenceRow *first = rowFor(*pane, ShortcutAction::newNote);
        ShortcutPreferenceRow *second = rowFor(*pane, ShortcutAction::bold);
        recordButton(first)->click();
        recordButton(second)->click();
        QVERIFY(!first->isRecording());
        QVERIFY(second->isRecording());
        QCOMPARE(ShortcutRecordingState::current().recordingAction, std::optional(ShortcutAction::bold));

        pane->hide();
        QVERIFY(!second->isRecording());
        QVERIFY(!ShortcutRecordingState::current().active);

        pane->show();
        recordButton(first)->click();
        QVERIFY(ShortcutRecordingState::current().active);
        // Destroying the pane in mid-recording must clear the shared state too, or it would go on
        // naming an action whose row is gone.
        pane.reset();
        QVERIFY(!ShortcutRecordingState::current().active);
    }

    // Modifiers travel as int and are turned back into Qt flags when the event is built. The last
    // column says whether the chord may become a binding.
    void monitorTranslatesKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("ctrl n is command n") << int(Qt::Key_N) << int(Qt::ControlModifier) << 45 << true;
        QTest::newRow("meta alt return") << int(Qt::Key_Return) << int(Qt::MetaModifier | Qt::AltModifier) << 36 << true;
        // Shift does not make a letter acceptable, but the next row shows that it is enough for a
        // function key.
        QTest::newRow("shift letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << 0 << false;
        QTest::newRow("shift function key") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << 96 << true;
        // The keypad flag does not count as a modifier, so this is judged like a bare 5.
        QTest::newRow("keypad only") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 23 << false;
        QTest::newRow("ctrl keypad 1 is command 1") << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::KeypadModifier) << 18 << true;
    }
    void monitorTranslatesKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, keyCode);
        QFETCH(bool, acceptable);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        const std::optional<ShortcutData> shortcut = ShortcutCenter::shortcutFor(event);
        // Translation succeeds even for chords that are refused as bindings; isAcceptable is a
        // separate step.
        QVERIFY(shortcut);
        QCOMPARE(int(shortcut->keyCode), keyCode);
        QCOMPARE(ShortcutCenter::isAcceptable(*shortcut), acceptable);
        // Only the four modifiers: the keypad's "1" is the key a user sees, "1".
        QCOMPARE(shortcut->modifierFlags & ~ShortcutData::modifierMask, 0u);
        // For Meta+Alt+Return both sides are false, so Meta must not turn into the command flag.
        QCOMPARE(bool(shortcut->modifierFlags & ShortcutData::command), bool(modifiers & Qt::ControlModifier));
    }
};

QUILLSTEAD_TEST_MAIN(ShortcutsSettingsPaneTest)
#include "tst_ShortcutsSettingsPane.moc"
